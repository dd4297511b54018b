// Public merge files: CONTACT.MER and KEYWORD.MER on a drive the user names, holding the
// public contacts (all of them, or those with one keyword) without their personal
// keywords, and the public keywords those contacts carry.
#pragma once

#include <string>
#include <vector>

#include "records/contact_record.h"

// The records carrying `keyword` in one of their slots, all 14 characters exactly as
// stored.
std::vector<ContactRecord> RecordsWithKeyword(const std::vector<ContactRecord>& records,
                                              const std::string& keyword);
// The public records in order, each personal keyword slot blanked.
std::vector<ContactRecord> PublicMergeContacts(const std::vector<ContactRecord>& records);
// The keywords in order that are not personal and that some of `contacts` carry
// (compared upper-cased and without leading and trailing blanks).
std::vector<KeywordRecord> PublicMergeKeywords(const std::vector<KeywordRecord>& keywords,
                                               const std::vector<ContactRecord>& contacts);

// Writes the records of CONTACT.DAT carrying `keyword` (as KeywordBrowser gives it) to
// tempmerg.$$$ in the data directory.
void ExtractKeywordRecords(const std::string& keyword);
// Builds the merge files from `sourceName` ("tempmerg.$$$" or "contact.dat", in the
// data directory) in temp.$$$ and tempkey.$$$ of the current directory, asks for the
// target drive, copies them there and removes the scratch files.
void WritePublicMergeFiles(const std::string& sourceName);
