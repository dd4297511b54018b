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

// Whether a keyword text's first non-blank character is "~".
bool IsPersonalKeyword(std::string_view text);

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
