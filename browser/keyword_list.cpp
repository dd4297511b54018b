/*
 * Reads single keywords and their count, and runs the paged list a keyword is picked from.
 * PickKeyword draws the list, waits on the pointer and turns the chosen row into a record number,
 * moving a KeywordPage as the user pages. Between keys the file is closed, so counts are read anew
 * and FindKeywordAsRead can locate a record that has moved.
 */
#include "browser/keyword_list.h"

#include <string>

#include "browser/data_path.h"
#include "browser/error_trap.h"
#include "browser/keyword_file.h"
#include "platform/console.h"
#include "platform/random_file.h"
#include "records/globals.h"
#include "screen/box.h"
#include "screen/paging.h"
#include "screen/prompts.h"

long KeywordCount() {
  long count = 0;
  Trapped([&] {
    const FileNumber file = OpenRandom(KeywordFileName(), kKeywordLength);
    count = RecordCount(file);
    CloseFile(file);
  });
  return count;
}

KeywordRecord ReadKeyword(long k) {
  KeywordRecord keyword{};
  Trapped([&] {
    const FileNumber file = OpenRandom(KeywordFileName(), kKeywordLength);
    GetRecord(file, k, keyword);
    CloseFile(file);
  });
  return keyword;
}

long FindKeywordAsRead(FileNumber file, long k, const KeywordRecord& asRead) {
  const long count = RecordCount(file);
  // The raw bytes are compared, so a difference in case alone makes another keyword.
  const auto same = [&](const KeywordRecord& r) { return r.text.bytes == asRead.text.bytes; };
  KeywordRecord record{};
  // The old number is tried first, so that among identical keywords the one originally read is
  // preferred to an earlier twin.
  if (k >= 1 && k <= count) {
    GetRecord(file, k, record);
    if (same(record)) return k;
  }
  for (long n = 1; n <= count; ++n) {
    GetRecord(file, n, record);
    if (same(record)) return n;
  }
  return 0;
}

void NextKeywordPage(KeywordPage& page, long count) {
  // Pages hold 18 and move by 17: after 1 to 18 comes 18 to 35, with keyword 18 on both.
  PageForward(page.first, page.last, 17, 18, count);
}

void PreviousKeywordPage(KeywordPage& page) { PageBack(page.first, page.last, 17, 18); }

void DrawKeywordList(const KeywordList& list, const KeywordPage& page) {
  DrawBox(2, 61, 23, 80, 0, 2, list.fg, list.bg, 1);
  PrintAt(3, 63, list.title);
  ShowKeywordPage(4, 65, page.first, page.last);
}

ActionCode SelectOnKeywordList(const KeywordList& list) {
  return PointerSelect(4, 63, 21, ColourScheme.keywordsPointer, list.bg);
}

long PickKeyword(const char* title) {
  const KeywordList list{ColourScheme.infoFg, ColourScheme.infoBg, title};
  for (;;) {
    // Made anew on each round of the outer loop, which is what takes the list back to keywords 1
    // to 18.
    KeywordPage page;
    DrawKeywordList(list, page);
    PrintAt(1, 1, std::string(kScreenCols, ' '));
    PrintAt(24, 1, std::string(kScreenCols, ' '));
    for (ActionCode code = SelectOnKeywordList(list);; code = SelectOnKeywordList(list)) {
      if (code == action::kPgDn) {
        // The count is read from the file at each PgDn, so keywords added meanwhile by another
        // copy can be reached.
        NextKeywordPage(page, KeywordCount());
      } else if (code == action::kPgUp) {
        PreviousKeywordPage(page);
      } else if (code == action::kEsc) {
        return 0;
      } else {
        // A keyword row picks it; a row below the last keyword, or any other key, shows
        // the list again from the start.
        const long k = page.first + code - 4;
        // Row 4 holds the page's first keyword: on page 18 to 35, row 6 gives 18 + 6 - 4 = 20.
        // Codes of 100 and up are not rows, and the count check refuses blank rows.
        if (code < 100 && k <= KeywordCount()) return k;
        break;
      }
      DrawKeywordList(list, page);
    }
  }
}

std::string AskKeywordText() {
  Locate(20, 63);
  std::string text = InputLine();
  PrintAt(21, 63, " pe(R)sonal");
  PrintAt(22, 63, "   (P)ublic?");
  // The prefix becomes part of the stored text; a public keyword stays exactly as typed.
  if (WaitForLetter("RP") == 'R') text.insert(text.begin(), PersonalKeywordPrefix);
  return text;
}
