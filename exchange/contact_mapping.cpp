#include "exchange/contact_mapping.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <utility>
#include <vector>

#include "exchange/field_codes.h"
#include "exchange/pc_text.h"
#include "exchange/phone_extension.h"
#include "exchange/vcard_writer.h"
#include "platform/terminal.h"
#include "records/number_format.h"
#include "records/stamp.h"

// Offset and width come from the record's own declaration, so a field that moves or grows there
// needs no change in the table.
#define FIELD(member) offsetof(ContactRecord, member), sizeof(ContactRecord::member)
// The last number is the component: the position inside a structured or list property. For TEL it
// is only this program's own numbering, 0 for the voice number, 1 for its extension and 2 for the
// fax. ADR has no entry for component 0, the post office box, which ReadAddress folds into the two
// address lines.
const std::array<ContactFieldMapping, 21> kContactFields = {{
    {"Category", FIELD(category), "KIND", 0},  // with CLASS
    {"Last Name", FIELD(lastName), "N", 0},
    {"First Name", FIELD(firstName), "N", 1},
    {"Organization", FIELD(organization), "ORG", 0},
    {"Phone", FIELD(phone), "TEL", 0},
    {"Extension", FIELD(extension), "TEL", 1},  // ;ext= of the tel: URI
    {"Fax", FIELD(fax), "TEL", 2},              // TYPE=fax
    {"E-Mail", FIELD(email), "EMAIL", 0},
    {"URL", FIELD(url), "URL", 0},
    {"Address Line 1", FIELD(address1), "ADR", 2},  // the street
    {"Address Line 2", FIELD(address2), "ADR", 1},  // the extended address
    {"City", FIELD(city), "ADR", 3},
    {"State", FIELD(state), "ADR", 4},
    {"Zip Code", FIELD(zip), "ADR", 5},
    {"Country", FIELD(country), "ADR", 6},
    {"Keyword 1", FIELD(keyword1), "CATEGORIES", 0},
    {"Keyword 2", FIELD(keyword2), "CATEGORIES", 1},
    {"Keyword 3", FIELD(keyword3), "CATEGORIES", 2},
    {"Notes Line 1", FIELD(notes1), "NOTE", 0},
    {"Notes Line 2", FIELD(notes2), "NOTE", 1},
    {"Stamp", FIELD(stamp), "REV", 0},
}};
#undef FIELD

namespace {

constexpr int kAddressComponents = 7;
constexpr int kNameComponents = 5;
constexpr const char* kStampProperty = "X-ROLVANE-STAMP";
constexpr const char* kExtensionParameter = "X-EXT";  // as earlier exports wrote an extension
// Public or personal in a 4.0 card, where CLASS is no property.
constexpr const char* kClassProperty = "X-ROLVANE-CLASS";
// The keyword slots CATEGORIES fills, where they are not the first ones.
constexpr const char* kSlotsParameter = "X-ROLVANE-SLOTS";

// A field's bytes without their trailing blanks.
std::string_view Trimmed(const ContactRecord& record, const ContactFieldMapping& field) {
  // The view points into the record itself, so it holds only while the record lives and the field
  // is not rewritten.
  const char* bytes = reinterpret_cast<const char*>(&record) + field.offset;
  std::size_t n = field.width;
  while (n > 0 && bytes[n - 1] == ' ') --n;
  return std::string_view(bytes, n);
}

// True when the text is printable ASCII only and so reads the same in UTF-8.
bool PlainAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) return false;
  return true;
}

