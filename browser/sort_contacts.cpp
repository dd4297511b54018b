#include <string>
#include <vector>

#include "browser/data_path.h"
#include "browser/error_trap.h"
#include "browser/sort.h"
#include "browser/sort_keys.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/random_file.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "records/number_format.h"
#include "screen/box.h"

// The file is sorted the way it always was, n passes of adjacent exchanges with Esc
// looked at between passes, but the passes themselves are never made: the records are
// held in memory and the order any number of passes leaves is computed once, when the
// sort stops. Only the pass counter runs through every pass.
void SortContacts() {
  FileNumber file = 0;
  long n = 0;
  std::vector<ContactRecord> records;
  Trapped([&] {
    file = OpenRandom(ContactFileName(), kContactLength);
    n = RecordCount(file);
    records.resize(static_cast<std::size_t>(n));
    if (n > 0) ReadRecords(file, 1, n, records.data());
  });

  const ColourSchemeItems& c = ColourScheme;
  DrawBox(12, 18, 14, 62, 0, 2, c.infoFg, c.infoBg, 0);
  PrintAt(13, 22, "Hold on while file is re-sorted...");
  PrintAt(14, 26, " <ESC> to stop at next pass ");
  DrawBox(16, 18, 18, 62, 0, 2, c.infoFg, c.infoBg, 0);

  std::vector<std::string> keys;
  keys.reserve(records.size());
  for (const ContactRecord& record : records) keys.push_back(SortKey(record));

  const std::string ofTotal = " of " + PrintedNumber(static_cast<double>(n));
  for (long pass = 1; pass <= n; ++pass) {
    if (PollKey() == keys::Esc) {
      WriteMovedRecords(file, records, OrderAfterPasses(keys, pass - 1));
      CloseAllFiles();
      return;
    }
    // The counter belongs to the comparisons of a pass: a file of one record has none
    // and never shows it.
    if (n > 1) PrintAt(17, 22, "pass number " + PrintedNumber(static_cast<double>(pass)) + ofTotal);
  }
  WriteMovedRecords(file, records, OrderAfterPasses(keys, n));
  CloseAllFiles();
  PrintAt(20, 37, " DONE! ");
  PrintAt(21, 37, "any key");
  Beep();
  WaitKey();
}
