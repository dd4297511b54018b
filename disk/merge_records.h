// What a merge makes of two contact files and two keyword files, worked out in memory:
// which source contacts are added, which replace a current one, which source keywords
// are new. The merge screen and the public merge files build on it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/contact_match.h"
#include "records/contact_record.h"
#include "records/stamp.h"

// Whether a keyword text's first non-blank character is "~".
bool IsPersonalKeyword(std::string_view text);

struct ContactMerge {
  std::vector<ContactRecord> records;  // the current records, then the added ones
  long added = 0;
  long replaced = 0;
};

// The merge one source record at a time. Every source record is tested against the
// current records only (added first, in file order, numbered from 0): a duplicate is one
// with the key of a current record, and it stands for the first current record with it,
// which is also the first result record with it (a replacement keeps its place and key).
class ContactMerger {
 public:
  ContactMerger(bool replaceIfNewer, std::size_t expected);
  void AddCurrent(const ContactRecord& record, long place);
  enum class Action { kAdd, kReplace, kNone };
  struct Step {
    Action action;
    long place;  // for kReplace: the result record the source record takes the place of
  };
  // `resultAt(place)` gives the result's record there as it now stands.
  template <class ResultAt>
  Step Take(const ContactRecord& source, ResultAt&& resultAt) {
    const long first = FirstWithKey(source);
    if (first < 0) return {Action::kAdd, -1};
    if (replaceIfNewer_ && IsNewer(source, resultAt(first))) return {Action::kReplace, first};
    return {Action::kNone, first};
  }

 private:
  long FirstWithKey(const ContactRecord& record) const;
  bool replaceIfNewer_;
  KeyIndex index_;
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
