#include "entry/edit_stored_record.h"

#include <string>

#include "contact_file/sort.h"
#include "contact_file/stored_record.h"
#include "entry/record_edit_form.h"
#include "session/save_failure.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "records/stamp.h"
#include "screen/box.h"
#include "screen/prompts.h"
#include "session/data_path.h"
#include "session/error_trap.h"

namespace {

bool PlaceInOrderMayHaveChanged(const ContactRecord& before, const ContactRecord& after) {
  return before.category.Text() != after.category.Text() ||
         before.organization.Text() != after.organization.Text() ||
         before.lastName.Text() != after.lastName.Text();
}

}  // namespace

void EditNotStored() {
  DrawBox(12, 20, 14, 60, 0, 2, ColourScheme.warningFg, ColourScheme.warningBg, 0);
  PrintAt(13, 22, "Record Has Not Been Changed...");
  TimedPause(2);
}

void EditStoredRecord(long n) {
  ClearScreen();
  CloseAllFiles();
  Trapped([&] {
    const FileNumber file = OpenRandom(ContactFileName(), kContactLength);
    GetRecord(file, n, CurrentContact);
    CloseFile(file);
  });
  const ContactRecord asRead = CurrentContact;

  // The form may have been open for minutes: the contact goes where its old bytes are
  // now, and nowhere if another copy of the program removed or changed it meanwhile.
  // Keywords replaced or removed meanwhile are no such change: they are kept. A save
  // that fails (a full disk) goes back to the form with what was typed.
  bool stored = false;
  do {
    RecordEditForm();
    if (EditAbandoned(CurrentContact)) {
      EditNotStored();
      return;
    }
    CurrentContact.stamp.Set(NewStamp());
  } while (!SavedOrShown([&] {
    const std::string dataPath = DataPath;
    Trapped([&] {
      const FileNumber file = OpenRandom(ContactFileName(), kContactLength);
      stored = PutEditedRecord(file, n, asRead, CurrentContact);
      CloseAllFiles();
    });
    // Esc at the network notice moved to the local files, where the contact is not:
    // the edit is not thrown away for that.
    if (!stored && DataPath != dataPath) throw DosError(dos::kPermissionDenied, "the contact file stayed in use");
  }));
  if (!stored) {
    EditNotStored();
    return;
  }

  if (!PlaceInOrderMayHaveChanged(asRead, CurrentContact)) return;
  DrawBox(12, 20, 14, 60, 0, 2, ColourScheme.infoFg, ColourScheme.infoBg, 0);
  PrintAt(13, 22, "Re-Sort the file? (N/y)");
  if (AskYesNo()) Trapped([] { SortContacts(); });
}