std::string FieldUtf8(const ContactRecord& record, const char* property, int component) {
  return FieldUtf8(record, FieldOf(property, component));
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperCaseChar(static_cast<unsigned char>(a[i])) != UpperCaseChar(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Takes blanks off both ends; text of blanks only becomes empty. Tabs and line breaks are not
// blanks here.
std::string Stripped(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Keeps leading blanks, unlike Stripped, for names whose place in the order depends on them.
std::string TrimmedRight(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string Joined(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + " " + b;
}

bool IsBlank(const ContactRecord& record, const ContactFieldMapping& field) { return Trimmed(record, field).empty(); }

// A field's text written straight into a line, escaped as a text value or not.
void AppendField(std::string& out, const ContactRecord& record, const ContactFieldMapping& field, bool escape = true) {
  // The text is a view of either the record or the converted string, so that string must stay
  // alive until the append is done. Plain ASCII needs no conversion and no copy.
  const std::string_view trimmed = Trimmed(record, field);
  const bool ascii = PlainAscii(trimmed);
  const std::string converted = ascii ? std::string() : Cp437ToUtf8(trimmed);
  const std::string_view text = ascii ? trimmed : std::string_view(converted);
  if (escape) AppendEscaped(out, text);
  else out.append(text);
}

// The fields a property carries, by component (none where the table has none).
std::vector<const ContactFieldMapping*> FieldsOf(const char* property, int count) {
  // The pointers lead into the constant table and so stay valid for the whole run; count must
  // exceed the property's highest component.
  std::vector<const ContactFieldMapping*> fields(static_cast<std::size_t>(count), nullptr);
  for (const ContactFieldMapping& f : kContactFields)
    if (std::strcmp(f.property, property) == 0) fields[static_cast<std::size_t>(f.component)] = &f;
  return fields;
}

// A structured property's components from the table, joined by ";".
void AppendComponents(std::string& out, const ContactRecord& record,
                      const std::vector<const ContactFieldMapping*>& fields) {
  // The separator is written even where no field exists, so later components keep their positions:
  // Smith and John with five components give Smith;John;;; in full.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ';';
    if (fields[i]) AppendField(out, record, *fields[i]);
  }
}

// The items or lines of a property, up to the last one not blank, or false when all are.
bool AppendItems(std::string& out, const char* head, const ContactRecord& record,
                 const std::vector<const ContactFieldMapping*>& fields, const char* separator) {
  // Only trailing blanks are left off. A blank item before a filled one is still written, so a
  // lone second keyword b gives ",b" and keeps its place. Unlike AppendComponents, this needs a
  // field behind every pointer.
  std::size_t used = fields.size();
  while (used > 0 && IsBlank(record, *fields[used - 1])) --used;
  if (used == 0) return false;
  const std::size_t start = out.size();
  out += head;
  for (std::size_t i = 0; i < used; ++i) {
    if (i) out += separator;
    AppendField(out, record, *fields[i]);
  }
  EndLine(out, start);
  return true;
}

// Wants exactly the given count of digits. On success at stands behind them; on failure it stays
// on the character that did not fit and value is incomplete, so callers must look at the result
// first.
bool ReadNumber(std::string_view text, std::size_t& at, int digits, int& value) {
  value = 0;
  for (int i = 0; i < digits; ++i, ++at) {
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    value = value * 10 + (text[at] - '0');
  }
  return true;
}

// Ten characters of date, a blank and the seconds of the day: 10:00:00 on December 24, 2026 gives
// "12-24-2026 36000", filled with blanks to the width of the field.
std::string StampOfLocalTime(const std::tm& local) {
  char date[40];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  // The seconds of the day as NumberText prints them, which for a whole number of up to
  // seven digits is a blank and its digits; asked for once a contact, so not printed
  // through the number formatter.
  const int seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  std::string stamp = date + (seconds >= 0 && seconds < 1000000 ? " " + std::to_string(seconds) : NumberText(seconds));
  stamp.resize(sizeof(ContactRecord::stamp), ' ');
  return stamp;
}

// The fields of a moment taken as UTC, worked out from the day count (the proleptic
// Gregorian calendar), as gmtime_r gives them without its lock.
std::tm UtcFields(std::time_t t) {
  std::int64_t days = t / 86400, seconds = t % 86400;
  if (seconds < 0) {
    seconds += 86400;
    --days;
  }
  days += 719468;  // from 0000-03-01
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shifted = (5 * dayOfYear + 2) / 153;  // March is 0
  std::tm fields{};
  fields.tm_mday = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  fields.tm_mon = static_cast<int>(shifted < 10 ? shifted + 2 : shifted - 10);
  fields.tm_year = static_cast<int>(yearOfEra + era * 400 + (fields.tm_mon <= 1) - 1900);
  fields.tm_hour = static_cast<int>(seconds / 3600);
  fields.tm_min = static_cast<int>(seconds / 60 % 60);
  fields.tm_sec = static_cast<int>(seconds % 60);
  return fields;
}

// The moment of a date and time taken as UTC, as timegm gives it (which takes the same
// lock as gmtime_r, several times a call).
std::time_t UtcMoment(int year, int month, int day, std::int64_t seconds) {
  const std::int64_t y = year - (month <= 2);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return static_cast<std::time_t>((era * 146097 + dayOfEra - 719468) * 86400 + seconds);
}

// localtime_r, whose every call takes the C library's one time zone lock (contacts are
// read side by side): the zone's offset is asked for once a quarter of an hour of
// moments in each thread (a zone changes its offset only on such a boundary) and zone
// named by TZ, the fields worked out from it.
std::tm LocalTime(std::time_t t) {
  constexpr std::time_t kQuarter = 900;
  thread_local std::time_t knownQuarter = 0;
  thread_local long knownOffset = 0;
  thread_local bool known = false;
  thread_local std::string knownZone;
  const std::time_t quarter = t >= 0 ? t / kQuarter : (t - kQuarter + 1) / kQuarter;
  const char* zone = std::getenv("TZ");
  if (!known || quarter != knownQuarter || knownZone != (zone ? zone : "")) {
    std::tm local{};
    localtime_r(&t, &local);
    known = true;
    knownZone = zone ? zone : "";
    knownQuarter = quarter;
    knownOffset = local.tm_gmtoff;
    return local;
  }
  std::tm local = UtcFields(t + knownOffset);
  local.tm_gmtoff = knownOffset;
  return local;
}

// The moment a local date and time names. mktime reads the time zone file on every
// call, which a hundred thousand contacts would feel; localtime_r reads it once, so the
// offset is found with it: first the one at the moment taken as UTC, then the one at
// the moment that gives.
std::time_t LocalMoment(int year, int month, int day, int seconds) {
  const std::time_t asUtc = UtcMoment(year, month, day, seconds);
  const std::time_t t = asUtc - LocalTime(asUtc).tm_gmtoff;
  return asUtc - LocalTime(t).tm_gmtoff;
}

}  // namespace

std::string TelNumber(const VCardProperty& p, std::string& extension) {
  std::string value = UnescapeText(p.value);
  const bool telScheme = value.size() >= 4 && EqualIgnoringCase(std::string_view(value).substr(0, 4), "tel:");
  if (!telScheme && !EqualIgnoringCase(p.Parameter("VALUE"), "uri")) {
    PhoneAndExtension split = SplitExtension(value);
    extension = p.Parameter(kExtensionParameter);
    if (extension.empty()) extension = std::move(split.extension);
    return split.number;
  }
  extension.clear();
  if (telScheme) value.erase(0, 4);
  const std::size_t semicolon = value.find(';');
  if (semicolon == std::string::npos) return value;
  std::string_view parameters = std::string_view(value).substr(semicolon);
  for (std::size_t at = 0; at < parameters.size();) {
    std::size_t next = parameters.find(';', at + 1);
    if (next == std::string_view::npos) next = parameters.size();
    std::string_view parameter = parameters.substr(at + 1, next - at - 1);
    if (parameter.size() > 4 && EqualIgnoringCase(parameter.substr(0, 4), "ext=")) extension = parameter.substr(4);
    at = next;
  }
  return value.substr(0, semicolon);
}

namespace {

// A line of a note: where its text lies in the note, and where the next line begins
// (npos after the last).
struct NoteLine {
  std::size_t begin, end, next;
};

// Notes lines: the text's own lines, each too long one wrapped at its last blank.
std::vector<NoteLine> NoteLines(const std::string& text, std::size_t width) {
  std::vector<NoteLine> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t stop = text.find('\n', start);
    std::size_t end = stop == std::string::npos ? text.size() : stop;
    if (end > start && text[end - 1] == '\r') --end;
    std::string line = text.substr(start, end - start);
    std::size_t at = start;  // where `line` begins in the text
    PcTextCounts ignored;
    while (PcText(line, ignored).size() > width) {
      std::size_t cut = 0, chars = 0;
      for (std::size_t i = 0; i < line.size() && chars <= width; ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
        if (line[i] == ' ' && chars > 0) cut = i;
        ++chars;
      }
      if (cut == 0) break;  // one long word: cut at the field's end
      lines.push_back({at, at + cut, at + cut + 1});
      line.erase(0, cut + 1);
      at += cut + 1;
    }
    lines.push_back({at, end, stop == std::string::npos ? std::string::npos : stop + 1});
    if (stop == std::string::npos) break;
    start = stop + 1;
  }
  return lines;
}

class CardReader {
 public:
  CardReader(const VCard& card, ContactRecord& record, ImportTally& tally)
      : card_(card), record_(record), tally_(tally) {}

  bool Read() {
    record_.Blank();
    bool organization = false, personal = true, kindGiven = false;
    std::vector<std::string> names, org;
    std::string formatted, revision, exactStamp;
    bool haveVoice = false, haveFax = false, haveEmail = false, haveUrl = false, haveAddress = false,
         haveNote = false, haveNames = false, haveOrg = false;
    std::vector<std::string> categories;
    for (const VCardProperty& p : card_.properties) {
      const std::string_view n = p.name;
      if (n == "KIND") {
        kindGiven = true;
        organization = EqualIgnoringCase(UnescapeText(p.value), "org") ||
                       EqualIgnoringCase(UnescapeText(p.value), "organization");
      } else if (n == "X-ABSHOWAS") {
        if (!kindGiven) organization = EqualIgnoringCase(UnescapeText(p.value), "COMPANY");
        kindGiven = kindGiven || organization;
      } else if (n == "CLASS" || n == kClassProperty) {
        personal = !EqualIgnoringCase(UnescapeText(p.value), "PUBLIC");
      } else if (n == "FN") {
        if (formatted.empty()) formatted = Stripped(UnescapeText(p.value));
      } else if (n == "N") {
        if (First(haveNames, p)) names = SplitValue(p.value, ';');
      } else if (n == "ORG") {
        if (First(haveOrg, p)) org = SplitValue(p.value, ';');
      } else if (n == "TEL") {
        std::string extension;
        std::string number = TelNumber(p, extension);
        if (number.empty() && extension.empty()) continue;
        const bool fax = p.HasType("FAX");
        if (!First(fax ? haveFax : haveVoice, p)) continue;
        Set("TEL", fax ? 2 : 0, number);
        if (!fax) Set("TEL", 1, extension);
      } else if (n == "EMAIL") {
        TakeFirst(haveEmail, p, "EMAIL");
      } else if (n == "URL") {
        TakeFirst(haveUrl, p, "URL");  // written with escapes by some
      } else if (n == "ADR") {
        if (First(haveAddress, p)) ReadAddress(SplitValue(p.value, ';'));
      } else if (n == "CATEGORIES") {
        ReadCategories(p, categories);
      } else if (n == "NOTE") {
        if (First(haveNote, p)) ReadNotes(UnescapeText(p.value));
      } else if (n == "REV") {
        revision = UnescapeText(p.value);
      } else if (n == kStampProperty) {
        exactStamp = UnescapeText(p.value);
      } else if (n != "PRODID" && n != "UID" && n != "SOURCE") {
        Drop(p);  // a birthday, a photo, a title...
      }
    }

    // Leading blanks stay: a name stored with them keeps its place in the file's order.
    const std::string family = names.size() > 0 ? TrimmedRight(names[0]) : "";
    const std::string given =
        Joined(names.size() > 1 ? TrimmedRight(names[1]) : "", names.size() > 2 ? Stripped(names[2]) : "");
    const std::string organizationName = org.empty() ? "" : TrimmedRight(org[0]);
    if (!kindGiven) organization = family.empty() && given.empty() && !organizationName.empty();
    if (Stripped(family).empty() && Stripped(given).empty() && formatted.empty() && Stripped(organizationName).empty()) {
      ++tally_.nameless;
      return false;
    }
    if (organization) {
      Set("ORG", 0, organizationName.empty() ? formatted : organizationName);
      Set("N", 0, family);
      Set("N", 1, given);
    } else {
      Set("ORG", 0, organizationName);
      if (family.empty() && given.empty()) {
        // Only a formatted name: its last word is the last name.
        const std::size_t blank = formatted.rfind(' ');
        Set("N", 0, blank == std::string::npos ? formatted : formatted.substr(blank + 1));
        Set("N", 1, blank == std::string::npos ? "" : Stripped(formatted.substr(0, blank)));
      } else {
        Set("N", 0, family);
        Set("N", 1, given);
      }
    }
    record_.category.Set(std::string(1, CategoryCode(organization, personal)));
    std::size_t slot = 0;
    for (std::size_t i = 0; i < categories.size(); ++i) {
      if (categories[i].empty()) continue;
      const std::size_t wanted = i < slots_.size() ? slots_[i] : slot;
      slot = std::max(slot, wanted);
      if (slot < 3) Set("CATEGORIES", static_cast<int>(slot++), categories[i]);
      else Dropped("CATEGORIES");
    }
    ReadStamp(revision, exactStamp);
    return true;
  }

 private:
  // The keywords of a CATEGORIES, but not the system groups a web mail files every
  // contact under; the slots our own export named come with them while their number
  // still matches.
  void ReadCategories(const VCardProperty& p, std::vector<std::string>& categories) {
    std::vector<std::string> items;
    for (std::string& item : SplitValue(p.value, ',')) {
      std::string keyword = Stripped(item);
      if (!IsSystemGroup(keyword)) items.push_back(std::move(keyword));
    }
    const std::string slots = p.Parameter(kSlotsParameter);
    std::vector<std::size_t> given;
    for (const std::string& item : SplitValue(slots, ','))
      if (item.size() == 1 && item[0] >= '1' && item[0] <= '3') given.push_back(static_cast<std::size_t>(item[0] - '1'));
    if (categories.empty() && given.size() == items.size() && std::is_sorted(given.begin(), given.end())) slots_ = given;
    for (std::string& item : items) categories.push_back(std::move(item));
  }
  void Set(const char* property, int component, std::string_view utf8) {
    SetFieldUtf8(record_, FieldOf(property, component), utf8, tally_);
  }
  void Drop(const VCardProperty& p) {
    if (!p.value.empty()) Dropped(p.name);
  }
  void Dropped(const std::string& property) {
    ++tally_.dropped;
    Note(tally_, "dropped " + property);
  }
  // True for the first of a property a record has one place for; a later one is dropped.
  bool First(bool& have, const VCardProperty& p) {
    if (have) Drop(p);
    return !std::exchange(have, true);
  }
  void TakeFirst(bool& have, const VCardProperty& p, const char* property, bool text = true) {
    std::string value = Stripped(text ? UnescapeText(p.value) : p.value);
    if (value.empty()) return;
    if (have) {
      Dropped(p.name);
      return;
    }
    have = true;
    Set(property, 0, value);
  }
  void ReadAddress(std::vector<std::string> parts) { SetAddressUtf8(record_, std::move(parts), tally_); }
  void ReadNotes(const std::string& text) { SetNotesUtf8(record_, text, tally_); }
  void ReadStamp(const std::string& revision, const std::string& exactStamp) {
    // Our own exact stamp holds while the REV is the one written with it; a REV changed
    // elsewhere means the card changed there, and then it is the REV that counts.
    std::string stamp = StampOfRevision(revision);
    const bool sameMoment = stamp.compare(0, 10, exactStamp, 0, 10) == 0 &&
                            std::floor(StampTime(exactStamp)) == StampTime(stamp);
    if (!exactStamp.empty() && (revision.empty() || sameMoment) && StampDate(exactStamp) > 0) stamp = exactStamp;
    record_.stamp.Set(stamp);
  }

  const VCard& card_;
  ContactRecord& record_;
  ImportTally& tally_;
  std::vector<std::size_t> slots_;
};

}  // namespace

std::string FieldUtf8(const ContactRecord& record, const ContactFieldMapping& field) {
  const std::string_view trimmed = Trimmed(record, field);
  return PlainAscii(trimmed) ? std::string(trimmed) : Cp437ToUtf8(trimmed);
}

namespace {

// A phone or fax number too long for its field gives up its blanks, then its brackets
// and dots, then its dashes and slashes, before any digit is cut.
void FitNumber(std::string& number, std::size_t width) {
  // Each round removes more than the one before and stops as soon as the number fits. For a width
  // of 14, "+1 (555) 123-4567" has 17 characters, then 15 without blanks, then 13 as
  // "+1555123-4567", and the dash stays.
  for (std::string_view separators : {" ", " ().", " ().-/"}) {
    std::erase_if(number, [separators](char c) { return separators.find(c) != std::string_view::npos; });
    if (number.size() <= width) return;
  }
}

}  // namespace

std::string FieldName(const ContactFieldMapping& field) {
  std::string word = field.column;
  for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return word;
}

ImportTally& ImportTally::operator+=(const ImportTally& other) {
  dropped += other.dropped;
  transliterated += other.transliterated;
  unmappable += other.unmappable;
  cut += other.cut;
  nameless += other.nameless;
  refused += other.refused;
  groups += other.groups;
  return *this;
}

void Note(ImportTally& tally, const std::string& what) {
  if (tally.notes) *tally.notes += (tally.notes->empty() ? "" : ", ") + what;
}

void Cut(ImportTally& tally, const ContactFieldMapping& field) {
  ++tally.cut;
  Note(tally, "cut " + FieldName(field));
}

void SetFieldUtf8(ContactRecord& record, const ContactFieldMapping& field, std::string_view utf8,
                  ImportTally& tally) {
  char* out = reinterpret_cast<char*>(&record) + field.offset;
  // Plain ASCII that fits, by far the most common, goes straight in.
  bool ascii = true;
  for (char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    ascii = ascii && ((b >= 32 && b < 127) || c == '\n' || c == '\r' || c == '\t');
  }
  std::size_t n = utf8.size();
  while (ascii && n > 0 && (utf8[n - 1] == ' ' || utf8[n - 1] == '\n' || utf8[n - 1] == '\r' || utf8[n - 1] == '\t')) --n;
  if (ascii && n <= field.width) {
    for (std::size_t i = 0; i < n; ++i) {
      const char c = utf8[i];
      out[i] = c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
    }
    std::memset(out + n, ' ', field.width - n);
    return;
  }
  std::string text(utf8);
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  PcTextCounts counts;
  std::string bytes = PcText(text, counts);
  tally.transliterated += counts.transliterated;
  tally.unmappable += counts.lost;
  if (counts.lost) Note(tally, std::string("? in ") + FieldName(field));
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  const std::string_view property = field.property;
  if (bytes.size() > field.width) {
    // A country or a state named in full goes in as its code.
    std::string code;
    if (property == "ADR" && field.component == 6) code = CountryCodeOf(Stripped(text));
    if (property == "ADR" && field.component == 4) code = StateCodeOf(Stripped(text));
    if (!code.empty()) bytes = code;
  }
  if (bytes.size() > field.width && property == "EMAIL") {
    // A cut address is a wrong one: none is stored.
    ++tally.dropped;
    Note(tally, "dropped " + FieldName(field) + " " + Stripped(text) + " (longer than " + std::to_string(field.width) +
                    " characters)");
    bytes.clear();
  }
  if (bytes.size() > field.width && property == "TEL" && field.component != 1) FitNumber(bytes, field.width);
  if (bytes.size() > field.width) {
    Cut(tally, field);
    bytes.resize(field.width);
  }
  std::memcpy(out, bytes.data(), bytes.size());
  std::memset(out + bytes.size(), ' ', field.width - bytes.size());
}

void SetAddressUtf8(ContactRecord& record, std::vector<std::string> parts, ImportTally& tally) {
  auto Set = [&](const char* property, int component, std::string_view utf8) {
    SetFieldUtf8(record, FieldOf(property, component), utf8, tally);
  };
  parts.resize(kAddressComponents);
  std::string street = parts[2], extended = parts[1];
  // A street of several lines: the first is line 1, the others go to line 2.
  const std::size_t lineBreak = street.find('\n');
  if (lineBreak != std::string::npos) {
    std::string rest = street.substr(lineBreak + 1);
    for (char& c : rest) c = c == '\n' ? ' ' : c;
    extended = Joined(extended, rest);
    street.erase(lineBreak);
  }
  if (street.empty()) std::swap(street, parts[0]);  // a post office box only
  extended = Joined(extended, parts[0]);
  Set("ADR", 2, street);
  Set("ADR", 1, extended);
  for (int i = 3; i < kAddressComponents; ++i) Set("ADR", i, parts[static_cast<std::size_t>(i)]);
}

void SetNotesUtf8(ContactRecord& record, const std::string& text, ImportTally& tally) {
  const std::vector<NoteLine> lines = NoteLines(text, sizeof(ContactRecord::notes1));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i < 2) {
      SetFieldUtf8(record, FieldOf("NOTE", static_cast<int>(i)),
                   std::string_view(text).substr(lines[i].begin, lines[i].end - lines[i].begin), tally);
    } else if (lines[i].end > lines[i].begin) {
      Cut(tally, FieldOf("NOTE", 1));
    }
  }
}

