#include <string>

#include "contact_file/record_blocks.h"
#include "contact_file/sort.h"
#include "contact_file/sort_keys.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "screen/box.h"
#include "screen/prompts.h"
#include "session/data_path.h"
#include "session/error_trap.h"

// The new contact goes in front of the first one whose key is not smaller, so among
// equal names the newest comes first.
void InsertInOrder() {
  const ColourSchemeItems& c = ColourScheme;
  DrawBox(12, 18, 14, 62, 0, 2, c.infoFg, c.infoBg, 0);
  PrintAt(13, 20, "Hold on... placing new record in order...");
  TimedPause(1);

  const ContactRecord newRecord = CurrentContact;
  const std::string newKey = InsertKey(newRecord);

  Trapped([&] {
    const FileNumber file = OpenRandom(ContactFileName(), kContactLength);
    // The place is found reading the keys a block at a time; the records from there on
    // move down one place in the file's own memory.
    const long place = VisitRecords(file, [&newKey](const ContactRecord& record, long) {
      return !(InsertKey(record) < newKey);
    });
    InsertRecord(file, place == 0 ? RecordCount(file) + 1 : place, &newRecord);
    CloseFile(file);
  });
}
