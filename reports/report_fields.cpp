/*
 * Lets the user strike groups of fields out of a report by pointing at menu rows, and records each
 * choice as '_' in the mask. The screen row returned by PointerSelect is both the menu item and,
 * less ten, the mask index, so the order of kItems must match the mask positions.
 */
#include "reports/report_fields.h"

#include <string>

#include "platform/terminal.h"
#include "records/globals.h"
#include "screen/box.h"
#include "screen/pointer_select.h"
#include "screen/prompts.h"

namespace {

constexpr int kProceedRow = 10, kStartOverRow = 20, kItemColumn = 29;

const char* const kItems[] = {
    "Proceed with these fields", "Phone & FAX numbers",  "Surface address line 1",
    "Surface address line 2",    "City, state, postal code", "E-mail",
    "URL",                       "Rolvane keywords",     "Note field 1",
    "Note field 2",              "Start over!",
};

void InfoBox(int top, int left, int bottom, int right, int style, int shadow) {
  DrawBox(top, left, bottom, right, 0, style, ColourScheme.infoFg, ColourScheme.infoBg, shadow);
}

void DrawFieldMenu() {
  InfoBox(8, 25, 21, 60, 2, 0);
  int row = kProceedRow;
  for (const char* item : kItems) PrintAt(row++, kItemColumn, item);
  SetColour(ColourScheme.publicRecords, ColourScheme.infoBg);
  PrintAt(9, 27, " Point, <ENTER> to Remove Field ");
}

}  // namespace

void ChooseReportFields(FieldMask& mask) {
  for (;;) {
    // Each pass of the outer loop restores the full mask and redraws every item, which is all that
    // starting over needs.
    mask = kFullFieldMask;
    DrawFieldMenu();
    for (;;) {
      const ActionCode code = PointerSelect(kProceedRow, 27, kStartOverRow,
                                            ColourScheme.keywordsPointer, ColourScheme.infoBg);
      if (code == kProceedRow) {
        InfoBox(10, 28, 12, 49, 2, 1);
        PrintAt(11, 29, "Add HTML code? (y/N)");
        if (AskYesNo()) mask[mask::kHtml - 1] = 'Y';
        return;
      }
      // Leaves the inner loop only. Codes above the last row, such as Esc, match no test and the
      // menu simply waits again.
      if (code == kStartOverRow) break;
      if (code > kProceedRow && code < kStartOverRow) {
        PrintAt(code, kItemColumn, std::string(25, ' '));
        // PointerSelect leaves its pointer drawn and the next call starts at the top row, so the
        // old one must be wiped.
        InfoBox(10, 27, 19, 28, 0, 0);  // takes the pointer away
        // City, state and postal code on row 14 clears index 4, which is position 5.
        mask[code - 10] = '_';          // row 11 is position 2
      }
    }
  }
}
