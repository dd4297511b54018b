// Going through every record of an open contact file a block at a time, as every
// whole-file pass does.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "records/contact_record.h"

// Calls visit(record, n) for records 1 to RecordCount in order until it returns true;
// returns the number it stopped at, or 0. A pass over a very large file is long work: a
// termination signal stops it.
template <class Visit>
long VisitRecords(FileNumber file, Visit visit) {
  const long kBlock = RecordsAtOnce(file);
  const long count = RecordCount(file);
  std::vector<ContactRecord> block(static_cast<std::size_t>(std::min(kBlock, count)));
  LongWork work;
  for (long first = 1; first <= count; first += kBlock) {
    const long size = std::min(kBlock, count - first + 1);
    ReadRecords(file, first, size, block.data());
    for (long i = 0; i < size; ++i) {
      work.Step();
      if (visit(block[static_cast<std::size_t>(i)], first + i)) return first + i;
    }
  }
  return 0;
}
