#include <algorithm>
#include <string>
#include <vector>

#include "browser/data_path.h"
#include "browser/error_trap.h"
#include "browser/sort.h"
#include "browser/sort_keys.h"
#include "platform/console.h"
#include "platform/random_file.h"
#include "platform/terminal_session.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "screen/box.h"
#include "screen/prompts.h"

// The new contact goes in front of the first one whose key is not smaller, so among
// equal names the newest comes first.
void InsertInOrder() {
  const ColourSchemeItems& c = ColourScheme;
  DrawBox(12, 18, 14, 62, 0, 2, c.infoFg, c.infoBg, 0);
  PrintAt(13, 20, "Hold on... placing new record in order...");
  TimedPause(1);

  const ContactRecord newRecord = CurrentContact;
  const std::string newKey = InsertKey(newRecord);

  FileNumber file = 0;
  long count = 0;
  Trapped([&] {
    file = OpenRandom(ContactFileName(), kContactLength);
    count = RecordCount(file);
  });

  // Records are read in blocks until the place is found; the rest are read straight
  // into their new positions, one place further down.
  constexpr long kBlock = 4096;
  std::vector<ContactRecord> records(static_cast<std::size_t>(count) + 1);
  long place = 0, read = 0;
  while (place == read && read < count) {
    ExitOnPendingSignal();
    const long block = std::min(kBlock, count - read);
    ReadRecords(file, read + 1, block, &records[static_cast<std::size_t>(read)]);
    read += block;
    while (place < read && InsertKey(records[static_cast<std::size_t>(place)]) < newKey) ++place;
  }
  if (place == count) {
    PutRecord(file, count + 1, newRecord);
  } else {
    std::copy_backward(records.begin() + place, records.begin() + read, records.begin() + read + 1);
    records[static_cast<std::size_t>(place)] = newRecord;
    if (read < count) ReadRecords(file, read + 1, count - read, &records[static_cast<std::size_t>(read) + 1]);
    ReplaceAllRecords(file, records.data(), count + 1);
  }
  CloseFile(file);
}
