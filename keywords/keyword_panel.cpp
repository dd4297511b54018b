#include "keywords/keyword_panel.h"

#include <string>

#include "keywords/keyword_file.h"
#include "keywords/keyword_list.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "screen/bars.h"
#include "screen/box.h"
#include "screen/pointer_select.h"
#include "screen/prompts.h"
#include "session/data_path.h"
#include "session/error_trap.h"

namespace {

void DrawPanel() {
  DrawBox(2, 61, 23, 80, 0, 1, ColourScheme.mainScreenFg, ColourScheme.mainScreenBg, 0);
  PrintAt(3, 65, "\x04 KEYWORDS \x04");
  ShowKeywordPage(4, 64, 1, 18);
}

void DrawSystemBars() { DrawBars(6, ColourScheme.altBarFg, ColourScheme.altBarBg); }

// The keyword system's bars, and the pointer column of the main screen and of the edit
// form cleared so no pointer is left beside a list that is not being used.
void ReEnter() {
  DrawSystemBars();
  DrawBox(3, 3, 22, 4, 0, 0, ColourScheme.mainScreenFg, ColourScheme.mainScreenBg, 0);
}

// Space: the first keyword with the typed initial at the top of the page. False when
// none has it, after saying so.
bool JumpToLetter(KeywordPage& page) {
  const ColourSchemeItems& c = ColourScheme;
  DrawBox(12, 62, 14, 78, 0, 2, c.infoFg, c.infoBg, 1);
  PrintAt(13, 63, "Jump to -> (?)");
  // An extended key is its two codes, which no initial equals.
  const DosKey key = WaitKey();
  std::string letter(1, static_cast<char>(key.code));
  if (key.Extended()) letter += static_cast<char>(key.scan);
  long found = 0;
  Trapped([&] { found = FindKeywordByLetter(KeywordFileName(), letter); });
  if (found != 0) {
    page.first = found;
    page.last = found + 17;
    return true;
  }
  DrawBox(12, 62, 14, 78, 0, 2, c.warningFg, c.warningBg, 1);
  PrintAt(13, 63, " No " + letter + "'s found!");
  Beep();
  TimedPause(2);
  return false;
}

}  // namespace

void KeywordBrowser(std::string& resultText, int& mode) {
  PrintAt(24, 1, std::string(kScreenCols, ' '));
  if (mode == keyword_mode::kPanel && resultText == "firstscreen") {
    DrawPanel();
    return;
  }
  if (mode != keyword_mode::kQuiet) ReEnter();

  const KeywordList list{ColourScheme.keywordsFg, ColourScheme.keywordsBg, " SELECT KEYWORD "};
  for (;;) {
    KeywordPage page;
    DrawKeywordList(list, page);
    ActionCode code = SelectOnKeywordList(list);
    for (bool sameList = true; sameList;) {
      switch (code) {
        case action::kPgDn: NextKeywordPage(page, KeywordCount()); break;
        case action::kPgUp: PreviousKeywordPage(page); break;
        case action::kSpace:
          if (!JumpToLetter(page)) {
            ReEnter();
            sameList = false;
          }
          break;
        case action::kIns:
          AddNewKeyword();
          sameList = false;
          break;
        case action::kF3:
          ReplaceKeyword();
          DrawSystemBars();
          sameList = false;
          break;
        case action::kDel:
          RemoveKeyword();
          DrawSystemBars();
          sameList = false;
          break;
        case action::kEsc: return;
        default: {
          const long k = page.first + code - 4;
          if (code < 100 && k <= KeywordCount()) {
            resultText = ReadKeyword(k).text.Text();
            return;
          }
          ReEnter();
          sameList = false;
          break;
        }
      }
      if (sameList) {
        DrawKeywordList(list, page);
        code = SelectOnKeywordList(list);
      }
    }
  }
}
