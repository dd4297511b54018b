/*
 * Sorts, shows, extends and searches the keyword file, opening it afresh for each operation.
 * Sorting and searching load all records into memory through AllKeywords, while a page reads just
 * the records it shows. AddNewKeyword appends and then sorts through the same open file. The
 * operations on KEYWORD.DAT run inside Trapped; FindKeywordByLetter, which is given its file name,
 * leaves failures to its caller.
 */
#include "browser/keyword_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "browser/data_path.h"
#include "browser/error_trap.h"
#include "browser/keyword_list.h"
#include "browser/sort_keys.h"
#include "platform/console.h"
#include "platform/random_file.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "screen/box.h"

namespace {

std::vector<KeywordRecord> AllKeywords(FileNumber file) {
  std::vector<KeywordRecord> records(static_cast<std::size_t>(RecordCount(file)));
  // Records are numbered from 1, so element i of the result is record i + 1. An empty file skips
  // the read.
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
  // The keys are upper-cased copies used for comparing; the stored text keeps its case.
  for (const KeywordRecord& r : records) keys.push_back(UpperCase(r.text.Text()));
  ReorderRecords(file, OrderAfterPasses(keys, static_cast<long>(records.size())));
}

void SortKeywordFile() {
  Trapped([] {
    const FileNumber file = OpenRandom(KeywordFileName(), kKeywordLength);
    SortOpenKeywordFile(file);
    CloseFile(file);
  });
}

void ShowKeywordPage(int startRow, int column, long first, long last) {
  long count = 0;
  // A last below first gives an empty page rather than a negative size.
  std::vector<KeywordRecord> page(static_cast<std::size_t>(std::max(0L, last - first + 1)));
  Trapped([&] {
    const FileNumber file = OpenRandom(KeywordFileName(), kKeywordLength);
    count = RecordCount(file);
    // Numbers outside the file stay zero bytes, which show as blanks.
    std::fill(page.begin(), page.end(), KeywordRecord{});
    const long from = std::max(first, 1L);
    const long to = std::min(last, count);
    // The offset keeps each keyword on its own row. With first 18, last 35 and count 20, records
    // 18 to 20 fill elements 0 to 2 and the other 15 stay blank.
    if (from <= to) ReadRecords(file, from, to - from + 1, &page[static_cast<std::size_t>(from - first)]);
    CloseFile(file);
  });
  for (std::size_t i = 0; i < page.size() && startRow + static_cast<int>(i) <= kScreenRows; ++i)
    PrintAt(startRow + static_cast<int>(i), column, page[i].text.Text());
  // With 40 keywords, page 1 to 18 shows the marker and page 23 to 40 blanks it. With 10 keywords
  // and last at 18 neither test holds, and that spot is left as it was.
  if (count >= 18 && last < count) PrintAt(22, 63, " (MORE...)       ");
  if (last == count) PrintAt(22, 63, std::string(17, ' '));
}

void AddNewKeyword() {
  const ColourSchemeItems& c = ColourScheme;
  DrawBox(18, 61, 23, 80, 0, 1, c.infoFg, c.infoBg, 0);
  PrintAt(19, 63, " NEW KEYWORD ?");
  CurrentKeyword.text.Set(AskKeywordText());
  DrawBox(18, 61, 23, 80, 0, 1, c.warningFg, c.warningBg, 0);
  PrintAt(20, 63, " Hold on... ");
  PresentScreen();

  // Added and sorted in one go, so the file on disk is never left unsorted.
  const KeywordRecord added = CurrentKeyword;
  Trapped([&] {
    const FileNumber file = OpenRandom(KeywordFileName(), kKeywordLength);
    // One past the count appends. A sharing conflict here or in the sort drops the file unwritten,
    // so the retry does not add the keyword twice.
    PutRecord(file, RecordCount(file) + 1, added);
    SortOpenKeywordFile(file);
    CloseAllFiles();
  });
}

long FindKeywordByLetter(const std::string& fileName, std::string& letter) {
  // Done before the file is opened, so the caller has the upper-cased letter even when nothing is
  // found.
  letter = UpperCase(letter);
  const FileNumber file = OpenRandom(fileName, kKeywordLength);
  const std::vector<KeywordRecord> records = AllKeywords(file);
  CloseFile(file);
  // Empty input or more than one character matches nothing.
  if (letter.size() != 1) return 0;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (static_cast<char>(UpperCaseChar(static_cast<unsigned char>(records[i].text[0]))) == letter[0])
      return static_cast<long>(i) + 1;
  return 0;
}