NoteParts SplitNote(const std::string& text) {
  const std::vector<NoteLine> lines = NoteLines(text, sizeof(ContactRecord::notes1));
  NoteParts parts;
  for (std::size_t i = 0; i < 2 && i < lines.size(); ++i) {
    const NoteLine& line = lines[i];
    parts.lines[i] = text.substr(line.begin, line.end - line.begin);
    if (line.next != std::string::npos) parts.ends[i] = text.substr(line.end, line.next - line.end);
  }
  if (lines.size() > 2) parts.rest = text.substr(lines[2].begin);
  return parts;
}

const ContactFieldMapping& FieldOf(const char* property, int component) {
  // Asked for once a field for every contact: the property's first letter (NOTE apart
  // from N) and the component find it in a table made from the mapping the first time.
  static constexpr int kSlots = 27, kComponents = 8;
  // The other properties in the mapping differ in their first letter. A new one that shares a
  // letter would overwrite the entries of the old one and needs a slot of its own, as NOTE has.
  auto slot = [](const char* name) { return name[0] == 'N' && name[1] != '\0' ? 26 : (name[0] - 'A') % 26; };
  static const std::array<std::array<const ContactFieldMapping*, kComponents>, kSlots> table = [&] {
    std::array<std::array<const ContactFieldMapping*, kComponents>, kSlots> t{};
    for (const ContactFieldMapping& f : kContactFields) t[static_cast<std::size_t>(slot(f.property))][static_cast<std::size_t>(f.component)] = &f;
    return t;
  }();
  const ContactFieldMapping* f =
      component >= 0 && component < kComponents ? table[static_cast<std::size_t>(slot(property))][static_cast<std::size_t>(component)] : nullptr;
  // The letter is compared again because the remainder can bring a foreign name to a used slot: a
  // small e is 36 past A, which falls on 10, the slot of KIND. An unknown property or component
  // throws.
  if (!f || f->property[0] != property[0]) throw std::logic_error(std::string("no field for ") + property);
  return *f;
}

