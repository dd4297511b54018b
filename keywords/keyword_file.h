// KEYWORD.DAT, the list of keywords contacts are filed under: kept in order, counted,
// read, and looked up by initial or by the bytes read earlier.
#pragma once

#include <string>

#include "platform/files.h"
#include "records/contact_record.h"

// Puts KEYWORD.DAT in ascending order of the upper-cased keywords; equal keywords keep
// their order. Only the records that move are written.
void SortKeywordFile();
// The same for KEYWORD.DAT already open as `file`, for a caller that changes and sorts
// it in one go.
void SortOpenKeywordFile(FileNumber file);

// The number of the first keyword of the file `fileName` that starts with `letter`
// (compared in upper case), or 0. `letter` is upper-cased in place, for the caller to
// show.
long FindKeywordByLetter(const std::string& fileName, std::string& letter);

// How many keywords KEYWORD.DAT holds now.
long KeywordCount();
// Keyword k of KEYWORD.DAT (all zero bytes past the end).
KeywordRecord ReadKeyword(long k);
// Keyword k as read earlier, found again in the open keyword file: k when it still holds
// the same bytes, else the first record that does (another copy of the program may have
// added, removed or sorted meanwhile), 0 when none does.
long FindKeywordAsRead(FileNumber file, long k, const KeywordRecord& asRead);
