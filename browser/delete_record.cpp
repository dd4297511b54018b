#include <string>
#include <vector>

#include "browser/error_trap.h"
#include "browser/record_view.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "platform/random_file.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "screen/box.h"

// The remaining contacts are written to temp.$$$, which then replaces CONTACT.DAT in one
// rename: at no moment is CONTACT.DAT missing or half written.
void DeleteRecord(long n) {
  DrawBox(16, 32, 18, 48, 0, 2, ColourScheme.infoFg, ColourScheme.infoBg, 0);
  PrintAt(17, 34, "working...");
  PresentScreen();  // the copy of a large file takes a while, with no key wait to show it

  FileNumber work = 0;
  long count = 0;
  std::vector<ContactRecord> records;
  Trapped([&] {
    FileNumber contacts = OpenRandom(DataPath + "CONTACT.DAT", kContactLength);
    count = RecordCount(contacts);
    work = CreateRandom(DataPath + "temp.$$$", kContactLength);
    records.resize(static_cast<std::size_t>(count));
    if (count > 0) ReadRecords(contacts, 1, count, records.data());
  });
  if (n >= 1 && n <= count) records.erase(records.begin() + (n - 1));
  ReplaceAllRecords(work, records.data(), static_cast<long>(records.size()));

  CloseAllFiles();
  ReplaceFile(DataPath + "temp.$$$", DataPath + "CONTACT.DAT");
}
