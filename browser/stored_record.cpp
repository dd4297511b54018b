#include "browser/stored_record.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
bool SameBytes(const ContactRecord& a, const ContactRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

long FindRecordAsRead(FileNumber file, long n, const ContactRecord& asRead) {
  const long count = RecordCount(file);
  ContactRecord record;
  if (n >= 1 && n <= count) {
    GetRecord(file, n, record);
    if (SameBytes(record, asRead)) return n;
  }
  constexpr long kBlock = 4096;
  std::vector<ContactRecord> block(static_cast<std::size_t>(std::min(kBlock, count)));
  for (long first = 1; first <= count; first += kBlock) {
    const long size = std::min(kBlock, count - first + 1);
    ReadRecords(file, first, size, block.data());
    for (long i = 0; i < size; ++i)
      if (SameBytes(block[static_cast<std::size_t>(i)], asRead)) return first + i;
  }
  return 0;
}
