// What the keyword screens share: a page of 18 keywords moved by 17, so that pages
// overlap by one, the pointer beside it, the question for a keyword's text, and adding
// a new keyword.
#pragma once

#include <string>

#include "platform/files.h"
#include "records/contact_record.h"
#include "screen/pointer_select.h"

struct KeywordPage {
  long first = 1;
  long last = 18;
};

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
// Prints keywords first..last one a row from startRow, column (a number past the end
// shows as a blank entry), and keeps the " (MORE...)" marker at row 22, column 63: shown
// while more keywords follow a full page, blanked on the page that ends at the last one.
void ShowKeywordPage(int startRow, int column, long first, long last);

// Asks for a new keyword in a box at the right of the screen, personal or public, adds
// it to KEYWORD.DAT and sorts the file.
void AddNewKeyword();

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

// Asks for a new keyword in a box at the right of the screen, personal or public, adds
// it to KEYWORD.DAT and sorts the file.
void AddNewKeyword();
