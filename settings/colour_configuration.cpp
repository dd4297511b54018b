/*
 * Lets the user step the colours of ColourScheme in place. Each pass of the loop draws the samples
 * and the list from the scheme, takes a row from the pointer, and changes the scheme by that row,
 * so the next pass shows the result. Screen rows tie it together: the list is drawn and the choice
 * decoded from the same row constants.
 */
#include "settings/colour_configuration.h"

#include <string>
#include <string_view>

#include "platform/terminal.h"
#include "records/globals.h"
#include "records/number_format.h"
#include "screen/bars.h"
#include "screen/box.h"
#include "screen/colours.h"
#include "screen/pointer_select.h"
#include "settings/settings_file.h"

namespace {

// Label n - 1 names ColourItem(n), so the order must follow that numbering. All are 22 characters
// wide, which keeps the values in one column.
constexpr const char* kItemLabels[16] = {
    " Main Function Bar FG ", " Main Function Bar BG ", " Alt. Function Bar FG ",
    " Alt. Function Bar BG ", " Main Screen FG       ", " Main Screen BG       ",
    " Keywords Box FG      ", " Keywords Box BG      ", " Information Box FG   ",
    " Information Box BG   ", " Warning Box FG       ", " Warning Box BG       ",
    " Main Screen Pointer  ", " Keywords Pointer     ", " Personal Records     ",
    " Public Records       ",
};

constexpr int kFirstItemRow = 4;
constexpr int kSaveRow = 21;
constexpr int kDefaultsRow = 22;

// A text in the colour it samples, on the background already there.
void Sample(int row, int column, int colour, std::string_view text) {
  SetForeground(colour);
  PrintAt(row, column, text);
}

// The frame of a sample panel on rows 2 to 23, its title, and its pointer.
void SamplePanel(int left, int right, int style, int fg, int bg, int titleColumn,
                 std::string_view title, int pointerColour) {
  DrawBox(2, left, 23, right, 0, style, fg, bg, 0);
  PrintAt(2, titleColumn, title);
  Sample(4, left + 3, pointerColour, "\x10 Pointer ");
}

// Every element of the program's screens, drawn in the colours it would have.
void DrawSamples() {
  const ColourSchemeItems& c = ColourScheme;
  DrawBars(1000, c.mainBarFg, c.mainBarBg);

  SamplePanel(31, 59, 2, c.mainScreenFg, c.mainScreenBg, 35, " MAIN ", c.mainPointer);
  // These samples come before the next SetColour, since Sample sets only the foreground and needs
  // the panel's background still in force.
  Sample(7, 34, c.personalRecords, " Personal Records ");
  Sample(8, 34, c.publicRecords, " Public Records ");

  SetColour(c.altBarFg, c.altBarBg);
  PrintAt(1, 60, " Alt. Function Bar   ");

  SamplePanel(60, 80, 1, c.keywordsFg, c.keywordsBg, 62, " KEYWORDS ", c.keywordsPointer);
  Sample(7, 63, c.keywordsFg, " Keywords ");

  // Columns 45 to 70 lie across both panels (31 to 59 and 60 to 80), so the two boxes must be
  // drawn after them.
  DrawBox(12, 45, 14, 70, 0, 2, c.infoFg, c.infoBg, 1);
  PrintAt(13, 47, "Information Box");
  DrawBox(17, 45, 19, 70, 0, 2, c.warningFg, c.warningBg, 1);
  PrintAt(18, 47, "Warning Box");
}

void DrawItemList() {
  DrawBox(2, 1, 23, 30, 0, 2, 7, 0, 0);
  PrintAt(3, 4, "       ITEM           VAL");
  for (int n = 1; n <= 16; ++n) {
    PrintAt(kFirstItemRow + n - 1, 4, kItemLabels[n - 1] + PrintedNumber(ColourItem(n)));
  }
  PrintAt(kSaveRow, 4, " Save Colors and EXIT");
  PrintAt(kDefaultsRow, 4, " Default Colors");
}

}  // namespace

void ConfigureColours() {
  for (;;) {
    DrawSamples();
    DrawItemList();
    const ActionCode code = PointerSelect(kFirstItemRow, 3, kDefaultsRow, 15, 0);
    // Rows 4 to 19 are items 1 to 16. Row 20 is blank: a code of 20 matches no branch and only
    // redraws.
    if (code >= kFirstItemRow && code < kFirstItemRow + 16) {
      const int n = code - kFirstItemRow + 1;
      int& item = ColourItem(n);
      // The item is a reference into the scheme, stepped past its maximum and back to 0: with a
      // maximum of 7, 6 becomes 7 and 7 becomes 0.
      if (++item > ColourItemMaximum(n)) item = 0;
    } else if (code == kSaveRow) {
      // Read afresh because the record is written whole: only the colours are replaced, the rest
      // goes back as it was read.
      PersonalSettings settings = ReadSettings();
      StoreColours(settings);
      WriteSettings(settings);
      return;
    } else if (code == kDefaultsRow) {
      SetDefaultColours();
    } else if (code == action::kEsc) {
      return;
    }
  }
}
