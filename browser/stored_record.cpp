/*
 * Locates a contact by its content, trying the remembered position first and searching the file
 * only when that fails.
 */
#include "browser/stored_record.h"

#include <cstring>

#include "browser/record_blocks.h"

namespace {
bool SameBytes(const ContactRecord& a, const ContactRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

long FindRecordAsRead(FileNumber file, long n, const ContactRecord& asRead) {
  if (n >= 1 && n <= RecordCount(file)) {
    ContactRecord record;
    GetRecord(file, n, record);
    if (SameBytes(record, asRead)) return n;
  }
  // The visitor returns true at the first equal record, which ends the search.
  return VisitRecords(file, [&](const ContactRecord& record, long) { return SameBytes(record, asRead); });
}
