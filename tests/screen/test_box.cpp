/*
 * These tests draw boxes with DrawBox on the simulated screen and read the cells back as raw
 * bytes, colours or sets of positions. They cover line styles, fill, shadow and clipping, with
 * rows and columns counted from 1. The last test leaves the screen alone and checks the numbered
 * access to the global ColourScheme.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/terminal.h"
#include "screen/box.h"
#include "screen/colours.h"
#include "tests/support/test_machine.h"

namespace {

using CellSet = std::set<std::pair<int, int>>;

class BoxTest : public MachineTest {
 protected:
  // Cells holding `ch`, as (row, column).
  static CellSet CellsWith(std::uint8_t ch) {
    CellSet found;
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenCols; ++c)
        if (Screen().At(r, c).ch == ch) found.insert({r, c});
    return found;
  }
  static void FillScreen(std::uint8_t ch) {
    // Colours 2 and 3 differ from the ones the boxes use, so a cell that was not redrawn is told
    // apart by colour as well as by its character.
    SetColour(2, 3);
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenCols; ++c) PutChar(r, c, ch);
  }
};

TEST_F(BoxTest, FrameGlyphsOfSingleAndDoubleLines) {
  DrawBox(2, 5, 4, 9, 0, 1, 15, 1, 0);
  EXPECT_EQ(ScreenBytes(2, 5, 9), "\xDA\xC4\xC4\xC4\xBF");
  // The explicit length of 5 is needed because the interior is code 0; without it the string would
  // end after the first byte.
  EXPECT_EQ(ScreenBytes(3, 5, 9), std::string("\xB3\0\0\0\xB3", 5));
  EXPECT_EQ(ScreenBytes(4, 5, 9), "\xC0\xC4\xC4\xC4\xD9");
  DrawBox(6, 5, 8, 9, 0, 2, 15, 1, 0);
  EXPECT_EQ(ScreenBytes(6, 5, 9), "\xC9\xCD\xCD\xCD\xBB");
  EXPECT_EQ(ScreenBytes(7, 5, 9), std::string("\xBA\0\0\0\xBA", 5));
  EXPECT_EQ(ScreenBytes(8, 5, 9), "\xC8\xCD\xCD\xCD\xBC");
  EXPECT_EQ(ScreenRowText(6).substr(0, 4), "    ");  // left of the box untouched
}

TEST_F(BoxTest, BoxWithoutInteriorRowsHasOnlyItsEdges) {
  FillScreen('x');
  // Rows 5 and 6 are adjacent, so top and bottom edge touch. Columns 10 to 20 are 11 cells: two
  // corners and nine line characters.
  DrawBox(5, 10, 6, 20, 0, 1, 15, 4, 0);
  EXPECT_EQ(ScreenBytes(5, 10, 20), "\xDA" + std::string(9, '\xC4') + "\xBF");
  EXPECT_EQ(ScreenBytes(6, 10, 20), "\xC0" + std::string(9, '\xC4') + "\xD9");
  EXPECT_EQ(ScreenBytes(4, 10, 20), std::string(11, 'x'));
  EXPECT_EQ(ScreenBytes(7, 10, 20), std::string(11, 'x'));
}

TEST_F(BoxTest, ShadowFallsOneRowBelowAndOneColumnRight) {
  DrawBox(12, 30, 14, 50, 0, 2, 15, 5, 1);
  CellSet expected;
  // The shadow row 15 spans columns 31 to 51 and the shadow column 51 spans rows 13 to 15. The
  // corner (15, 51) is in both loops and the set keeps it once, which leaves 23 cells.
  for (int c = 31; c <= 51; ++c) expected.insert({15, c});
  for (int r = 13; r <= 15; ++r) expected.insert({r, 51});
  EXPECT_EQ(CellsWith(176), expected);
  for (const auto& [r, c] : expected) {
    EXPECT_EQ(Screen().At(r, c).fg, 7);
    EXPECT_EQ(Screen().At(r, c).bg, 0);
  }
  EXPECT_EQ(Screen().At(12, 51).ch, ' ');  // beside the top edge stays lit
  EXPECT_EQ(Screen().At(14, 50).ch, 0xBC);
  EXPECT_EQ(Screen().At(14, 50).bg, 5);
  // The shadow is drawn in 7 on 0, yet the current colours afterwards are those of the box.
  EXPECT_EQ(Screen().fg, 15);
  EXPECT_EQ(Screen().bg, 5);
}

TEST_F(BoxTest, NoShadowWhereItWouldLeaveTheScreen) {
  // The first box would need row 26 for its shadow, the other two column 81. The shadow is dropped
  // whole: the first box gets none in column 31 either, although that column is on the screen.
  const struct {
    int top, left, bottom, right;
  } boxes[] = {{20, 10, 25, 30}, {5, 60, 10, 80}, {2, 1, 23, 80}};
  for (const auto& b : boxes) {
    DrawBox(b.top, b.left, b.bottom, b.right, 0, 1, 15, 1, 1);
    EXPECT_TRUE(CellsWith(176).empty()) << b.top << "," << b.left;
  }
  DrawBox(3, 3, 8, 8, 0, 1, 15, 1, 2);  // only 1 asks for a shadow
  EXPECT_TRUE(CellsWith(176).empty());
}

TEST_F(BoxTest, FramelessBoxOfCodeZeroBlanksARectangle) {
  FillScreen('x');
  DrawBox(3, 3, 22, 4, 0, 0, 15, 1, 0);
  int blanks = 0;
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) {
      const Cell& cell = Screen().At(r, c);
      if (cell.ch != 0) continue;
      ++blanks;
      EXPECT_TRUE(r >= 3 && r <= 22 && c >= 3 && c <= 4) << r << "," << c;
      EXPECT_EQ(cell.fg, 15);
      EXPECT_EQ(cell.bg, 1);
    }
  // Rows 3 to 22 by columns 3 to 4 make 20 * 2 = 40 cells. With the bounds check above, this count
  // proves that the whole rectangle was blanked.
  EXPECT_EQ(blanks, 40);
}

TEST_F(BoxTest, FramelessBoxUsesTheFillEverywhere) {
  DrawBox(2, 1, 23, 80, 176, 0, ColourScheme.altBarFg, ColourScheme.altBarBg, 0);
  EXPECT_EQ(CellsWith(176).size(), 22u * 80u);
  EXPECT_EQ(Screen().At(2, 1).fg, 15);
  EXPECT_EQ(Screen().At(23, 80).bg, 5);
}

TEST_F(BoxTest, PartsOffTheScreenAreClipped) {
  // All four edges lie outside the screen, so what remains visible is fill alone.
  DrawBox(-3, -10, 30, 200, '.', 1, 14, 2, 1);
  EXPECT_EQ(CellsWith('.').size(), 25u * 80u);
  // The right edge is the largest int, so adding 1 to it for a shadow column would overflow.
  DrawBox(20, 70, 2000000000, 2147483647, 0, 2, 15, 1, 1);
  EXPECT_EQ(Screen().At(20, 70).ch, 0xC9);
  EXPECT_EQ(Screen().At(25, 70).ch, 0xBA);
  EXPECT_EQ(Screen().At(25, 71).ch, 0);
  // This box lies wholly off the screen; the call only has to return.
  DrawBox(-2147483647 - 1, -2147483647 - 1, -5, -5, 0, 1, 15, 1, 1);
}

TEST(ColourSchemeTest, DefaultsAndItemsInFileOrder) {
  const int defaults[16] = {0, 7, 15, 5, 15, 1, 11, 1, 15, 5, 15, 4, 15, 12, 11, 14};
  // None of the defaults is 9, so an item that SetDefaultColours skipped would show up.
  for (int n = 1; n <= 16; ++n) ColourItem(n) = 9;
  SetDefaultColours();
  for (int n = 1; n <= 16; ++n) EXPECT_EQ(ColourItem(n), defaults[n - 1]) << n;
  // ColourItem returns a reference, so assigning through the number changes the named field.
  ColourItem(13) = 3;
  EXPECT_EQ(ColourScheme.mainPointer, 3);
  ColourItem(2) = 6;
  EXPECT_EQ(ColourScheme.mainBarBg, 6);
  EXPECT_THROW(ColourItem(0), std::out_of_range);
  EXPECT_THROW(ColourItem(17), std::out_of_range);
  // ColourScheme is global and outlives this test, so the defaults are put back for whatever runs
  // next.
  SetDefaultColours();
}

}  // namespace
