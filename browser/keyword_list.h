// What the keyword screens share: a page of 18 keywords moved by 17, so that pages
// overlap by one, the pointer beside it, and the question for a keyword's text.
#pragma once

#include <string>

#include "platform/random_file.h"
#include "records/contact_record.h"
#include "screen/pointer_select.h"

struct KeywordPage {
  long first = 1;
  long last = 18;
};

// How many keywords KEYWORD.DAT holds now.
long KeywordCount();
// Keyword k of KEYWORD.DAT (all zero bytes past the end).
KeywordRecord ReadKeyword(long k);
// Keyword k as read earlier, found again in the open keyword file: k when it still holds
// the same bytes, else the first record that does (another copy of the program may have
// added, removed or sorted meanwhile), 0 when none does.
long FindKeywordAsRead(FileNumber file, long k, const KeywordRecord& asRead);

// PgDn: 17 on, back to the page ending at the last keyword with a beep past the end.
void NextKeywordPage(KeywordPage& page, long count);
// PgUp: 17 back, the first page with a beep before the start.
void PreviousKeywordPage(KeywordPage& page);

// A keyword column over rows 2-23, columns 61-80, in one pair of box colours.
struct KeywordList {
  int fg;
  int bg;
  const char* title;  // at row 3, column 63
};
// The double-framed box, its title and the page, keywords from column 65.
void DrawKeywordList(const KeywordList& list, const KeywordPage& page);
// The pointer on rows 4-21 in column 63, in the Keywords Pointer colour on the box.
ActionCode SelectOnKeywordList(const KeywordList& list);

// The list replace and remove pick from (Information Box colours, rows 1 and 24
// blanked): the number of the keyword picked, or 0 when left with Esc or Left.
long PickKeyword(const char* title);

// Reads a line at row 20, column 63, then asks " pe(R)sonal" / "   (P)ublic?" on rows
// 21 and 22 until R or P; a personal keyword gets "~" in front. Not cut to width.
std::string AskKeywordText();
