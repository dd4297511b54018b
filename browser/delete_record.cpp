#include <string>

#include "browser/record_view.h"
#include "contact_file/stored_record.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "screen/box.h"
#include "session/data_path.h"
#include "session/error_trap.h"

// The remaining contacts are written to temp.$$$, which then replaces CONTACT.DAT in one
// rename: at no moment is CONTACT.DAT missing or half written. A sharing conflict at any
// step makes the whole copy again; so does a change another copy stored between the close
// and the rename, which the rename then refuses, so that change is kept.
void DeleteRecord(long n, const ContactRecord& shown) {
  DrawBox(16, 32, 18, 48, 0, 2, ColourScheme.infoFg, ColourScheme.infoBg, 0);
  PrintAt(17, 34, "working...");
  PresentScreen();  // the copy of a large file takes a while, with no key wait to show it

  Trapped([&] {
    const std::string contactFile = ContactFileName();
    const std::string workFile = DataPath + "temp.$$$";
    const FileNumber contacts = OpenRandom(contactFile, kContactLength);
    const FileIdentity read = IdentityOf(contacts);
    const long gone = FindRecordAsRead(contacts, n, shown);
    if (gone == 0) {
      CloseAllFiles();
      return;
    }
    const FileNumber work = CreateRandom(workFile, kContactLength);
    // A damaged file's partial record at the end stays behind the others.
    CopyRecords(contacts, 1, gone - 1, work);
    CopyRecords(contacts, gone + 1, RecordCount(contacts), work);
    CopyTail(contacts, work);
    CloseAllFiles();
    ReplaceFile(workFile, contactFile, read);
  });
}
