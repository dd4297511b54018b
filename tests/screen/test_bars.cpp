/*
 * Checks what DrawBars puts on rows 1, 24 and 25 for each mode tested, first as text, then as code
 * page bytes and colours, and that it leaves rows 2 to 23 alone. Expected rows are assembled by
 * Row, which surrounds the text with solid block cells up to 80 columns. The last test covers
 * CentredColumn by itself.
 */
#include "screen/bars.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal.h"
#include "tests/support/test_machine.h"

namespace {

std::string Band(int cells) {
  std::string out;
  for (int i = 0; i < cells; ++i) out += "\u2588";
  return out;
}

// A row as text: `text` from `column`, band cells everywhere else.
std::string Row(int column, const std::string& text, int textCells) {
  // The cell count is passed in because the text is UTF-8, where a line or arrow takes several
  // bytes but one cell. For the title row this gives 29 + 21 + 30 = 80 cells.
  return Band(column - 1) + text + Band(80 - (column - 1) - textCells);
}

const std::string kTitleRow = Row(30, " Rolvane (tm) 2.1(E) ", 21);
const std::string kEmptyRow = Band(80);

struct BarCase {
  int mode;
  std::string row1;
  int row1Cells;
  std::string row24 = kEmptyRow;
};

class DrawBarsTest : public MachineTest {};

TEST_F(DrawBarsTest, EveryModeGoldenRows) {
  // Cases without a row 24 text expect a plain band there. The KEYWORDS SYSTEM title stands in
  // column 30, although CentredColumn would give 32 for its 17 cells.
  const BarCase cases[] = {
      {1, " <ESC>│←↕→│<F1>HELP│<INS>│<PGUP>│<PGDN>│<F6>FIND│POINT+<ENTER>FULL REC│<TAB>", 76},
      {100, " <ESC>│←↕→│<F1>HELP│<SPACE>JUMP│<F4>PRINT│<F7>BACKUP/MERGE│<F10>SETUP│<TAB>", 75},
      {3, " <ESC>│←  │<PGDN>NEXT│<PGUP>PREVIOUS│<DEL>│<F3>EDIT", 51},
      {31, " <ESC>│←  │<PGDN>NEXT│<PGUP>PREVIOUS│<F3>EDIT", 45},
      {4, " <ESC>│←  │<F3>EDIT (NOT FROM KEYWORD SEARCH)│<ANY OTHER KEY>NEXT MATCH", 71},
      {41, " <ESC>│←↕ │<PGDN>│<PGUP>│<ENTER>FULL RECORD│<SPACE>JUMP│<F4>PRINT", 65},
      {5, " <ESC>│←↕ │POINT+<ENTER>EDIT FIELD│<F2>SAVE│<ESC>or<RIGHT ARROW>ABORTS", 70},
      {51, " <ESC>│←↕→│<TAB>or<ENTER>NEXT FIELD│<INS>INSERT MODE ON/OFF", 59},
      {6, " <ESC>│←↕ │<PGUP>│<PGDN>│<SPACE>JUMP│POINT+<ENTER>SELECT│<INS>│<DEL>│<F3>EDIT", 77,
       Row(30, " KEYWORDS SYSTEM ", 17)},
      {7, " <ESC>│   │TO CONTINUE PRESS <I> OR <O>, THEN <R> OR <P>", 56},
      {8, "                       MERGING FILES - DO NOT INTERUPT!", 55},
      {9, " <ESC>│   │<M>READ MANUAL│<A>ABOUT", 34,
       Row(18, "General Help  (PRESS M *NOW* TO READ MANUAL)", 44)},
      {1000, "                                Main Function Bar ", 50,
       Row(27, "Screen Color Configuration", 26)},
      {81, "", 0},
      {2, "", 0},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    // Each case starts from a fresh screen, so nothing drawn by the mode before it can make a row
    // pass.
    Screen() = ScreenModel{};
    DrawBars(c.mode, 0, 7);
    EXPECT_EQ(ScreenRowText(1), Row(1, c.row1, c.row1Cells));
    EXPECT_EQ(ScreenRowText(24), c.row24);
    EXPECT_EQ(ScreenRowText(25), kTitleRow);
    EXPECT_EQ(Screen().fg, 0);
    EXPECT_EQ(Screen().bg, 7);
  }
}

TEST_F(DrawBarsTest, MainBarEndsInColumn76AndIndicatorsAreCodes) {
  DrawBars(1, 0, 7);
  EXPECT_EQ(ScreenBytes(1, 1, 10), " <ESC>\xB3\x1B\x12\x1A");
  EXPECT_EQ(ScreenBytes(1, 76, 76), ">");
  EXPECT_EQ(ScreenBytes(1, 77, 80), "\xDB\xDB\xDB\xDB");
  DrawBars(7, 0, 7);
  // These three cells hold zero bytes, not spaces, although both read as spaces in the row's text.
  EXPECT_EQ(ScreenBytes(1, 8, 10), std::string(3, '\0'));
}

TEST_F(DrawBarsTest, BandsAreSolidInTheBackground) {
  DrawBars(1, 14, 1);
  auto pairs = [](const std::string& pair, int cells) {
    std::string out;
    for (int i = 0; i < cells; ++i) out += pair;
    return out;
  };
  // Each cell is a pair of hex digits, foreground then background, so 14 on 1 is E1. Band cells
  // have the background colour in both places, which makes the blocks solid.
  EXPECT_EQ(ScreenRowColours(1), pairs("E1", 76) + pairs("11", 4));
  EXPECT_EQ(ScreenRowColours(24), pairs("11", 80));
  EXPECT_EQ(ScreenRowColours(25), pairs("11", 29) + pairs("E1", 21) + pairs("11", 30));

  DrawBars(81, 7, 0);
  EXPECT_EQ(ScreenRowColours(1), pairs("00", 80));
  EXPECT_EQ(Screen().fg, 7);
  EXPECT_EQ(Screen().bg, 0);
}

TEST_F(DrawBarsTest, ShorterBarLeavesNothingOfTheLongerOne) {
  DrawBars(1, 0, 7);
  DrawBars(100, 0, 7);
  EXPECT_EQ(ScreenRowText(1),
            Row(1, " <ESC>│←↕→│<F1>HELP│<SPACE>JUMP│<F4>PRINT│<F7>BACKUP/MERGE│<F10>SETUP│<TAB>",
                75));
  DrawBars(6, 0, 7);
  DrawBars(81, 0, 7);
  EXPECT_EQ(ScreenRowText(1), kEmptyRow);
  EXPECT_EQ(ScreenRowText(24), kEmptyRow);
}

TEST_F(DrawBarsTest, WorkAreaIsUntouched) {
  SetColour(3, 5);
  // Filled with a letter and colours the bars do not use, so a stray write to the work area shows
  // up in the comparison.
  for (int r = 1; r <= kScreenRows; ++r) PrintAt(r, 1, std::string(80, 'x'));
  const ScreenModel before = Screen();
  DrawBars(6, 0, 7);
  for (int r = 2; r <= 23; ++r) {
    EXPECT_EQ(Screen().cells[r - 1], before.cells[r - 1]) << "row " << r;
  }
}

TEST(CentredColumn, HalvesGoToTheEvenColumn) {
  // The column is 40 minus half the length, and a half goes to the even neighbour: 21 gives 29.5
  // and so 30, 23 gives 28.5 and so 28. A length of 80 would give 0 and is held at column 1.
  const std::pair<int, int> cases[] = {{21, 30}, {26, 27}, {44, 18}, {23, 28}, {25, 28},
                                       {17, 32}, {0, 40},  {1, 40},  {80, 1}};
  for (auto [length, column] : cases) EXPECT_EQ(CentredColumn(length), column) << length;
}

}  // namespace