std::string CategoryText(char code) {
  // A code outside the valid ones is shown as the character it is.
  if (!IsValidCategory(code)) return std::string(1, code);
  return std::string(IsOrganization(code) ? "Organization" : "Individual") +
         (IsPersonal(code) ? " (Personal)" : " (Public)");
}

// Takes the code itself or the words of CategoryText, in any case and with blanks around them; 0
// means neither.
char CategoryOfText(std::string_view text) {
  const std::string t = Stripped(text);
  if (t.size() == 1 && IsValidCategory(t[0])) return t[0];
  for (char code : {'1', '2', '3', '4'})
    if (EqualIgnoringCase(t, CategoryText(code))) return code;
  return 0;
}

std::string RevisionOfStamp(const std::string& stamp) {
  std::size_t at = 0;
  int month, day, year;
  if (!ReadNumber(stamp, at, 2, month) || stamp[at++] != '-' || !ReadNumber(stamp, at, 2, day) ||
      stamp[at++] != '-' || !ReadNumber(stamp, at, 4, year))
    return {};
  const double seconds = StampTime(stamp);
  if (month < 1 || month > 12 || day < 1 || day > 31 || seconds < 0 || seconds >= 86400) return {};
  const std::time_t t = LocalMoment(year, month, day, static_cast<int>(seconds));
  if (t == static_cast<std::time_t>(-1)) return {};
  const std::tm utc = UtcFields(t);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

std::string StampOfRevision(std::string_view revision) {
  // 20261224T100000Z, 2026-12-24T10:00:00.000+01:00, 20261224 and the like.
  std::string digits;
  std::size_t at = 0;
  auto take = [&](int n) {
    int v;
    if (!ReadNumber(revision, at, n, v)) return -1;
    return v;
  };
  auto skip = [&](char c) {
    if (at < revision.size() && revision[at] == c) ++at;
  };
  const int year = take(4);
  skip('-');
  const int month = take(2);
  skip('-');
  const int day = take(2);
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return {};
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_isdst = -1;
  bool utc = false;
  long offset = 0;
  if (at < revision.size() && (revision[at] == 'T' || revision[at] == 't')) {
    ++at;
    const int hour = take(2);
    skip(':');
    const int minute = take(2);
    skip(':');
    int second = take(2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return {};
    if (second < 0) second = 0;
    if (second > 59) second = 59;
    while (at < revision.size() && (revision[at] == '.' || revision[at] == ',' ||
                                    (revision[at] >= '0' && revision[at] <= '9')))
      ++at;  // fractions of a second
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    if (at < revision.size() && (revision[at] == 'Z' || revision[at] == 'z')) {
      utc = true;
    } else if (at < revision.size() && (revision[at] == '+' || revision[at] == '-')) {
      const int sign = revision[at++] == '-' ? -1 : 1;
      const int hours = take(2);
      skip(':');
      int minutes = at < revision.size() ? take(2) : 0;
      if (hours < 0) return {};
      if (minutes < 0) minutes = 0;
      utc = true;
      offset = sign * (hours * 3600L + minutes * 60L);
    }
  }
  const std::time_t t = utc ? UtcMoment(year, month, day, when.tm_hour * 3600 + when.tm_min * 60 + when.tm_sec) - offset
                           : LocalMoment(year, month, day, when.tm_hour * 3600 + when.tm_min * 60 + when.tm_sec);
  if (t == static_cast<std::time_t>(-1)) return {};
  const std::tm local = LocalTime(t);
  if (local.tm_year + 1900 > 9999) return {};  // a stamp's year has four digits
  return StampOfLocalTime(local);
}

std::string FormattedName(const ContactRecord& record) {
  const std::string last = Stripped(FieldUtf8(record, "N", 0)), first = Stripped(FieldUtf8(record, "N", 1));
  const std::string orgName = Stripped(FieldUtf8(record, "ORG", 0));
  const std::string person = Joined(first, last);
  if (IsOrganization(record.category[0])) return orgName.empty() ? person : orgName;
  return person.empty() ? orgName : person;
}

void AppendVCard(std::string& out, const ContactRecord& record, std::string_view uid, VCardVersion version) {
  static const auto kNameFields = FieldsOf("N", kNameComponents), kAddressFields = FieldsOf("ADR", kAddressComponents),
                    kKeywordFields = FieldsOf("CATEGORIES", 3), kNoteFields = FieldsOf("NOTE", 2);
  const bool v4 = version == VCardVersion::k40;
  const char code = record.category[0];
  const bool organization = IsOrganization(code);
  const std::string last = Stripped(FieldUtf8(record, "N", 0)), first = Stripped(FieldUtf8(record, "N", 1));
  auto begin = [&out](const char* head) {
    const std::size_t start = out.size();
    out += head;
    return start;
  };
  out += v4 ? "BEGIN:VCARD\r\nVERSION:4.0\r\n" : "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  out += "PRODID:-//Rolvane//Rolvane 2.1(E)//EN\r\n";
  std::size_t start = begin("UID:");
  AppendEscaped(out, uid);
  EndLine(out, start);
  // 3.0 has no KIND: an organization is told by the property desktop clients use.
  if (v4) out += organization ? "KIND:org\r\n" : "KIND:individual\r\n";
  else if (organization) out += "X-ABShowAs:COMPANY\r\n";
  start = begin("FN:");
  AppendEscaped(out, FormattedName(record));
  EndLine(out, start);
  if (!organization || !last.empty() || !first.empty() || !v4) {  // 3.0 wants an N on every card
    start = begin("N:");
    AppendComponents(out, record, kNameFields);
    EndLine(out, start);
  }
  auto simple = [&](const char* property) {
    const ContactFieldMapping& field = FieldOf(property, 0);
    if (IsBlank(record, field)) return;
    const std::size_t lineStart = out.size();
    out += property;
    out += ':';
    AppendField(out, record, field);
    EndLine(out, lineStart);
  };
  simple("ORG");
  AppendTelLine(out, "voice", FieldUtf8(record, "TEL", 0), FieldUtf8(record, "TEL", 1), v4);
  AppendTelLine(out, "fax", FieldUtf8(record, "TEL", 2), "", v4);
  simple("EMAIL");
  // A URL is escaped as text is: the programs that read the cards take "," and ";" as
  // separators otherwise.
  simple("URL");
  bool anyAddress = false;
  for (const ContactFieldMapping* f : kAddressFields) anyAddress = anyAddress || (f && !IsBlank(record, *f));
  if (anyAddress) {
    start = begin("ADR:");
    AppendComponents(out, record, kAddressFields);
    EndLine(out, start);
  }
  // Only the keywords there are; the slots they fill are named where they are not the
  // first ones, so that the contact comes back as it was.
  std::vector<const ContactFieldMapping*> keywords;
  std::string slots;
  bool firstSlots = true;
  for (std::size_t i = 0; i < kKeywordFields.size(); ++i) {
    if (IsBlank(record, *kKeywordFields[i])) continue;
    firstSlots = firstSlots && keywords.size() == i;
    keywords.push_back(kKeywordFields[i]);
    slots += (slots.empty() ? "" : ",") + std::to_string(i + 1);
  }
  if (!keywords.empty()) {
    const std::string head = firstSlots ? "CATEGORIES:" : std::string("CATEGORIES;") + kSlotsParameter + "=" + ParameterValue(slots) + ":";
    AppendItems(out, head.c_str(), record, keywords, ",");
  }
  if (IsValidCategory(code)) {
    if (v4) out += std::string(kClassProperty) + (IsPersonal(code) ? ":PERSONAL\r\n" : ":PUBLIC\r\n");
    else out += IsPersonal(code) ? "CLASS:PRIVATE\r\n" : "CLASS:PUBLIC\r\n";
  }
  AppendItems(out, "NOTE:", record, kNoteFields, "\\n");
  const std::string revision = RevisionOfStamp(record.stamp.Text());
  if (!revision.empty()) {
    out += "REV:" + revision + "\r\n";
    start = begin(kStampProperty);
    out += ':';
    AppendField(out, record, FieldOf("REV", 0));
    EndLine(out, start);
  }
  out += "END:VCARD\r\n";
}

bool IsSystemGroup(std::string_view name) {
  if (name.starts_with("* ")) return true;
  for (const char* system : {"myContacts", "starred", "My Contacts", "Starred in Android"})
    if (EqualIgnoringCase(name, system)) return true;
  return false;
}

// False means the card had no name and was counted as nameless; the record is then not a usable
// contact.
bool ContactOfVCard(const VCard& card, ContactRecord& record, ImportTally& tally) {
  return CardReader(card, record, tally).Read();
}
