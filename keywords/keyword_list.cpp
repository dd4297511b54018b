/*
 * Draws a page of keywords, moves it, and runs the pointer loop that picks one. A page is just a
 * pair of record numbers: each draw reads the file again, so a change to the file shows at the
 * next draw. PickKeyword ties drawing, pointer and paging together and turns the chosen row into a
 * record number.
 */
#include "keywords/keyword_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "keywords/keyword_file.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "screen/box.h"
#include "screen/paging.h"
#include "screen/prompts.h"
#include "session/data_path.h"
#include "session/error_trap.h"

void NextKeywordPage(KeywordPage& page, long count) {
  // With 40 keywords, page 1-18 moves to 18-35, keyword 18 showing on both.
  PageForward(page.first, page.last, 17, 18, count);
}

void PreviousKeywordPage(KeywordPage& page) { PageBack(page.first, page.last, 17, 18); }

void ShowKeywordPage(int startRow, int column, long first, long last) {
  long count = 0;
  // A last below first gives an empty page instead of a negative size turned into a huge one.
  std::vector<KeywordRecord> page(static_cast<std::size_t>(std::max(0L, last - first + 1)));
  Trapped([&] {
    const FileNumber file = OpenRandom(KeywordFileName(), kKeywordLength);
    count = RecordCount(file);
    // Numbers outside the file stay zero bytes, which show as blanks.
    std::fill(page.begin(), page.end(), KeywordRecord{});
    const long from = std::max(first, 1L);
    const long to = std::min(last, count);
    // For page 18-35 of 20 keywords this reads records 18 to 20 into the first three entries and
    // leaves the other fifteen blank.
    if (from <= to) ReadRecords(file, from, to - from + 1, &page[static_cast<std::size_t>(from - first)]);
    CloseFile(file);
  });
  for (std::size_t i = 0; i < page.size() && startRow + static_cast<int>(i) <= kScreenRows; ++i)
    PrintAt(startRow + static_cast<int>(i), column, page[i].text.Text());
  if (count >= 18 && last < count) PrintAt(22, 63, " (MORE...)       ");
  if (last == count) PrintAt(22, 63, std::string(17, ' '));
}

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
    KeywordPage page;
    DrawKeywordList(list, page);
    PrintAt(1, 1, std::string(kScreenCols, ' '));
    PrintAt(24, 1, std::string(kScreenCols, ' '));
    for (ActionCode code = SelectOnKeywordList(list);; code = SelectOnKeywordList(list)) {
      if (code == action::kPgDn) {
        // Counted afresh at each key, as the file may have changed since the page was drawn.
        NextKeywordPage(page, KeywordCount());
      } else if (code == action::kPgUp) {
        PreviousKeywordPage(page);
      } else if (code == action::kEsc) {
        return 0;
      } else {
        // A keyword row picks it; a row below the last keyword, or any other key, shows
        // the list again from the start.
        const long k = page.first + code - 4;
        // Codes below 100 are screen rows, and row 4 shows page.first: on page 18-35, row 6 gives
        // 18 + 6 - 4 = 20.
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
  // The prefix goes in before the text is cut to the field, so it takes up one of the keyword's 14
  // characters.
  if (WaitForLetter("RP") == 'R') text.insert(text.begin(), PersonalKeywordPrefix);
  return text;
}

void AddNewKeyword() {
  const ColourSchemeItems& c = ColourScheme;
  DrawBox(18, 61, 23, 80, 0, 1, c.infoFg, c.infoBg, 0);
  PrintAt(19, 63, " NEW KEYWORD ?");
  CurrentKeyword.text.Set(AskKeywordText());
  DrawBox(18, 61, 23, 80, 0, 1, c.warningFg, c.warningBg, 0);
  PrintAt(20, 63, " Hold on... ");
  PresentScreen();

  // Added and sorted in one go, so the file on disk is never left unsorted.
  const KeywordRecord added = CurrentKeyword;
  Trapped([&] {
    const FileNumber file = OpenRandom(KeywordFileName(), kKeywordLength);
    // Written one past the last record; the sort then reads the count again and so takes the new
    // keyword in.
    PutRecord(file, RecordCount(file) + 1, added);
    SortOpenKeywordFile(file);
    CloseAllFiles();
  });
}
