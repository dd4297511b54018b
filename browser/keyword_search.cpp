#include "browser/keyword_search.h"

#include <algorithm>
#include <vector>

#include "browser/jump_to_letter.h"
#include "browser/list_page.h"
#include "browser/record_view.h"
#include "browser/text_search.h"
#include "contact_file/record_blocks.h"
#include "contact_file/stored_record.h"
#include "entry/record_edit_form.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "records/number_format.h"
#include "reports/print_utility.h"
#include "screen/bars.h"
#include "screen/box.h"
#include "screen/paging.h"
#include "screen/pointer_select.h"
#include "screen/prompts.h"
#include "session/data_path.h"
#include "session/error_trap.h"

namespace {

constexpr int kListBars = 41;
constexpr int kViewBars = 31;

enum class Frame { kFull, kSingle, kDouble };

struct SearchState {
  std::string keyword;  // as it was picked, shown as it is
  Field<14> slotText;   // as a keyword slot holds it
  std::string countLine;
  long count = 0;  // records in the result file
  long first = 1, last = 20;
};

bool Carries(const ContactRecord& r, const Field<14>& keyword) {
  return r.keyword1.bytes == keyword.bytes || r.keyword2.bytes == keyword.bytes ||
         r.keyword3.bytes == keyword.bytes;
}

void RemoveResultFile() {
  Trapped([] {
    if (FileExists(ResultFileName())) DeleteFile(ResultFileName());
  });
}

void InfoBox(const std::string& text) {
  DrawBox(11, 12, 13, 58, 0, 2, ColourScheme.infoFg, ColourScheme.infoBg, 1);
  PrintAt(12, 14, text);
}

void BlankStatusLine() {
  DrawBox(24, 1, 24, 80, 0, 0, ColourScheme.mainScreenFg, ColourScheme.mainScreenBg, 0);
}

// Copies the contacts that carry the keyword to the result file; false, after saying
// so, when there are none.
bool Build(SearchState& s) {
  std::vector<ContactRecord> found;
  Trapped([&] {
    found.clear();
    const FileNumber contacts = OpenRandom(ContactFileName(), kContactLength);
    VisitRecords(contacts, [&](const ContactRecord& record, long) {
      if (Carries(record, s.slotText)) found.push_back(record);
      return false;
    });
    if (!found.empty()) {
      const FileNumber result = CreateRandom(ResultFileName(), kContactLength);
      ReplaceAllRecords(result, found.data(), static_cast<long>(found.size()));
    }
    CloseAllFiles();
  });
  if (found.empty()) {
    DrawBox(11, 12, 13, 68, 0, 2, ColourScheme.warningFg, ColourScheme.warningBg, 1);
    PrintAt(12, 14, "There are no records with keyword -> " + s.keyword);
    TimedPause(2);
    RemoveResultFile();
    return false;
  }
  s.countLine = PrintedNumber(static_cast<double>(found.size())) + " ENTRIES CONTAIN THE KEYWORD -> " + s.keyword;
  SetColour(ColourScheme.altBarFg, ColourScheme.altBarBg);
  PrintAt(24, 6, s.countLine);
  s.count = static_cast<long>(found.size());
  s.first = 1;
  s.last = 20;
  return true;
}

void DrawList(const SearchState& s, Frame frame) {
  const ColourSchemeItems& c = ColourScheme;
  if (frame == Frame::kFull) DrawBars(kListBars, c.altBarFg, c.altBarBg);
  DrawBox(2, 1, 23, 80, 0, frame == Frame::kDouble ? 2 : 1, c.mainScreenFg, c.mainScreenBg, 0);
  if (frame == Frame::kFull) {
    SetColour(c.altBarFg, c.altBarBg);
    PrintAt(24, 6, s.countLine);
    SetColour(c.mainScreenFg, c.mainScreenBg);
  }
  Trapped([&] { ShowListPage(ResultFileName(), 3, 5, s.first, s.last); });
}

void NotChanged() {
  DrawBox(12, 20, 14, 60, 0, 1, ColourScheme.infoFg, ColourScheme.infoBg, 0);
  PrintAt(13, 22, "Record Has Not Been Changed...");
  TimedPause(2);
}

// The edit of the contact shown from the list, stored as it is (no new stamp, no
// re-sort) over the record of CONTACT.DAT that still holds exactly the bytes the list
// was made from; equal names are not enough to tell two contacts apart. Failing that,
// over the one that differs from them only where keywords were replaced or removed
// meanwhile (the form's keyword dialog opens the keyword system), those changes kept.
// True when it was stored and the list is to be made again.
bool EditFound() {
  const ContactRecord asRead = CurrentContact;
  RecordEditForm();
  if (EditAbandoned(CurrentContact)) {
    NotChanged();
    return false;
  }
  bool stored = false;
  Trapped([&] {
    const FileNumber file = OpenRandom(ContactFileName(), kContactLength);
    stored = PutEditedRecord(file, FindRecordAsRead(file, 0, asRead), asRead, CurrentContact);
    CloseAllFiles();
  });
  if (!stored) {
    NotChanged();
    return false;
  }
  RemoveResultFile();
  BlankStatusLine();
  InfoBox("Hang on... building revised list. ");
  PresentScreen();  // no key wait shows it while a large file is read
  return true;
}

// The full record of entry e, paged through the result file. True when an edit was
// stored and the list is to be made again. Another copy of the program started in the
// same directory shares the result file and deletes it when it leaves its own list;
// with no entry left there is nothing to show.
bool ResultRecordView(SearchState& s, long e) {
  const ColourSchemeItems& c = ColourScheme;
  for (;;) {
    DrawBars(kViewBars, c.altBarFg, c.altBarBg);
    Trapped([&] {
      const FileNumber file = OpenRandom(ResultFileName(), kContactLength);
      s.count = RecordCount(file);
      if (e > s.count) e = s.first;
      if (s.count > 0) GetRecord(file, e, CurrentContact);
      CloseAllFiles();
    });
    if (s.count == 0) return false;
    DrawBox(2, 1, 23, 80, 0, 1, c.mainScreenFg, c.mainScreenBg, 0);
    ShowRecordCard();

    switch (PointerSelect(1, 1, 1, c.altBarBg, c.altBarBg)) {
      case action::kEsc: return false;
      case action::kPgDn: ++e; break;
      case action::kPgUp: e = e == 1 ? s.count : e - 1; break;
      case action::kF3: return EditFound();
      default: break;
    }
  }
}

// "Jump to letter": the frame comes back double-lined when the letter is found.
Frame Jump(SearchState& s) {
  const long found = AskJumpLetter(ResultFileName(), true);
  if (found == 0) return Frame::kFull;
  s.first = found;
  s.last = found + 19;
  return Frame::kDouble;
}

enum class ListEnd { kLeave, kRebuild };

ListEnd ResultList(SearchState& s) {
  const ColourSchemeItems& c = ColourScheme;
  Frame frame = Frame::kFull;
  for (;;) {
    DrawList(s, frame);
    const ActionCode code = PointerSelect(3, 3, 22, c.mainPointer, c.mainScreenBg);
    frame = Frame::kFull;
    if (code < 100) {
      if (ResultRecordView(s, code + s.first - 3)) return ListEnd::kRebuild;
      continue;
    }
    switch (code) {
      case action::kPgDn:
        PageForward(s.first, s.last, 20, 20, s.count);
        frame = Frame::kSingle;
        break;
      case action::kPgUp:
        PageBack(s.first, s.last, 20, 20);
        frame = Frame::kSingle;
        break;
      case action::kEnd:
        s.last = s.count;
        s.first = std::max(1L, s.count - 19);
        frame = Frame::kSingle;
        break;
      case action::kHome:
        s.first = 1;
        s.last = 20;
        frame = Frame::kSingle;
        break;
      case action::kSpace: frame = Jump(s); break;
      case action::kF6: TextSearch(ResultFileName()); break;
      case action::kF4:
        PrintUtility(ResultFileName(), s.keyword);
        return ListEnd::kRebuild;
      case action::kEsc:
        CloseAllFiles();
        RemoveResultFile();
        return ListEnd::kLeave;
      default: break;
    }
  }
}

}  // namespace

namespace {

// Chosen at the start of each search, so that two copies sharing a scratch directory
// never list each other's contacts.
std::string resultFileName, chosenFor;

}  // namespace

std::string ResultFileName() {
  return !resultFileName.empty() && chosenFor == ScratchPath ? resultFileName : ScratchPath + "tempcont.$$$";
}

void KeywordSearch(const std::string& keyword) {
  const ColourSchemeItems& c = ColourScheme;
  DrawBars(kListBars, c.altBarFg, c.altBarBg);
  BlankStatusLine();
  InfoBox("Hang on... searching for " + keyword);
  TimedPause(1);

  Trapped([] {
    resultFileName = ScratchNameOfThisCopy(ScratchPath + "tempcont.$$$");
    chosenFor = ScratchPath;
  });
  SearchState s;
  s.keyword = keyword;
  s.slotText.Set(keyword);
  while (Build(s) && ResultList(s) == ListEnd::kRebuild) {
  }
}
