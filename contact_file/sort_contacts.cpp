#include <string>
#include <vector>

#include "contact_file/record_blocks.h"
#include "contact_file/sort.h"
#include "contact_file/sort_keys.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "records/number_format.h"
#include "screen/box.h"
#include "session/data_path.h"
#include "session/error_trap.h"

namespace {

// The sort keys of every record, read a block at a time: the records themselves are
// held only once the order is known, in the file's own memory.
std::vector<std::string> SortKeys(FileNumber file, long n) {
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(n));
  VisitRecords(file, [&keys](const ContactRecord& record, long) {
    keys.push_back(SortKey(record));
    return false;
  });
  return keys;
}

// The passes the user lets run, Esc looked at between them: all n, or the ones finished
// before an Esc. The counter shows the pass begun last; it belongs to the comparisons of
// a pass, so a file of one record has none and never shows it.
long PassesRun(long n) {
  const std::string ofTotal = " of " + PrintedNumber(static_cast<double>(n));
  long shown = 0;
  LongWork work([&] {
    if (n < 2 || shown == 0) return;
    SetColour(ColourScheme.infoFg, ColourScheme.infoBg);
    PrintAt(17, 22, "pass number " + PrintedNumber(static_cast<double>(shown)) + ofTotal);
  });
  for (long pass = 1; pass <= n; ++pass) {
    if (work.TakeKey() == keys::Esc) return pass - 1;
    shown = pass;
  }
  return n;
}

}  // namespace

// The file is sorted the way it always was, n passes of adjacent exchanges with Esc
// looked at between passes, but the passes themselves are never made: the order any
// number of passes leaves is computed from the keys once, when the sort stops, and the
// records are moved there in one go. Only the pass counter runs through every pass.
void SortContacts() {
  FileNumber file = 0;
  long n = 0;
  std::vector<std::string> keys;
  Trapped([&] {
    file = OpenRandom(ContactFileName(), kContactLength);
    n = RecordCount(file);
    keys = SortKeys(file, n);
  });

  const ColourSchemeItems& c = ColourScheme;
  DrawBox(12, 18, 14, 62, 0, 2, c.infoFg, c.infoBg, 0);
  PrintAt(13, 22, "Hold on while file is re-sorted...");
  PrintAt(14, 26, " <ESC> to stop at next pass ");
  DrawBox(16, 18, 18, 62, 0, 2, c.infoFg, c.infoBg, 0);

  const long passes = PassesRun(n);
  ReorderRecords(file, OrderAfterPasses(keys, passes));
  CloseAllFiles();
  if (passes < n) return;
  PrintAt(20, 37, " DONE! ");
  PrintAt(21, 37, "any key");
  Beep();
  WaitKey();
}
