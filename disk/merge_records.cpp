#include "disk/merge_records.h"

#include <functional>

#include "records/stamp.h"

bool IsPersonalKeyword(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first != std::string_view::npos && text[first] == PersonalKeywordPrefix;
}

ContactMerge MergeContactRecords(const std::vector<ContactRecord>& current,
                                 const std::vector<ContactRecord>& source, bool replaceIfNewer,
                                 const std::function<void(long, const ContactRecord&)>& progress) {
  KeyIndex index(kDuplicateKeyLength, current.size());
  char key[kDuplicateKeyLength];
  for (std::size_t i = 0; i < current.size(); ++i) {
    PutDuplicateKey(current[i], key);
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
