#include "platform/terminal/console.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/terminal/cp437.h"
#include "platform/terminal/terminal_session.h"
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

// On a terminal whose character set is not UTF-8: frames in its line-drawing set, the
// rest as the character set has them or as a stand-in, and nothing but ASCII otherwise.
TEST(Cp437, NarrowCharacterSetsGetLineDrawingAndStandIns) {
  auto ascii = [](char32_t) { return false; };
  auto latin1 = [](char32_t ch) { return ch < 0x100; };
  for (int b = 0; b < 256; ++b) {
    const NarrowCell cell = NarrowCellFor(static_cast<std::uint8_t>(b), ascii);
    EXPECT_TRUE(cell.ch >= 32 && cell.ch < 127) << b;
    if (cell.lineDrawing) {
      EXPECT_NE(std::string("ajklmnqtuvwx").find(static_cast<char>(cell.ch)), std::string::npos) << b;
    }
    if (b >= 32 && b < 127) {
      EXPECT_EQ(cell.ch, static_cast<char32_t>(b)) << b;
    }
    if (b >= 176 && b <= 218) {
      EXPECT_TRUE(cell.lineDrawing) << b;
    }
  }
  const struct {
    std::uint8_t byte;
    char32_t ascii, latin1;
    bool lineDrawing;
  } cases[] = {
      {0xC9, 'l', 'l', true},   {0xBB, 'k', 'k', true},  {0xC8, 'm', 'm', true},
      {0xBC, 'j', 'j', true},   {0xCD, 'q', 'q', true},  {0xBA, 'x', 'x', true},
      {0xDA, 'l', 'l', true},   {0xC5, 'n', 'n', true},  {0xB4, 'u', 'u', true},
      {0xC3, 't', 't', true},   {0xC2, 'w', 'w', true},  {0xC1, 'v', 'v', true},
      {0xB0, 'a', 'a', true},   {0x10, '>', '>', false}, {0x04, '*', '*', false},
      {0x82, 'e', U'é', false}, {0x80, 'C', U'Ç', false}, {0xF8, 'o', U'°', false},
      {0xE1, 'B', U'ß', false}, {0xE3, 'p', 'p', false}, {0xDB, '#', '#', false},
      {0x00, ' ', ' ', false},  {0xFF, ' ', 0xA0, false},
  };
  for (const auto& c : cases) {
    const NarrowCell a = NarrowCellFor(c.byte, ascii), l = NarrowCellFor(c.byte, latin1);
    EXPECT_EQ(a.ch, c.ascii) << int(c.byte);
    EXPECT_EQ(l.ch, c.latin1) << int(c.byte);
    EXPECT_EQ(a.lineDrawing, c.lineDrawing) << int(c.byte);
  }
}

}  // namespace
