/*
 * Turns two one-key answers into the category of a blank CurrentContact, then goes back and forth
 * between the form and InsertInOrder until the contact is saved or the form is abandoned.
 */
#include "entry/new_entry.h"

#include <string>

#include "contact_file/sort.h"
#include "entry/record_edit_form.h"
#include "session/save_failure.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "records/stamp.h"
#include "screen/bars.h"
#include "screen/box.h"
#include "screen/prompts.h"

void NewEntry() {
  const ColourSchemeItems& c = ColourScheme;
  constexpr char kEsc = 27;
  DrawBars(7, c.mainBarFg, c.mainBarBg);
  DrawBox(2, 1, 23, 80, 0, 2, c.mainScreenFg, c.mainScreenBg, 0);
  PrintAt(3, 5, "  (I)ndividual or (O)rganization?");
  const char kind = WaitForLetterOrEsc("IO");
  if (kind == kEsc) return;
  PrintAt(4, 5, "  pe(R)sonal or (P)ublic?");
  const char scope = WaitForLetterOrEsc("RP");
  if (scope == kEsc) return;

  // Blanked after both questions, so Esc at either leaves CurrentContact untouched, and before the
  // loop, so a failed save returns to the form with the typed text.
  CurrentContact.Blank();
  CurrentContact.category.Set(std::string(1, CategoryCode(kind == 'O', scope == 'R')));
  do {
    RecordEditForm();
    if (EditAbandoned(CurrentContact)) {
      DrawBox(12, 20, 14, 60, 0, 2, c.warningFg, c.warningBg, 0);
      PrintAt(13, 22, "New Entry Aborted...");
      TimedPause(2);
      return;
    }
    CurrentContact.stamp.Set(NewStamp());
  } while (!SavedOrShown([] { InsertInOrder(); }));
}
