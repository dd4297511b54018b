#include "browser/text_search.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "browser/edit_stored_record.h"
#include "browser/error_trap.h"
#include "browser/record_view.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/random_file.h"
#include "records/globals.h"
#include "records/number_format.h"
#include "screen/bars.h"
#include "screen/box.h"
#include "screen/edit_field.h"
#include "screen/pointer_select.h"
#include "screen/prompts.h"

namespace {

constexpr int kBarMode = 4;
constexpr int kSearchTextWidth = 20;
constexpr double kFrameSeconds = 1.0 / 30;

// Where each searched field lies in the record, in the order they are searched.
struct Span {
  std::size_t offset, width;
};
#define SEARCHED(field) Span{offsetof(ContactRecord, field), sizeof(ContactRecord::field)}
constexpr std::array<Span, 13> kSearched = {
    SEARCHED(lastName), SEARCHED(firstName), SEARCHED(organization), SEARCHED(email),
    SEARCHED(address1), SEARCHED(address2),  SEARCHED(city),         SEARCHED(state),
    SEARCHED(country),  SEARCHED(notes1),    SEARCHED(notes2),       SEARCHED(phone),
    SEARCHED(fax)};
#undef SEARCHED

constexpr std::size_t SearchedLength() {
  std::size_t n = kSearched.size() - 1;  // the blanks between them
  for (const Span& f : kSearched) n += f.width;
  return n;
}

std::array<unsigned char, 256> UpperTable() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = UpperCaseChar(static_cast<unsigned char>(c));
  return t;
}

// The searched text built into a buffer that is used again for every record.
class SearchedBuffer {
 public:
  std::string_view Of(const ContactRecord& record) {
    static const std::array<unsigned char, 256> upper = UpperTable();
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    char* out = text_.data();
    for (const Span& f : kSearched) {
      if (out != text_.data()) *out++ = ' ';
      for (std::size_t i = 0; i < f.width; ++i) *out++ = static_cast<char>(upper[bytes[f.offset + i]]);
    }
    return {text_.data(), static_cast<std::size_t>(out - text_.data())};
  }

 private:
  std::array<char, SearchedLength()> text_;
};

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
      EditStoredRecord(i);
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
  // program waits while a match is on the screen.
  std::vector<ContactRecord> records;
  Trapped([&] {
    const FileNumber file = OpenRandom(fileName, kContactLength);
    records.resize(static_cast<std::size_t>(RecordCount(file)));
    if (!records.empty()) ReadRecords(file, 1, static_cast<long>(records.size()), records.data());
    CloseAllFiles();
  });

  const long n = static_cast<long>(records.size());
  const std::string ofCount = " of " + PrintedNumber(static_cast<double>(n));
  const std::string lineStart = "Searching For -> " + SearchText + " : Looking at record: ";
  Clock& clock = TheClock();
  double drawnAt = 0;
  SearchedBuffer searched;
  for (long i = 1; i <= n; ++i) {
    const ContactRecord& record = records[static_cast<std::size_t>(i - 1)];
    if (const auto key = PollKey(); key && *key == keys::Esc) return false;

    const bool match = TextFound(searched.Of(record), SearchText);
    // The count moves at the terminal's frame rate; a match and the end show it exact.
    if (i == 1 || i == n || match || clock.Steady() - drawnAt >= kFrameSeconds) {
      SetColour(c.infoFg, c.infoBg);
      PrintAt(23, 2, lineStart + PrintedNumber(static_cast<double>(i)) + ofCount);
      drawnAt = clock.Steady();
    }
    if (!match) continue;
    switch (ShowMatch(fileName, record, i, ofCount)) {
      case MatchAnswer::kStop: return false;
      case MatchAnswer::kEdited: return true;
      case MatchAnswer::kNext: break;
    }
  }
  return false;
}

}  // namespace

std::string SearchedText(const ContactRecord& record) {
  SearchedBuffer buffer;
  return std::string(buffer.Of(record));
}

bool TextFound(std::string_view searched, std::string_view text) {
  if (text.empty()) return true;  // the first blank ends a word, and the empty word is it
  if (text.find(' ') != std::string_view::npos) return false;
  const std::size_t size = searched.size(), length = text.size();
  auto at = [&](std::size_t p) {
    return p + length <= size && std::memcmp(searched.data() + p, text.data(), length) == 0;
  };
  for (std::size_t p = 0; p < size;) {
    if (searched[p] == ' ') {
      ++p;
      continue;
    }
    if (at(p) || at(p + 1)) return true;  // a blank at p + 1 cannot match: text has none
    while (p < size && searched[p] != ' ') ++p;
  }
  return false;
}

void TextSearch(const std::string& fileName) {
  Ask();
  while (SearchPass(fileName)) {
  }
}
