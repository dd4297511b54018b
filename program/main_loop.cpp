/*
 * Runs the main screen as a loop: draw, wait for a choice, act. MainLoopState carries the page
 * range, the bar set, the contact count and how much to redraw; the key helpers change it and
 * leave the list to DrawMainScreen on the next turn. Each branch that loops again sets s.redraw,
 * because nothing resets it after a draw. The function-key and Ins activities end in FirstPage, so
 * the screen and the count are renewed after them.
 */
#include "program/main_loop.h"

#include <string>

#include "browser/jump_to_letter.h"
#include "browser/keyword_search.h"
#include "browser/list_page.h"
#include "browser/record_view.h"
#include "browser/text_search.h"
#include "contact_file/sort.h"
#include "disk/disk_utilities.h"
#include "entry/new_entry.h"
#include "keywords/keyword_panel.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "reports/print_utility.h"
#include "screen/bars.h"
#include "screen/box.h"
#include "screen/paging.h"
#include "screen/pointer_select.h"
#include "screen/prompts.h"
#include "session/data_path.h"
#include "session/error_trap.h"
#include "settings/setup.h"
#include "viewer/help_screen.h"

namespace {

// kFull draws the keyword panel, bars, box and list and counts the contacts again; kPage draws the
// box and the list; kList draws the list alone.
enum class Redraw { kFull, kPage, kList };

struct MainLoopState {
  long firstShown = 1;
  long lastShown = 20;
  int barToggle = 1;
  // PageDown and LastPage rely on this number, so a change in the file reaches them only through a
  // kFull redraw.
  long count = 0;  // contacts in CONTACT.DAT at the last full redraw
  Redraw redraw = Redraw::kFull;
};

long ContactCount() {
  const FileNumber file = OpenRandom(ContactFileName(), kContactLength);
  const long count = RecordCount(file);
  CloseFile(file);
  return count;
}

void DrawMainBox() {
  DrawBox(2, 1, 23, 60, 0, 2, ColourScheme.mainScreenFg, ColourScheme.mainScreenBg, 0);
}

void DrawMainScreen(MainLoopState& s, Redraw kind) {
  if (kind == Redraw::kFull) {
    std::string panel = "firstscreen";
    int mode = keyword_mode::kPanel;
    KeywordBrowser(panel, mode);
    DrawBars(1, ColourScheme.mainBarFg, ColourScheme.mainBarBg);
    // Kept in step with the bar set just drawn, so that the next Tab switches to 100.
    s.barToggle = 1;
    DrawMainBox();
    s.count = ContactCount();
  } else if (kind == Redraw::kPage) {
    DrawMainBox();
  }
  ShowListPage(ContactFileName(), 3, 5, s.firstShown, s.lastShown);
}

void FirstPage(MainLoopState& s) {
  s.firstShown = 1;
  s.lastShown = 20;
  s.redraw = Redraw::kFull;
}

void PageDown(MainLoopState& s) {
  PageForward(s.firstShown, s.lastShown, 20, 20, s.count);
  s.redraw = Redraw::kPage;
}

void PageUp(MainLoopState& s) {
  PageBack(s.firstShown, s.lastShown, 20, 20);
  s.redraw = Redraw::kPage;
}

void LastPage(MainLoopState& s) {
  s.lastShown = s.count;
  // Twenty rows ending at the last contact: a count of 45 gives 26 to 45. With 7 contacts the
  // start would be -12, so it is raised to 1.
  s.firstShown = s.count - 19;
  if (s.firstShown < 1) s.firstShown = 1;
  s.redraw = Redraw::kPage;
}

void ToggleBars(MainLoopState& s) {
  s.barToggle = s.barToggle == 1 ? 100 : 1;
  DrawBars(s.barToggle, ColourScheme.mainBarFg, ColourScheme.mainBarBg);
  SetColour(ColourScheme.mainScreenFg, ColourScheme.mainScreenBg);
  // A full redraw would put bar set 1 back and undo the toggle, so only the list is asked for.
  s.redraw = Redraw::kList;
}

// "Really Quit (Y/n)": true unless the answer is N.
bool ReallyQuit() {
  DrawBox(12, 30, 14, 50, 0, 2, ColourScheme.warningFg, ColourScheme.warningBg, 1);
  PrintAt(13, 32, "Really Quit (Y/n)");
  return AskNoYes();
}

void JumpToLetter(MainLoopState& s) {
  const long found = AskJumpLetter(ContactFileName(), false);
  if (found != 0) {
    s.firstShown = found;
    s.lastShown = found + 19;
    s.redraw = Redraw::kPage;
    return;
  }
  s.redraw = Redraw::kFull;
}

// The keyword system, starting from an empty keyword; a keyword picked (not blank) is
// searched for among the contacts.
void PickKeywordToSearch() {
  std::string keyword;
  int mode = keyword_mode::kSystem;
  KeywordBrowser(keyword, mode);
  if (keyword.find_first_not_of(' ') != std::string::npos) KeywordSearch(keyword);
}

}  // namespace

void MainLoop() {
  MainLoopState s;
  for (;;) {
    // A conflict may have left its notice over the list: a retry draws everything.
    Redraw kind = s.redraw;
    Trapped([&] {
      const Redraw now = kind;
      kind = Redraw::kFull;
      DrawMainScreen(s, now);
    });
    const ActionCode code =
        PointerSelect(3, 3, 22, ColourScheme.mainPointer, ColourScheme.mainScreenBg);
    // Codes 3 to 22 are screen rows, row 3 showing s.firstShown: with 21 there, row 7 means
    // contact 25. They are tested before the switch, so an action code in this range would never
    // reach its case.
    if (code >= 3 && code <= 22) {
      const long chosen = code - 3 + s.firstShown;
      Trapped([&] {
        // Copied inside the trap, so that a retry starts from the chosen number even if ShowRecord
        // changed its argument.
        long recordNumber = chosen;
        ShowRecord(recordNumber);
      });
      s.redraw = Redraw::kFull;
      continue;
    }
    switch (code) {
      case action::kPgDn: PageDown(s); break;
      case action::kPgUp: PageUp(s); break;
      case action::kEnd: LastPage(s); break;
      case action::kHome:
        // Unlike FirstPage, Home asks only for kPage: the keyword panel, the current bar set and
        // the count stay as they are.
        s.firstShown = 1;
        s.lastShown = 20;
        s.redraw = Redraw::kPage;
        break;
      case action::kEsc:
        if (ReallyQuit()) {
          CloseAllFiles();
          return;
        }
        FirstPage(s);
        break;
      case action::kTab: ToggleBars(s); break;
      case action::kSpace: JumpToLetter(s); break;
      case action::kF5:
        Trapped([] { SortContacts(); });
        FirstPage(s);
        break;
      case action::kF4:
        PrintUtility(ContactFileName(), "");
        FirstPage(s);
        break;
      case action::kF7:
        RunDiskUtilities();
        FirstPage(s);
        break;
      case action::kF9:
        ChangeDataPath();
        FirstPage(s);
        break;
      case action::kF1:
        ShowHelp();
        FirstPage(s);
        break;
      case action::kRight:
      case action::kF8:
        PickKeywordToSearch();
        FirstPage(s);
        break;
      case action::kF10:
        RunSetup();
        FirstPage(s);
        break;
      case action::kIns:
        NewEntry();
        FirstPage(s);
        break;
      case action::kF6:
        TextSearch(ContactFileName());
        FirstPage(s);
        break;
      // Del, F2 and F3 do nothing here, and come back to the first page.
      default: FirstPage(s); break;
    }
  }
}
