/*
 * Works out both merges in memory through key indexes: the current records are indexed once by a
 * fixed-length key, then each source record is looked up there. MergeContactRecords gives a
 * ContactMerger all current contacts before it takes the first source one, and applies each step
 * that comes back to its own result vector. MergeKeywordRecords follows the same pattern on
 * comparable text, but it only adds.
 */
#include "disk/merge_records.h"

#include <functional>

#include "records/stamp.h"

// An empty or all-blank text has no first character to test, so it is not personal.
bool IsPersonalKeyword(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first != std::string_view::npos && text[first] == PersonalKeywordPrefix;
}

ContactMerger::ContactMerger(bool replaceIfNewer, std::size_t expected)
    : replaceIfNewer_(replaceIfNewer), index_(kDuplicateKeyLength, expected) {}

void ContactMerger::AddCurrent(const ContactRecord& record, long place) {
  char key[kDuplicateKeyLength];
  PutDuplicateKey(record, key);
  index_.Add({key, sizeof key}, place);
}

// The key must be built exactly as in AddCurrent, or nothing would match; a negative result means
// no current record has it.
long ContactMerger::FirstWithKey(const ContactRecord& record) const {
  char key[kDuplicateKeyLength];
  PutDuplicateKey(record, key);
  return index_.Find({key, sizeof key});
}

ContactMerge MergeContactRecords(const std::vector<ContactRecord>& current,
                                 const std::vector<ContactRecord>& source, bool replaceIfNewer,
                                 const std::function<void(long, const ContactRecord&)>& progress) {
  ContactMerger merger(replaceIfNewer, current.size());
  for (std::size_t i = 0; i < current.size(); ++i) merger.AddCurrent(current[i], static_cast<long>(i));
  ContactMerge merge;
  // Room for the worst case, in which every source record is added.
  merge.records.reserve(current.size() + source.size());
  merge.records = current;
  for (std::size_t n = 0; n < source.size(); ++n) {
    const ContactRecord& record = source[n];
    if (progress) progress(static_cast<long>(n) + 1, record);
    // With 5 current contacts a replacement goes to a place from 0 to 4, and the first addition
    // lands at place 5.
    const ContactMerger::Step step =
        merger.Take(record, [&](long place) -> const ContactRecord& { return merge.records[static_cast<std::size_t>(place)]; });
    if (step.action == ContactMerger::Action::kAdd) {
      merge.records.push_back(record);
      ++merge.added;
    } else if (step.action == ContactMerger::Action::kReplace) {
      merge.records[static_cast<std::size_t>(step.place)] = record;
      ++merge.replaced;
    }
  }
  return merge;
}

std::vector<KeywordRecord> MergeKeywordRecords(const std::vector<KeywordRecord>& current,
                                               const std::vector<KeywordRecord>& source) {
  KeyIndex index(kKeywordLength, current.size());
  for (std::size_t i = 0; i < current.size(); ++i)
    index.Add(ComparableText(FieldView(current[i].text), kKeywordLength), static_cast<long>(i));
  std::vector<KeywordRecord> merged = current;
  for (const KeywordRecord& keyword : source)
    if (index.Find(ComparableText(FieldView(keyword.text), kKeywordLength)) < 0) merged.push_back(keyword);
  return merged;
}
