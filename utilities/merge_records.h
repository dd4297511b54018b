// What a merge makes of two contact files and two keyword files, worked out in memory:
// which source contacts are added, which replace a current one, which source keywords
// are new. The merge screen and the public merge files build on it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/contact_record.h"

// All W bytes of a field, without a copy.
template <std::size_t W>
std::string_view FieldView(const Field<W>& field) {
  return {field.bytes.data(), W};
}

// A text as the merge compares it: upper-cased, without leading and trailing blanks,
// then padded with blanks to `width` again, so that equal fixed-width keys mean equal
// texts.
std::string ComparableText(std::string_view text, std::size_t width);
// The duplicate key of a contact: last name, first name and organization, each
// compared as above (80 bytes).
std::string DuplicateKey(const ContactRecord& record);
// Whether a keyword text's first non-blank character is "~".
bool IsPersonalKeyword(std::string_view text);
// Whether `candidate` is newer than `existing` by its stamp: a later date, or the same
// date and a later time. Equal stamps are not newer.
bool IsNewer(const ContactRecord& candidate, const ContactRecord& existing);

struct ContactMerge {
  std::vector<ContactRecord> records;  // the current records, then the added ones
  long added = 0;
  long replaced = 0;
};

// Every source record is tested against the current records only (never against the
// growing result, so duplicates among the source records are all added or all
// compared): one that matches none is added at the end; one that matches, with
// `replaceIfNewer`, takes the place of the first current record with its key when it
// is newer than what that place holds by then. `progress` is told the number of each
// source record as it is taken (for the screen); it may be empty.
ContactMerge MergeContactRecords(const std::vector<ContactRecord>& current,
                                 const std::vector<ContactRecord>& source, bool replaceIfNewer,
                                 const std::function<void(long sourceNumber, const ContactRecord&)>& progress = {});
// The current keywords, then every source keyword that equals none of the current ones
// (compared as above).
std::vector<KeywordRecord> MergeKeywordRecords(const std::vector<KeywordRecord>& current,
                                               const std::vector<KeywordRecord>& source);

// Finds fixed-width keys among a set built once: the first entry with each key.
class KeyIndex {
 public:
  KeyIndex(std::size_t width, std::size_t expected);
  // Adds key number `id`; a key already present keeps its first id.
  void Add(std::string_view key, long id);
  // The id first added with `key`, or -1.
  long Find(std::string_view key) const;

 private:
  std::size_t Slot(std::string_view key) const;
  std::size_t width_;
  std::string keys_;           // the keys added, back to back
  std::vector<long> ids_;      // the id of each key added
  std::vector<long> table_;    // open addressing: index into ids_, or -1
  std::size_t mask_ = 0;
};
