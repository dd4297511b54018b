/*
 * PointerSelect moves a pointer glyph through a range of rows in one column until a key ends it,
 * and these tests feed it scripted keys. They check the returned action code, the keys that are
 * ignored, the wrap at both ends of the range and the exact cells and colours left behind. Command
 * keys return fixed codes, while Enter returns the row the pointer is on.
 */
#include "screen/pointer_select.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/terminal.h"
#include "tests/support/test_machine.h"

namespace {

class PointerSelectTest : public MachineTest {};

struct KeyCase {
  DosKey key;
  ActionCode code;
};

TEST_F(PointerSelectTest, EveryCommandKeyReturnsItsCode) {
  // The smallest code is 100, above the last screen row, so a command cannot be mistaken for a row
  // returned by Enter. Left and Esc share 900.
  const KeyCase cases[] = {
      {keys::PgDn, 100},  {keys::PgUp, 200},  {keys::Right, 300}, {keys::Ins, 302},
      {keys::Del, 303},   {keys::End, 500},   {keys::F(1), 601},  {keys::F(2), 602},
      {keys::F(3), 603},  {keys::F(4), 604},  {keys::F(5), 605},  {keys::F(6), 606},
      {keys::F(7), 607},  {keys::F(8), 608},  {keys::F(9), 609},  {keys::F(10), 610},
      {keys::Home, 800},  {keys::Left, 900},  {keys::Esc, 900},   {keys::Tab, 999},
      {keys::Space, 1000},
  };
  for (const KeyCase& c : cases) {
    keys_.Add(c.key);
    ActionCode code = -1;
    RUN_SCRIPT(code = PointerSelect(3, 3, 22, 15, 1));
    EXPECT_EQ(code, c.code) << KeyName(c.key);
  }
}

TEST_F(PointerSelectTest, IgnoredKeysLeaveThePointerWaiting) {
  // The Scan entries are extended keys, which are told apart from characters of the same number.
  const DosKey ignored[] = {keys::Char('a'),  keys::Char('Z'), keys::Char('5'),
                            keys::Backspace,  keys::F11,       keys::F12,
                            keys::ShiftF1,    keys::Scan(94) /* Ctrl+F1 */,
                            keys::Scan(104) /* Alt+F1 */,     keys::Scan(0),
                            keys::Char(130),  keys::Char(10),  keys::Scan(28)};
  for (DosKey k : ignored) {
    // ActionForKey answers 0 for a key that has no action, and PointerSelect then goes on waiting.
    EXPECT_EQ(ActionForKey(k, 3), 0) << KeyName(k);
    keys_.Add(k);
  }
  keys_.Add(keys::F(5));
  ActionCode code = -1;
  RUN_SCRIPT(code = PointerSelect(3, 3, 22, 15, 1));
  EXPECT_EQ(code, 605);
  // One call read all the ignored keys and the F5 after them.
  EXPECT_EQ(keys_.Remaining(), 0u);
  EXPECT_EQ(Screen().At(3, 3).ch, 16);
}

TEST_F(PointerSelectTest, EnterReturnsTheScreenRow) {
  keys_.Add(keys::Enter);
  ActionCode code = -1;
  RUN_SCRIPT(code = PointerSelect(3, 3, 22, 15, 1));
  // The result is the row on the screen, not the position in the list: the first item of a list
  // starting at row 3 gives 3.
  EXPECT_EQ(code, 3);

  // Three down and one up from row 3 end on row 5.
  keys_.Add({keys::Down, keys::Down, keys::Down, keys::Up, keys::Enter});
  RUN_SCRIPT(code = PointerSelect(3, 3, 22, 15, 1));
  EXPECT_EQ(code, 5);
}

struct MoveCase {
  const char* name;
  int firstRow, lastRow;
  std::vector<DosKey> moves;
  int expectedRow;
};

TEST_F(PointerSelectTest, UpAndDownWrapAroundTheRange) {
  // In the range 5 to 7, three Downs visit 6, 7 and then 5 again. With a single row both
  // directions lead back to it.
  const MoveCase cases[] = {
      {"up from the first row", 5, 7, {keys::Up}, 7},
      {"down from the last row", 5, 7, {keys::Down, keys::Down, keys::Down}, 5},
      {"down and back", 5, 7, {keys::Down, keys::Down, keys::Up}, 6},
      {"one row, up", 9, 9, {keys::Up}, 9},
      {"one row, down twice", 9, 9, {keys::Down, keys::Down}, 9},
  };
  for (const MoveCase& c : cases) {
    // Cells blanked in an earlier case would break the check that rows outside the range are
    // untouched.
    Screen() = ScreenModel{};
    for (DosKey k : c.moves) keys_.Add(k);
    keys_.Add(keys::Enter);
    ActionCode code = -1;
    RUN_SCRIPT(code = PointerSelect(c.firstRow, 10, c.lastRow, 14, 2));
    EXPECT_EQ(code, c.expectedRow) << c.name;
    for (int r = 1; r <= kScreenRows; ++r) {
      const Cell& cell = Screen().At(r, 10);
      if (r == c.expectedRow) {
        // The three values of a Cell are character, foreground and background.
        EXPECT_EQ(cell, (Cell{16, 14, 2})) << c.name;
      } else if (r >= c.firstRow && r <= c.lastRow) {
        // A row the pointer left is blanked with code 0 in the pointer colours.
        EXPECT_TRUE(cell == Cell{} || cell == (Cell{0, 14, 2})) << c.name << " row " << r;
      } else {
        EXPECT_EQ(cell, Cell{}) << c.name << " row " << r;
      }
    }
  }
}

TEST_F(PointerSelectTest, OnlyThePointerCellIsWrittenAndColoursStay) {
  SetColour(7, 0);
  // The text starts with two spaces, so the pointer in column 2 passes over a space. The code 0 it
  // leaves behind is also shown as a space, and the row reads the same before and after.
  PrintAt(4, 1, "  item text");
  const std::string before = ScreenRowText(4);
  // The pointer goes from row 3 over 4 to 5, and F3 ends the call there.
  keys_.Add({keys::Down, keys::Down, keys::F(3)});
  ActionCode code = -1;
  RUN_SCRIPT(code = PointerSelect(3, 2, 5, 15, 1));
  EXPECT_EQ(code, 603);
  EXPECT_EQ(ScreenRowText(3), std::string(80, ' '));  // blank (code 0) shows as a space
  EXPECT_EQ(Screen().At(3, 2), (Cell{0, 15, 1}));
  EXPECT_EQ(Screen().At(4, 2), (Cell{0, 15, 1}));
  EXPECT_EQ(ScreenRowText(4), before);
  // Glyph 16 appears as this character in the row text: one space before it and 78 after it fill
  // the 80 columns.
  EXPECT_EQ(ScreenRowText(5), " \u25BA" + std::string(78, ' '));
  // The current colours stay those of the pointer; the 7 on 0 set before the call is not restored.
  EXPECT_EQ(Screen().fg, 15);
  EXPECT_EQ(Screen().bg, 1);
}

TEST_F(PointerSelectTest, HiddenPointerOnlyReadsACommandKey) {
  SetColour(0, 7);
  PrintAt(1, 1, " <ESC>");
  // With a range of one row, Up and Down wrap onto the same row, so only PgDn has an effect.
  keys_.Add({keys::Up, keys::Down, keys::PgDn});
  ActionCode code = -1;
  RUN_SCRIPT(code = PointerSelect(1, 1, 1, 7, 7));
  EXPECT_EQ(code, 100);
  EXPECT_EQ(Screen().At(1, 1), (Cell{16, 7, 7}));  // invisible: pointer in the band colour
  EXPECT_EQ(ScreenBytes(1, 2, 6), "<ESC>");

  keys_.Add(keys::Enter);
  RUN_SCRIPT(code = PointerSelect(1, 1, 1, 7, 7));
  // Enter still works with a hidden pointer and gives the row, so a caller has to expect 1 as well
  // as command codes.
  EXPECT_EQ(code, 1);
}

}  // namespace
