#include "platform/console.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/cp437.h"
#include "platform/terminal_session.h"
#include "tests/support/test_machine.h"

namespace {

class ConsoleTest : public MachineTest {};

TEST_F(ConsoleTest, PrintIsCutAtColumn80AndNothingScrolls) {
  PrintAt(24, 1, "above");
  PrintAt(25, 78, "ABCDE");
  EXPECT_EQ(ScreenBytes(25, 76), "  ABC");
  Print("more");  // the cursor is past column 80: nothing is written
  EXPECT_EQ(ScreenBytes(25, 76), "  ABC");

  NewLine();
  EXPECT_EQ(Screen().row, 25);
  EXPECT_EQ(Screen().col, 1);
  PrintLine("last");
  EXPECT_EQ(ScreenBytes(24, 1, 5), "above");
  EXPECT_EQ(ScreenBytes(25, 1, 4), "last");
  EXPECT_EQ(Screen().row, 25);

  Locate(30, 90);  // off the screen: held at the edge, so Print writes nothing
  Print("x");
  EXPECT_EQ(ScreenBytes(25, 80, 80), "C");
}

TEST_F(ConsoleTest, DumpsShowGlyphsAndColours) {
  SetColour(14, 1);
  PrintAt(3, 1, std::string("\0\x04\x10\xB3\xDB", 5));
  SetColour(15, 12);
  PutChar(3, 6, 'x');
  EXPECT_EQ(ScreenRowText(3).substr(0, 15), " ♦►│█x ");
  EXPECT_EQ(ScreenRowColours(3).substr(0, 14), "E1E1E1E1E1FC70");

  SetColour(0, 7);
  ClearScreen();
  std::string greyBand;
  for (int c = 0; c < 80; ++c) greyBand += "07";
  EXPECT_EQ(ScreenRowColours(25), greyBand);
  std::string blank(80, ' '), blankScreen = blank;
  for (int r = 2; r <= 25; ++r) blankScreen += "\n" + blank;
  EXPECT_EQ(ScreenText(), blankScreen);
  EXPECT_EQ(Screen().row, 1);
  EXPECT_EQ(Screen().col, 1);
}

// Long work shows its progress through the throttled refresh; a termination signal that
// came meanwhile ends the program there, not at the next key wait.
TEST_F(ConsoleTest, ARefreshActsOnAPendingTerminationSignal) {
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    EXPECT_EXIT(
        {
          NoteSignal(signal);
          PresentScreen(true);
          PresentScreen();
          std::exit(0);
        },
        testing::ExitedWithCode(128 + signal), "")
        << signal;
  }
}

TEST(Cp437, EveryByteButZeroRoundTripsThroughUtf8) {
  for (int b = 1; b < 256; ++b) {
    std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(byte)), byte) << "byte " << b;
  }
  EXPECT_EQ(Cp437ToUtf8(std::string(1, '\0')), " ");
}

TEST(Cp437, TypedTextBecomesBytes) {
  EXPECT_EQ(Utf8ToCp437("Caf\u00e9"), "Caf\x82");
  EXPECT_EQ(Utf8ToCp437("a\u20acb\U0001F600c"), "abc");  // euro sign and emoji: no CP437 form
  const char* malformed[] = {"a\xC3", "a\xC3" "b", "\x80\x80" "ab", "a\xE2\x95", "\xF8\x88\x80\x80\x80" "a",
                             "\xFF\xFE", "a\xF4\x90\x80\x80" "b"};
  for (const char* text : malformed) {
    std::string bytes = Utf8ToCp437(text);
    for (char c : bytes) EXPECT_TRUE(c == 'a' || c == 'b') << "from " << testing::PrintToString(text);
  }
  EXPECT_EQ(Utf8ToCp437("a\xC3" "b"), "ab");
}

// A glyph the terminal draws two columns wide (or not at all) would shift the rest of
// its row.
TEST(Cp437, EveryGlyphIsOneColumnWide) {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(b)))), 1)
        << "byte " << b;
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
