#include "browser/text_search.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "browser/record_view.h"
#include "contact_file/stored_record.h"
#include "entry/edit_stored_record.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "records/number_format.h"
#include "screen/bars.h"
#include "screen/box.h"
#include "screen/edit_field.h"
#include "screen/pointer_select.h"
#include "screen/prompts.h"
#include "session/data_path.h"
#include "session/error_trap.h"

namespace {

constexpr int kBarMode = 4;
constexpr int kSearchTextWidth = 20;

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsDataFile(const std::string& fileName) {
  return fileName.size() >= 3 && UpperCase(fileName.substr(fileName.size() - 3)) == "DAT";
}

void BlankSearchLine() {
  DrawBox(23, 1, 23, 80, 0, 0, ColourScheme.infoFg, ColourScheme.infoBg, 0);
}

void ClearToMainScreen() {
  SetColour(ColourScheme.mainScreenFg, ColourScheme.mainScreenBg);
  ClearScreen();
}

void Ask() {
  const ColourSchemeItems& c = ColourScheme;
  ClearToMainScreen();
  DrawBox(7, 15, 13, 63, 0, 2, c.infoFg, c.infoBg, 1);
  PrintAt(8, 17, "This utility will search all the information");
  PrintAt(9, 17, "in all your records to find the group of");
  PrintAt(10, 17, "characters you enter below. You may enter an ");
  PrintAt(11, 17, "entire word, or just the first part of a word.");
  PrintAt(12, 17, "(Finds numbers too.)");
  DrawBox(16, 15, 18, 63, 0, 2, c.infoFg, c.infoBg, 1);
  PrintAt(17, 17, "Find what?: ");
  std::string text = SearchText;
  int exitCode = field_exit::kStop;
  EditField(0, text, 17, 31, kSearchTextWidth, exitCode);  // any way out searches
  SearchText = Trimmed(UpperCase(text));
}

// A pass looks at the file as it was when the pass began, and another copy of the
// program may have inserted, deleted or sorted since: the match shown is edited where
// its bytes are now, and not at all when no record holds them any more.
void EditMatch(const ContactRecord& match, long i) {
  long place = 0;
  Trapped([&] {
    const FileNumber file = OpenRandom(ContactFileName(), kContactLength);
    place = FindRecordAsRead(file, i, match);
    CloseAllFiles();
  });
  if (place != 0) {
    EditStoredRecord(place);
    return;
  }
  EditNotStored();
}

enum class MatchAnswer { kNext, kStop, kEdited };

// Shows one match in the record card layout and waits for the user's key.
MatchAnswer ShowMatch(const std::string& fileName, const ContactRecord& match, long i,
                      const std::string& ofCount) {
  const ColourSchemeItems& c = ColourScheme;
  Beep();
  DrawBox(2, 1, 21, 80, 0, 0, c.mainScreenFg, c.mainScreenBg, 0);
  ShowRecordCard(match);
  const ActionCode code = PointerSelect(1, 1, 1, c.altBarBg, c.altBarBg);
  if (code == action::kEsc) return MatchAnswer::kStop;
  if (code == action::kF3) {
    if (IsDataFile(fileName)) {
      CloseAllFiles();
      EditMatch(match, i);
      // A match does not cover every row of the form: the new pass starts from a clear
      // screen, as the first one did.
      ClearToMainScreen();
      return MatchAnswer::kEdited;
    }
    DrawBox(16, 15, 18, 63, 0, 2, c.infoFg, c.infoBg, 1);
    PrintAt(17, 17, "  Please select from prior screen to edit.");
    TimedPause(3);
    return MatchAnswer::kNext;
  }
  BlankSearchLine();
  PrintAt(23, 5, "Searching For: " + SearchText + " Looking at record: " + PrintedNumber(static_cast<double>(i)) + ofCount);
  return MatchAnswer::kNext;
}

// One pass over the file from its first record; true when an edit asks for another.
bool SearchPass(const std::string& fileName) {
  const ColourSchemeItems& c = ColourScheme;
  DrawBars(kBarMode, c.altBarFg, c.altBarBg);
  BlankSearchLine();

  // The whole file is read at once and closed again, so that no other copy of the
  // program waits while a match is on the screen. Its memory is taken in large pages,
  // so that giving it back when Esc ends the search takes no noticeable time.
  std::vector<ContactRecord, LargeAllocator<ContactRecord>> records;
  Trapped([&] {
    const FileNumber file = OpenRandom(fileName, kContactLength);
    records.resize(static_cast<std::size_t>(RecordCount(file)));
    if (!records.empty()) ReadRecords(file, 1, static_cast<long>(records.size()), records.data());
    CloseAllFiles();
  });

  const long n = static_cast<long>(records.size());
  const std::string ofCount = " of " + PrintedNumber(static_cast<double>(n));
  const std::string lineStart = "Searching For -> " + SearchText + " : Looking at record: ";
  long shown = 0;  // the record looked at last
  LongWork work([&] {
    if (shown == 0) return;
    SetColour(c.infoFg, c.infoBg);
    PrintAt(23, 2, lineStart + PrintedNumber(static_cast<double>(shown)) + ofCount);
  });
  SearchedBuffer searched;
  for (long i = 1; i <= n; ++i) {
    const ContactRecord& record = records[static_cast<std::size_t>(i - 1)];
    if (work.TakeKey() == keys::Esc) return false;
    shown = i;
    if (!TextFound(searched.Of(record), SearchText)) continue;
    work.ShowProgress();  // a match shows the count exact
    switch (ShowMatch(fileName, record, i, ofCount)) {
      case MatchAnswer::kStop: return false;
      case MatchAnswer::kEdited: return true;
      case MatchAnswer::kNext: break;
    }
  }
  return false;
}

}  // namespace

void TextSearch(const std::string& fileName) {
  Ask();
  while (SearchPass(fileName)) {
  }
}
