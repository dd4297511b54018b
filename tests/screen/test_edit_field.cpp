/*
 * EditField is run here against scripted keys, and the edited text, the exit code, the screen row
 * and the cursor are compared with what is expected. Most cases are table rows passed to Run,
 * which resets the screen, queues the keys and checks that the field used them up. Two further
 * tests look at a field crossing the right edge and at the cursor before each key, the latter
 * through a key source wrapped around the scripted one.
 */
#include "screen/edit_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal.h"
#include "tests/support/test_machine.h"

namespace {

constexpr int kRow = 10;
constexpr int kColumn = 5;

// One run of the editor. `shown` is exactly `width` characters long and keeps the padding that
// `expectedText` has lost: "ABC" in a field of 5 is shown as "ABC" and two spaces.
struct EditCase {
  const char* name;
  std::string text;
  int width;
  int numericOnly;
  std::vector<DosKey> keys;
  std::string expectedText;
  int expectedExit;
  std::string shown;  // the field's cells afterwards
};

// The loop variable is unsigned so that characters above 127 would give positive key codes.
std::vector<DosKey> Typed(const std::string& text) {
  std::vector<DosKey> out;
  for (unsigned char c : text) out.push_back(keys::Char(c));
  return out;
}

// Lets a table row join typed text and its closing Enter. The first list is taken by value, so it
// can be extended and returned without changing the caller's.
std::vector<DosKey> operator+(std::vector<DosKey> a, const std::vector<DosKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class EditFieldTest : public MachineTest {
 protected:
  // The row is filled with dots first so that any write outside the field shows.
  void Run(const EditCase& c) {
    SCOPED_TRACE(c.name);
    // The cases of a table share one fixture object, so the screen of the previous case has to be
    // cleared here.
    Screen() = ScreenModel{};
    SetColour(14, 3);
    PrintAt(kRow, 1, std::string(kScreenCols, '.'));
    for (DosKey k : c.keys) keys_.Add(k);
    std::string text = c.text;
    // No case expects -1, so an exit code that was not set is noticed.
    int exitCode = -1;
    RUN_SCRIPT(EditField(c.numericOnly, text, kRow, kColumn, c.width, exitCode));
    EXPECT_EQ(text, c.expectedText);
    EXPECT_EQ(exitCode, c.expectedExit);
    // A key left over would mean that the field ended too early, and it would also be read by the
    // next case.
    EXPECT_EQ(keys_.Remaining(), 0u);
    // Four dots, the field, then dots up to column 80; for a field of 20 that is 4 + 20 + 56.
    const std::string expectedRow = std::string(kColumn - 1, '.') + c.shown +
                                    std::string(kScreenCols - (kColumn - 1) - c.shown.size(), '.');
    EXPECT_EQ(ScreenBytes(kRow), expectedRow);
    EXPECT_FALSE(Screen().cursorVisible);
    // Some cases press Enter with insert mode still on, so the cursor shape has to be reset on
    // leaving the field.
    EXPECT_FALSE(Screen().cursorTall);
    EXPECT_EQ(Screen().fg, 14);
    EXPECT_EQ(Screen().bg, 3);
  }
};

TEST_F(EditFieldTest, EditingKeys) {
  using namespace keys;
  // Insert mode pushes the rest right and drops what passes the width: A before "ABCD" in a field
  // of 4 gives "AABC". Backspace depends on the mode. When overwriting, it steps left and blanks:
  // End on "SMITH" goes to position 6, and two Backspaces blank H and T. When inserting, it
  // removes the character and closes the gap: from position 3 of "ABCDE" it takes out B. At the
  // last position the cursor stays put, so "ABCDE" typed into a field of 3 ends as "ABE".
  const EditCase cases[] = {
      {"End then J after SMITH", "SMITH", 20, 0, {End, Char('J'), Enter}, "SMITHJ", 9,
       "SMITHJ              "},
      {"insert A at 1 of a full field", "ABCD", 4, 0, {Ins, Char('A'), Enter}, "AABC", 9, "AABC"},
      {"insert at the last position", "ABCD", 4, 0, {End, Ins, Char('X'), Enter}, "ABCX", 9,
       "ABCX"},
      {"insert then typing on", "AC", 5, 0, {Right, Ins, Char('B'), Ins, Char('x'), Enter},
       "ABx", 9, "ABx  "},
      {"Backspace at 1 changes nothing", "ABC", 5, 0, {Backspace, Char('X'), Enter}, "XBC", 9,
       "XBC  "},
      {"Backspace in overwrite blanks", "SMITH", 10, 0, {End, Backspace, Backspace, Enter},
       "SMI", 9, "SMI       "},
      {"Backspace in insert closes up", "ABCDE", 5, 0, {Right, Right, Ins, Backspace, Enter},
       "ACDE", 9, "ACDE "},
      {"Del on the last position", "ABCD", 4, 0, {End, Del, Enter}, "ABC", 9, "ABC "},
      {"Del in the middle", "ABCD", 6, 0, {Right, Del, Enter}, "ACD", 9, "ACD   "},
      {"Home", "ABC", 5, 0, {End, Home, Char('Z'), Enter}, "ZBC", 9, "ZBC  "},
      {"End on an empty field", "", 5, 0, {End, Char('Q'), Enter}, "Q", 9, "Q    "},
      {"Right stops at the last position", "AB", 3, 0,
       {Right, Right, Right, Right, Char('Z'), Char('Y'), Enter}, "ABY", 9, "ABY"},
      {"Left stops at the first position", "AB", 3, 0, {Left, Left, Char('Z'), Enter}, "ZB", 9,
       "ZB "},
      {"typing past the end keeps overwriting the last", "", 3, 0, Typed("ABCDE") + std::vector{Enter},
       "ABE", 9, "ABE"},
      {"long text is cut to the width", "ABCDEFG", 4, 0, {Enter}, "ABCD", 9, "ABCD"},
      {"all spaces come back empty", "AB", 5, 0, {Del, Del, Enter}, "", 9, "     "},
      {"leading spaces stay", "", 6, 0, Typed("  X") + std::vector{Enter}, "  X", 9, "  X   "},
      {"accented letter", "", 3, 0, {Char(130), Enter}, "\x82", 9, "\x82  "},
      {"numeric only ignores letters", "", 8, 1, Typed("1a2.bZ5") + std::vector{Enter}, "12.5", 9,
       "12.5    "},
      {"numeric only takes a minus", "", 4, 1, Typed("-3 x") + std::vector{Enter}, "-3", 9,
       "-3  "},
      {"flag 0 takes every character", "", 4, 0, Typed("a1 !") + std::vector{Enter}, "a1 !", 9,
       "a1 !"},
  };
  for (const EditCase& c : cases) Run(c);
}

TEST_F(EditFieldTest, ExitKeys) {
  using namespace keys;
  // Enter, Tab and Down give 9, Up gives 10 and the other keys here 0. The text is changed even
  // when the code is 0: X then Esc on "NAME" returns "XAME", so a caller that wants to drop the
  // edit must keep its own copy. Characters 1, 10 and 255 end the field instead of being typed,
  // though no numeric filter is set.
  const EditCase cases[] = {
      {"Enter", "A", 3, 0, {Enter}, "A", 9, "A  "},
      {"Tab", "A", 3, 0, {Tab}, "A", 9, "A  "},
      {"Down", "A", 3, 0, {Down}, "A", 9, "A  "},
      {"Up", "A", 3, 0, {Up}, "A", 10, "A  "},
      {"Esc keeps the edit", "NAME", 10, 0, {Char('X'), Esc}, "XAME", 0, "XAME      "},
      {"F2 keeps the edit", "NAME", 10, 0, {End, Char('S'), F(2)}, "NAMES", 0, "NAMES     "},
      {"PgUp", "A", 3, 0, {PgUp}, "A", 0, "A  "},
      {"PgDn", "A", 3, 0, {PgDn}, "A", 0, "A  "},
      {"F11", "A", 3, 0, {F11}, "A", 0, "A  "},
      {"Shift+F1", "A", 3, 0, {ShiftF1}, "A", 0, "A  "},
      {"control character", "A", 3, 0, {Char(1)}, "A", 0, "A  "},
      {"line feed", "A", 3, 0, {Char(10)}, "A", 0, "A  "},
      {"character 255", "A", 3, 0, {Char(255)}, "A", 0, "A  "},
  };
  for (const EditCase& c : cases) Run(c);
}

TEST_F(EditFieldTest, FieldAtTheRightEdgeNeverWraps) {
  Screen() = ScreenModel{};
  // The field covers columns 78 to 82, of which three are on the screen. End goes to position 3,
  // so X lands in column 80.
  keys_.Add({keys::End, keys::Char('X'), keys::Char('Y'), keys::Enter});
  std::string text = "AB";
  int exitCode = -1;
  RUN_SCRIPT(EditField(0, text, 24, 78, 5, exitCode));
  EXPECT_EQ(text, "ABXY");  // Y lands past column 80: kept in the field, not shown
  EXPECT_EQ(ScreenBytes(24, 78, 80), "ABX");
  // Output that wrapped past column 80 of row 24 would show up in row 25.
  EXPECT_EQ(ScreenRowText(25), std::string(80, ' '));
}

// Watches the cursor each time the editor waits for a key.
class CursorWatcher : public KeySource {
 public:
  // Only a reference is kept, so the wrapped source must outlive the watcher.
  explicit CursorWatcher(KeySource& keys) : keys_(keys) {}
  std::optional<DosKey> NextKey(int timeoutMs) override {
    // The state is copied before the key is fetched, so each entry shows the effect of the keys
    // before it, and the first entry shows the field as it opens.
    const ScreenModel& s = Screen();
    seen.push_back({s.row, s.col, s.cursorVisible, s.cursorTall});
    return keys_.NextKey(timeoutMs);
  }
  struct Seen {
    int row, col;
    bool visible, tall;
    // The defaulted comparison is what lets the whole vector be compared in one step.
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;

 private:
  KeySource& keys_;
};

TEST_F(EditFieldTest, CursorSitsOnThePositionAndGrowsInInsertMode) {
  CursorWatcher watcher(keys_);
  SetKeySource(&watcher);
  keys_.Add({keys::Right, keys::Ins, keys::Char('Z'), keys::Ins, keys::Enter});
  std::string text = "ABC";
  int exitCode = -1;
  RUN_SCRIPT(EditField(0, text, 7, 20, 6, exitCode));
  // One entry for each of the five keys. Right moves from column 20 to 21, Ins makes the cursor
  // tall, the inserted Z moves it to 22, the second Ins restores the shape, and the last entry is
  // the wait for Enter.
  const std::vector<CursorWatcher::Seen> expected = {
      {7, 20, true, false},
      {7, 21, true, false},
      {7, 21, true, true},
      {7, 22, true, true},
      {7, 22, true, false},
  };
  EXPECT_EQ(watcher.seen, expected);
  EXPECT_EQ(text, "AZBC");
  EXPECT_FALSE(Screen().cursorVisible);
  EXPECT_FALSE(Screen().cursorTall);
}

}  // namespace
