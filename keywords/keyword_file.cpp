/*
 * Reads, searches and orders the keyword file as fixed-length records numbered from 1. Sorting and
 * the search by initial load the whole file into memory first. Functions given a FileNumber leave
 * it open for their caller; the others open and close the file within the call.
 */
#include "keywords/keyword_file.h"

#include <string>
#include <vector>

#include "contact_file/sort_keys.h"
#include "platform/files.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "session/data_path.h"
#include "session/error_trap.h"

namespace {

std::vector<KeywordRecord> AllKeywords(FileNumber file) {
  std::vector<KeywordRecord> records(static_cast<std::size_t>(RecordCount(file)));
  if (!records.empty()) ReadRecords(file, 1, static_cast<long>(records.size()), records.data());
  return records;
}

}  // namespace

// The file is held in memory and the order its n exchange passes leave is computed in
// one go; the passes themselves are never made.
void SortOpenKeywordFile(FileNumber file) {
  const std::vector<KeywordRecord> records = AllKeywords(file);
  std::vector<std::string> keys;
  keys.reserve(records.size());
  for (const KeywordRecord& r : records) keys.push_back(UpperCase(r.text.Text()));
  // The keys stand in file order, one for each record, so an order worked out on them applies to
  // the records.
  ReorderRecords(file, OrderAfterPasses(keys, static_cast<long>(records.size())));
}

void SortKeywordFile() {
  Trapped([] {
    const FileNumber file = OpenRandom(KeywordFileName(), kKeywordLength);
    SortOpenKeywordFile(file);
    CloseFile(file);
  });
}

long FindKeywordByLetter(const std::string& fileName, std::string& letter) {
  letter = UpperCase(letter);
  // Opened outside Trapped, unlike in the functions beside it, so a file error is left to the
  // caller.
  const FileNumber file = OpenRandom(fileName, kKeywordLength);
  const std::vector<KeywordRecord> records = AllKeywords(file);
  CloseFile(file);
  if (letter.size() != 1) return 0;
  // Only the first byte counts, so a personal keyword is found by its prefix, not by the letter
  // after it.
  for (std::size_t i = 0; i < records.size(); ++i)
    if (static_cast<char>(UpperCaseChar(static_cast<unsigned char>(records[i].text[0]))) == letter[0])
      return static_cast<long>(i) + 1;
  return 0;
}

long KeywordCount() {
  long count = 0;
  Trapped([&] {
    const FileNumber file = OpenRandom(KeywordFileName(), kKeywordLength);
    count = RecordCount(file);
    CloseFile(file);
  });
  return count;
}

KeywordRecord ReadKeyword(long k) {
  KeywordRecord keyword{};
  Trapped([&] {
    const FileNumber file = OpenRandom(KeywordFileName(), kKeywordLength);
    GetRecord(file, k, keyword);
    CloseFile(file);
  });
  return keyword;
}

long FindKeywordAsRead(FileNumber file, long k, const KeywordRecord& asRead) {
  const long count = RecordCount(file);
  const auto same = [&](const KeywordRecord& r) { return r.text.bytes == asRead.text.bytes; };
  KeywordRecord record{};
  // Record k is tried before the scan because of duplicates: with the same bytes at 3 and 7, k = 7
  // gives 7, where the scan alone would give 3.
  if (k >= 1 && k <= count) {
    GetRecord(file, k, record);
    if (same(record)) return k;
  }
  for (long n = 1; n <= count; ++n) {
    GetRecord(file, n, record);
    if (same(record)) return n;
  }
  return 0;
}
