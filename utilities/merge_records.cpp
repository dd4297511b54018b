/*
 * Works out a merge on records in memory by comparing fixed-width keys. The keys of the current
 * records go into a KeyIndex first; then the source records are looked up in it one after another
 * and added, put in place of a current one or passed over. The ids in the index are positions in
 * the current list, and they stay right in the result because it starts as a copy of that list and
 * grows only at its end.
 */
#include "utilities/merge_records.h"

#include <functional>

#include "records/stamp.h"

namespace {

// Writes the comparable form of `text` into `width` bytes at `out`.
void PutComparable(std::string_view text, std::size_t width, char* out) {
  // Exactly `width` bytes are written, with no zero byte after them. "  Smith " at width 8 becomes
  // "SMITH   "; a longer text is cut, and one of blanks alone gives all blanks.
  std::size_t first = 0, last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  std::size_t n = 0;
  for (std::size_t i = first; i < last && n < width; ++i, ++n)
    out[n] = static_cast<char>(UpperCaseChar(static_cast<unsigned char>(text[i])));
  for (; n < width; ++n) out[n] = ' ';
}

// The key written straight into `out` (80 bytes), without a string per record.
void PutDuplicateKey(const ContactRecord& record, char* out) {
  // The fields have fixed places in the key, so AB with C does not give the same key as A with BC.
  PutComparable(FieldView(record.lastName), 20, out);
  PutComparable(FieldView(record.firstName), 20, out + 20);
  PutComparable(FieldView(record.organization), 40, out + 40);
}

constexpr std::size_t kDuplicateKeyLength = 20 + 20 + 40;

}  // namespace

std::string ComparableText(std::string_view text, std::size_t width) {
  std::string out(width, ' ');
  PutComparable(text, width, out.data());
  return out;
}

std::string DuplicateKey(const ContactRecord& record) {
  std::string key(kDuplicateKeyLength, ' ');
  PutDuplicateKey(record, key.data());
  return key;
}

bool IsPersonalKeyword(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first != std::string_view::npos && text[first] == '~';
}

bool IsNewer(const ContactRecord& candidate, const ContactRecord& existing) {
  const std::string newStamp = candidate.stamp.Text(), oldStamp = existing.stamp.Text();
  const double newDate = StampDate(newStamp), oldDate = StampDate(oldStamp);
  if (newDate != oldDate) return newDate > oldDate;
  return StampTime(newStamp) > StampTime(oldStamp);
}

KeyIndex::KeyIndex(std::size_t width, std::size_t expected) : width_(width) {
  // A power of two, so that `& mask_` works as a remainder: 100 expected keys need 200 slots and
  // get 256.
  std::size_t size = 16;
  while (size < 2 * expected) size *= 2;
  table_.assign(size, -1);
  mask_ = size - 1;
  keys_.reserve(expected * width);
  ids_.reserve(expected);
}

std::size_t KeyIndex::Slot(std::string_view key) const {
  // Linear probing: gives the slot that holds the key, or the free one where it belongs. The
  // search ends because Add keeps at least half of the slots free.
  std::size_t slot = std::hash<std::string_view>{}(key) & mask_;
  while (table_[slot] >= 0 &&
         std::string_view(keys_).substr(static_cast<std::size_t>(table_[slot]) * width_, width_) != key)
    slot = (slot + 1) & mask_;
  return slot;
}

void KeyIndex::Add(std::string_view key, long id) {
  const std::size_t slot = Slot(key);
  if (table_[slot] >= 0) return;
  table_[slot] = static_cast<long>(ids_.size());
  // Entry i is read back at i * width_, so a key of another length would shift all that follow.
  keys_.append(key);
  ids_.push_back(id);
  if (2 * ids_.size() > table_.size()) {  // keep the table at most half full
    std::vector<long> old(table_.size() * 2, -1);
    table_.swap(old);
    mask_ = table_.size() - 1;
    // The mask is new, so the entries are placed afresh from keys_. They all differ, so the first
    // free slot will do without comparing. From 16 slots the ninth key leads here, 18 being over
    // 16.
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      std::size_t s = std::hash<std::string_view>{}(std::string_view(keys_).substr(i * width_, width_)) & mask_;
      while (table_[s] >= 0) s = (s + 1) & mask_;
      table_[s] = static_cast<long>(i);
    }
  }
}

long KeyIndex::Find(std::string_view key) const {
  const long entry = table_[Slot(key)];
  return entry < 0 ? -1 : ids_[static_cast<std::size_t>(entry)];
}

ContactMerge MergeContactRecords(const std::vector<ContactRecord>& current,
                                 const std::vector<ContactRecord>& source, bool replaceIfNewer,
                                 const std::function<void(long, const ContactRecord&)>& progress) {
  KeyIndex index(kDuplicateKeyLength, current.size());
  char key[kDuplicateKeyLength];
  for (std::size_t i = 0; i < current.size(); ++i) {
    PutDuplicateKey(current[i], key);
    // Add copies the bytes, which lets one buffer serve all the records.
    index.Add({key, sizeof key}, static_cast<long>(i));
  }
  ContactMerge merge;
  merge.records.reserve(current.size() + source.size());
  merge.records = current;
  for (std::size_t n = 0; n < source.size(); ++n) {
    const ContactRecord& record = source[n];
    if (progress) progress(static_cast<long>(n) + 1, record);
    PutDuplicateKey(record, key);
    // The first current record with the key is also the first result record with it:
    // the current records come first, and a replacement keeps its place and its key.
    const long first = index.Find({key, sizeof key});
    if (first < 0) {
      merge.records.push_back(record);
      ++merge.added;
    } else if (replaceIfNewer && IsNewer(record, merge.records[static_cast<std::size_t>(first)])) {
      merge.records[static_cast<std::size_t>(first)] = record;
      // Counts replacements, not places: for a current record of 1990, source records of 1991 and
      // 1992 count 2 in that order and 1 in the other.
      ++merge.replaced;
    }
  }
  return merge;
}

std::vector<KeywordRecord> MergeKeywordRecords(const std::vector<KeywordRecord>& current,
                                               const std::vector<KeywordRecord>& source) {
  // Source keywords are not put into the index, so a new one that stands twice in the source is
  // added twice.
  KeyIndex index(kKeywordLength, current.size());
  for (std::size_t i = 0; i < current.size(); ++i)
    index.Add(ComparableText(FieldView(current[i].text), kKeywordLength), static_cast<long>(i));
  std::vector<KeywordRecord> merged = current;
  for (const KeywordRecord& keyword : source)
    if (index.Find(ComparableText(FieldView(keyword.text), kKeywordLength)) < 0) merged.push_back(keyword);
  return merged;
}
