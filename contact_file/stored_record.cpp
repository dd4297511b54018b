/*
 * Locates a contact again by its content and writes an edit over it. Both searches share one
 * routine, which tries the remembered number first and scans the file only when that fails; they
 * differ in the comparison passed in. Saving an edit searches, rereads the match, merges the
 * keyword slots and then writes.
 */
#include "contact_file/stored_record.h"

#include <cstddef>
#include <cstring>

#include "contact_file/record_blocks.h"

namespace {
bool SameBytes(const ContactRecord& a, const ContactRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The three keyword slots lie side by side, from keyword1 up to notes1.
bool SameApartFromKeywords(const ContactRecord& a, const ContactRecord& b) {
  constexpr std::size_t from = offsetof(ContactRecord, keyword1), to = offsetof(ContactRecord, notes1);
  // Stops the build if the span skipped below ever covers more or less than the three slots.
  static_assert(to - from == 3 * 14);
  const char* x = reinterpret_cast<const char*>(&a);
  const char* y = reinterpret_cast<const char*>(&b);
  return std::memcmp(x, y, from) == 0 && std::memcmp(x + to, y + to, sizeof a - to) == 0;
}

template <class Same>
long FindRecord(FileNumber file, long n, const ContactRecord& asRead, Same same) {
  // The file may have shrunk since the read, so `n` is checked against the current count before it
  // is used.
  if (n >= 1 && n <= RecordCount(file)) {
    ContactRecord record;
    GetRecord(file, n, record);
    if (same(record, asRead)) return n;
  }
  return VisitRecords(file, [&](const ContactRecord& record, long) { return same(record, asRead); });
}
}  // namespace

long FindRecordAsRead(FileNumber file, long n, const ContactRecord& asRead) {
  return FindRecord(file, n, asRead, SameBytes);
}

long FindEditedRecord(FileNumber file, long n, const ContactRecord& asRead) {
  return FindRecord(file, n, asRead, SameApartFromKeywords);
}

void KeepKeywordChanges(const ContactRecord& asRead, const ContactRecord& now, ContactRecord& edited) {
  // If the form still has GOLF as read but the file now has CLUB, CLUB is kept; a slot the user
  // changed to TENNIS stays TENNIS.
  if (edited.keyword1.bytes == asRead.keyword1.bytes) edited.keyword1 = now.keyword1;
  if (edited.keyword2.bytes == asRead.keyword2.bytes) edited.keyword2 = now.keyword2;
  if (edited.keyword3.bytes == asRead.keyword3.bytes) edited.keyword3 = now.keyword3;
}

bool PutEditedRecord(FileNumber file, long n, const ContactRecord& asRead, ContactRecord& edited) {
  const long place = FindEditedRecord(file, n, asRead);
  if (place == 0) return false;
  // The match ignored the keyword slots, so their present contents have to be read from the file
  // before merging.
  ContactRecord now;
  GetRecord(file, place, now);
  KeepKeywordChanges(asRead, now, edited);
  PutRecord(file, place, edited);
  return true;
}
