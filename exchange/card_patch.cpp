#include "exchange/card_patch.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "exchange/ascii_case.h"
#include "exchange/contact_mapping.h"
#include "exchange/exchange_error.h"
#include "exchange/phone_extension.h"
#include "exchange/vcard_reader.h"
#include "exchange/vcard_writer.h"

namespace {

// The record's fields by their place in kContactFields.
enum : std::size_t {
  kCategory, kLast, kFirst, kOrganization, kPhone, kExtension, kFax, kEmail, kUrl,
  kAddress1, kAddress2, kCity, kState, kZip, kCountry, kKeyword1, kKeyword2, kKeyword3,
  kNotes1, kNotes2, kStamp
};

// Whether a text is `word` once trailing blanks are off, in any letter case.
bool SaysIgnoringCase(std::string_view text, std::string_view word) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return AsciiUpperText(text) == word;
}

// One content line of the card: where it lies (folds and line break included), and
// what it says once unfolded and read.
struct CardLine {
  std::size_t begin = 0, end = 0;
  std::string text;   // unfolded
  std::string group;  // "item1." or empty
  std::string name;   // upper case
  std::size_t headEnd = 0;  // where the parameters end: the ":" before the value
  std::optional<VCardProperty> property;  // read, where it could be
};

// Splits the card into its content lines as the reader joins them.
std::vector<CardLine> ContentLines(std::string_view card) {
  std::vector<CardLine> lines;
  bool quotedPrintable = false, base64 = false;
  for (std::size_t pos = 0; pos < card.size();) {
    // A line ends at CR LF, LF or (as old Macintosh programs write) CR alone.
    std::size_t stop = card.find_first_of("\r\n", pos), next = card.size();
    if (stop == std::string_view::npos) stop = card.size();
    else next = stop + (card.substr(stop, 2) == "\r\n" ? 2 : 1);
    const std::string_view physical = card.substr(pos, stop - pos);
    const bool folded = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t');
    CardLine* last = lines.empty() ? nullptr : &lines.back();
    if (last && folded) {
      last->text.append(physical.substr(1));
    } else if (last && quotedPrintable && !last->text.empty() && last->text.back() == '=') {
      last->text.pop_back();
      last->text.append(physical);
    } else if (last && base64 && !physical.empty() && physical.find(':') == std::string_view::npos) {
      last->text.append(physical);
    } else {
      CardLine line;
      line.begin = pos;
      line.text.assign(physical);
      const std::size_t colon = physical.find(':');
      const std::string head = AsciiUpperText(physical.substr(0, colon == std::string_view::npos ? physical.size() : colon));
      quotedPrintable = head.find("QUOTED-PRINTABLE") != std::string::npos;
      base64 = head.find("BASE64") != std::string::npos;
      lines.push_back(std::move(line));
      last = &lines.back();
    }
    last->end = next;
    pos = next;
  }
  for (CardLine& line : lines) {
    const std::string& t = line.text;
    std::size_t i = 0, nameStart = 0;
    while (i < t.size() && t[i] != ';' && t[i] != ':' && t[i] != ' ' && t[i] != '\t') {
      if (t[i] == '.') nameStart = i + 1;
      ++i;
    }
    line.group = t.substr(0, nameStart);
    line.name = AsciiUpperText(t.substr(nameStart, i - nameStart));
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;  // "EMAIL :", as some write it
    bool quoted = false;
    while (i < t.size() && (quoted || t[i] != ':')) {
      if (t[i] == '"') quoted = !quoted;
      ++i;
    }
    line.headEnd = i;
  }
  return lines;
}

class Patcher {
 public:
  Patcher(std::string_view card, const ContactRecord& record) : card_(card), record_(record) {
    // A UTF-8 mark before the card, as Windows programs write it, stays in front of it.
    if (card_.starts_with("\xEF\xBB\xBF")) {
      mark_ = card_.substr(0, 3);
      card_.remove_prefix(3);
    }
    lines_ = ContentLines(card_);
    std::size_t first = 0;  // blank lines before the card are passed over, as the reader does
    while (first < lines_.size() && lines_[first].text.find_first_not_of(" \t") == std::string::npos) ++first;
    if (first == lines_.size() || lines_[first].name != "BEGIN") throw ExchangeError(1, "expected BEGIN:VCARD");
    // A 2.1 agent's card inside this one is part of the AGENT property, none of its own.
    long depth = 0;
    std::string previous;  // the name of the last line that is not blank
    for (std::size_t i = first + 1; i < lines_.size(); ++i) {
      CardLine& line = lines_[i];
      if (depth == 0) {
        if (line.text.find_first_not_of(" \t") == std::string::npos) continue;
        const bool agent = previous == "AGENT" && line.name == "BEGIN" && line.headEnd < line.text.size() &&
                           SaysIgnoringCase(std::string_view(line.text).substr(line.headEnd + 1), "VCARD");
        if (!agent) {
          previous = line.name;
          continue;
        }
        depth = 1;  // the AGENT stays the last property, as another card may follow
      } else {
        depth += SaysIgnoringCase(line.text, "BEGIN:VCARD") ? 1 : SaysIgnoringCase(line.text, "END:VCARD") ? -1 : 0;
      }
      line.name.clear();
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].name == "END") end_ = i;
      if (lines_[i].name == "VERSION") version_ = lines_[i].text.substr(lines_[i].headEnd + 1);
    }
    if (end_ == 0) throw ExchangeError(1, "BEGIN:VCARD without END:VCARD");
    if (card_.find("\r\n") == std::string_view::npos)
      lineEnd_ = card_.find('\n') != std::string_view::npos ? "\n" : card_.find('\r') != std::string_view::npos ? "\r" : "\r\n";
    // Each line read as the reader reads it (a line it cannot read is left alone).
    for (std::size_t i = 1; i < end_; ++i) {
      CardLine& line = lines_[i];
      if (!IsOwned(line.name)) continue;
      try {
        const std::vector<VCard> cards =
            ReadVCards("BEGIN:VCARD\r\nVERSION:" + version_ + "\r\n" + line.text + "\r\nEND:VCARD\r\n");
        if (cards.size() == 1 && cards[0].properties.size() == 1) line.property = cards[0].properties[0];
      } catch (const ExchangeError&) {
      }
    }
    replaced_.assign(lines_.size(), std::nullopt);
  }

  std::string Apply(FieldSet changed) {
    const bool names = changed[kLast] || changed[kFirst], organization = changed[kOrganization];
    if (names) PatchNames(changed);
    if (organization) PatchOrganization();
    if (names || organization || changed[kCategory]) Put(Find("FN"), "FN", "", EscapeText(FormattedName(record_)));
    if (changed[kCategory]) PatchCategory();
    if (changed[kPhone] || changed[kExtension]) PatchTel(false);
    if (changed[kFax]) PatchTel(true);
    if (changed[kEmail]) PatchEmail();
    if (changed[kUrl]) PutOrRemove(FindFirstValued("URL"), "URL", "", EscapeText(Text(kUrl)));
    bool address = false;
    for (std::size_t f = kAddress1; f <= kCountry; ++f) address = address || changed[f];
    if (address) PatchAddress(changed);
    if (changed[kKeyword1] || changed[kKeyword2] || changed[kKeyword3]) PatchKeywords(changed);
    if (changed[kNotes1] || changed[kNotes2]) PatchNotes(changed);
    if (changed[kStamp]) PatchStamp();
    return Assemble();
  }

 private:
  static bool IsOwned(const std::string& name) {
    static const char* const kOwned[] = {"N", "FN", "ORG", "KIND", "TEL", "EMAIL", "URL", "ADR",
                                         "CATEGORIES", "CLASS", "X-ROLVANE-CLASS", "NOTE", "REV",
                                         "X-ROLVANE-STAMP"};
    for (const char* n : kOwned)
      if (name == n) return true;
    return false;
  }
  std::string Text(std::size_t field) const { return FieldUtf8(record_, kContactFields[field]); }
  bool Blank(std::size_t field) const { return Text(field).find_first_not_of(' ') == std::string::npos; }

  // The first line of a property (not yet removed), or -1.
  long Find(const char* name) const {
    for (std::size_t i = 1; i < end_; ++i)
      if (lines_[i].name == name && !removed(i)) return static_cast<long>(i);
    return -1;
  }
  long FindLast(const char* name) const {
    for (std::size_t i = end_; i-- > 1;)
      if (lines_[i].name == name && !removed(i)) return static_cast<long>(i);
    return -1;
  }
  // The first one with a value the reader would take.
  long FindFirstValued(const char* name) const {
    for (std::size_t i = 1; i < end_; ++i)
      if (lines_[i].name == name && lines_[i].property && !removed(i) &&
          UnescapeText(lines_[i].property->value).find_first_not_of(' ') != std::string::npos)
        return static_cast<long>(i);
    return Find(name);
  }
  bool removed(std::size_t i) const { return replaced_[i] && replaced_[i]->empty(); }

  // The line's parameters as written, less those named (the ones the new value sets).
  std::string KeptParameters(long at, std::initializer_list<const char*> dropped) const {
    if (at < 0) return {};
    const CardLine& line = lines_[static_cast<std::size_t>(at)];
    const std::string head = line.text.substr(0, line.headEnd);
    std::string kept;
    std::size_t i = head.find(';', line.group.size());
    while (i != std::string::npos && i < head.size()) {
      std::size_t j = i + 1;
      bool quoted = false;
      while (j < head.size() && (quoted || head[j] != ';')) {
        if (head[j] == '"') quoted = !quoted;
        ++j;
      }
      const std::string parameter = head.substr(i + 1, j - i - 1);
      const std::string name = AsciiUpperText(parameter.substr(0, parameter.find('=')));
      bool drop = name == "ENCODING" || name == "CHARSET" || name == "QUOTED-PRINTABLE" || name == "BASE64" ||
                  name == "8BIT";
      for (const char* d : dropped) drop = drop || name == d;
      // The value is written plain, so nothing may make a reader take it as encoded.
      const std::string upper = AsciiUpperText(parameter);
      drop = drop || upper.find("QUOTED-PRINTABLE") != std::string::npos || upper.find("BASE64") != std::string::npos;
      // Control characters would end or join lines once the line is folded anew.
      drop = drop || std::any_of(parameter.begin(), parameter.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 32 && c != '\t'; });
      if (!drop && !parameter.empty()) kept += ";" + parameter;
      i = j;
    }
    return kept;
  }

  // Sets line `at` (or a new line, when -1) to the property with `parameters` and `value`.
  void Put(long at, const char* name, const std::string& parameters, const std::string& value) {
    std::string line = Line(at, name, parameters, value);
    if (at >= 0) replaced_[static_cast<std::size_t>(at)] = std::move(line);
    else added_ += line;
  }
  // The property as a line of the card, folded, with the card's own line ends (and the
  // group of line `at`, when there is one).
  std::string Line(long at, const char* name, const std::string& parameters, const std::string& value) const {
    std::string text;
    if (at >= 0) text = lines_[static_cast<std::size_t>(at)].group;
    text += name + parameters;
    bool ascii = true;
    for (unsigned char c : value) ascii = ascii && c < 128;
    if (version_ == "2.1" && !ascii) text += ";CHARSET=UTF-8";
    std::string line;
    if (text.size() + 1 > kFoldOctets) {
      // Written whole up to its ":": a reader takes a line with no ":" after a photo's
      // unindented lines as more of the photo.
      line = text + ":";
      AppendFolded(line, value);
    } else {
      AppendFolded(line, text + ":" + value);
    }
    if (lineEnd_ != "\r\n")  // the card's own line ends for the ones written here
      for (std::size_t end = 0; (end = line.find("\r\n", end)) != std::string::npos; end += lineEnd_.size())
        line.replace(end, 2, lineEnd_);
    return line;
  }
  void Remove(long at) {
    if (at >= 0) replaced_[static_cast<std::size_t>(at)] = std::string();
  }
  void PutOrRemove(long at, const char* name, const std::string& extra, const std::string& value) {
    if (value.find_first_not_of(' ') == std::string::npos) Remove(at);
    else Put(at, name, KeptParameters(at, {}) + extra, value);
  }

  std::vector<std::string> Components(long at, char separator) const {
    if (at < 0 || !lines_[static_cast<std::size_t>(at)].property) return {};
    return SplitValue(lines_[static_cast<std::size_t>(at)].property->value, separator);
  }
  static std::string Joined(const std::vector<std::string>& parts, char separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i) out += separator;
      out += EscapeText(parts[i]);
    }
    return out;
  }

  void PatchEmail() {
    const long at = FindFirstValued("EMAIL");
    // An address too long for the record never came in: it stays, after the one typed here,
    // which the reader then takes.
    if (at >= 0 && !Blank(kEmail) && DroppedByReader(at, kEmail)) {
      const std::string typed = Line(-1, "EMAIL", "", EscapeText(Text(kEmail)));
      const CardLine& line = lines_[static_cast<std::size_t>(at)];
      replaced_[static_cast<std::size_t>(at)] = typed + std::string(card_.substr(line.begin, line.end - line.begin));
      return;
    }
    PutOrRemove(at, "EMAIL", "", EscapeText(Text(kEmail)));
  }
  // Whether the reader, taking line `at` into the field, leaves the field blank: an
  // address it drops rather than cut.
  bool DroppedByReader(long at, std::size_t field) const {
    const CardLine& line = lines_[static_cast<std::size_t>(at)];
    if (!line.property) return false;
    const std::string value = UnescapeText(line.property->value);
    ContactRecord scratch;
    ImportTally ignored;
    SetFieldUtf8(scratch, kContactFields[field], value, ignored);
    return value.find_first_not_of(' ') != std::string::npos &&
           FieldUtf8(scratch, kContactFields[field]).find_first_not_of(' ') == std::string::npos;
  }
  void PatchNames(FieldSet changed) {
    const long at = Find("N");
    std::vector<std::string> parts = Components(at, ';');
    parts.resize(std::max<std::size_t>(parts.size(), 5));
    // Without an N the reader took both names from FN, which is written anew: both go in.
    if (changed[kLast] || at < 0) parts[0] = Text(kLast);
    if (changed[kFirst] || at < 0) {
      parts[1] = Text(kFirst);
      parts[2].clear();  // the reader joined the additional names to the first name
    }
    Put(at, "N", KeptParameters(at, {}), Joined(parts, ';'));
  }
  void PatchOrganization() {
    const long at = Find("ORG");
    std::vector<std::string> parts = Components(at, ';');
    if (parts.empty()) parts.resize(1);
    parts[0] = Text(kOrganization);
    bool any = false;
    for (const std::string& p : parts) any = any || p.find_first_not_of(' ') != std::string::npos;
    if (!any) Remove(at);
    else Put(at, "ORG", KeptParameters(at, {}), Joined(parts, ';'));
  }
  void PatchCategory() {
    const char code = record_.category[0];
    const long kind = FindLast("KIND");  // the reader takes the last
    if (kind >= 0 || version_ == "4.0")
      Put(kind, "KIND", KeptParameters(kind, {}), IsOrganization(code) ? "org" : "individual");
    // 3.0 tells an organization by X-ABShowAs where it has no KIND.
    const long showAs = Find("X-ABSHOWAS");
    if (kind < 0 && version_ != "4.0" && (showAs >= 0 || IsOrganization(code)))
      Put(showAs, "X-ABShowAs", "", IsOrganization(code) ? "COMPANY" : "PERSON");
    // CLASS is a property of 3.0 (and of 4.0 cards earlier exports wrote); 4.0 has its own.
    const long cls = FindLast("CLASS");
    if (cls >= 0 || version_ != "4.0") Put(cls, "CLASS", KeptParameters(cls, {}), IsPersonal(code) ? "PRIVATE" : "PUBLIC");
    if (version_ == "4.0") {
      const long own = FindLast("X-ROLVANE-CLASS");
      Put(own, "X-ROLVANE-CLASS", KeptParameters(own, {}), IsPersonal(code) ? "PERSONAL" : "PUBLIC");
    }
  }
  void PatchTel(bool fax) {
    long at = -1;
    for (std::size_t i = 1; i < end_ && at < 0; ++i) {
      const CardLine& line = lines_[i];
      if (line.name != "TEL" || !line.property || removed(i) || line.property->HasType("FAX") != fax) continue;
      std::string extension;
      if (!TelNumber(*line.property, extension).empty() || (!fax && !extension.empty())) at = static_cast<long>(i);
    }
    const std::string number = Text(fax ? kFax : kPhone), extension = fax ? "" : Text(kExtension);
    if (number.empty()) return Remove(at);  // an extension of no number reaches nobody
    const std::string parameters =
        at >= 0 ? KeptParameters(at, {"VALUE", "X-EXT"}) : std::string(";TYPE=") + (fax ? "fax" : "voice");
    const TelValue tel = TelValueOf(number, extension, version_ == "4.0");
    Put(at, "TEL", tel.valueParameter + parameters, tel.value);
  }
  void PatchAddress(FieldSet changed) {
    const long at = Find("ADR");  // the reader takes the first, empty or not
    std::vector<std::string> parts = Components(at, ';');
    parts.resize(std::max<std::size_t>(parts.size(), 7));
    // Where the reader found the first line: the street's first line, or the post
    // office box when there is no street.
    const bool boxIsStreet = parts[2].empty() && !parts[0].empty();
    if (changed[kAddress1]) {
      std::string& street = boxIsStreet ? parts[0] : parts[2];
      const std::size_t lineBreak = street.find('\n');
      street = Text(kAddress1) + (lineBreak == std::string::npos || changed[kAddress2] ? "" : street.substr(lineBreak));
    }
    if (changed[kAddress2]) {
      // Line 2 was made of the extended address, the street's other lines and the box.
      parts[1] = Text(kAddress2);
      std::string& street = boxIsStreet ? parts[0] : parts[2];
      if (const std::size_t lineBreak = street.find('\n'); lineBreak != std::string::npos) street.erase(lineBreak);
      if (!boxIsStreet) parts[0].clear();
    }
    const std::size_t component[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 5, 6};
    for (std::size_t f = kCity; f <= kCountry; ++f)
      if (changed[f]) parts[component[f]] = Text(f);
    bool any = false;
    for (const std::string& p : parts) any = any || p.find_first_not_of(' ') != std::string::npos;
    if (!any) Remove(at);
    else Put(at, "ADR", KeptParameters(at, {}), Joined(parts, ';'));
  }
  void PatchKeywords(FieldSet changed) {
    // The items in the record's slots as the reader put them there: a slot not changed
    // here keeps the card's own item (a keyword longer than the slot, its own spelling).
    // Items with no slot stay, after the record's three; so do the web mail's system
    // groups, which the record never held.
    std::vector<std::string> system, items, rest;
    std::optional<std::string> inSlot[3];
    std::vector<std::size_t> slots;
    long first = -1;
    for (std::size_t i = 1; i < end_; ++i) {
      if (lines_[i].name != "CATEGORIES" || !lines_[i].property) continue;
      const std::size_t before = items.size();
      for (std::string& item : SplitValue(lines_[i].property->value, ',')) {
        const std::size_t start = item.find_first_not_of(' ');
        if (start != std::string::npos && IsSystemGroup(item.substr(start, item.find_last_not_of(' ') - start + 1)))
          system.push_back(item);
        else items.push_back(item);
      }
      std::vector<std::size_t> given;
      for (const std::string& slot : SplitValue(lines_[i].property->Parameter("X-ROLVANE-SLOTS"), ','))
        if (slot.size() == 1 && slot[0] >= '1' && slot[0] <= '3') given.push_back(static_cast<std::size_t>(slot[0] - '1'));
      if (before == 0 && given.size() == items.size() && std::is_sorted(given.begin(), given.end())) slots = given;
      if (first < 0) first = static_cast<long>(i);
      else Remove(static_cast<long>(i));
    }
    for (std::size_t i = 0, slot = 0; i < items.size(); ++i) {
      if (items[i].find_first_not_of(' ') == std::string::npos) continue;
      slot = std::max(slot, i < slots.size() ? slots[i] : slot);
      if (slot < 3) inSlot[slot++] = items[i];
      else rest.push_back(items[i]);
    }
    std::vector<std::string> now = system;
    std::string slotList;
    bool firstSlots = true;
    for (std::size_t f = kKeyword1; f <= kKeyword3; ++f) {
      if (Blank(f)) continue;
      firstSlots = firstSlots && now.size() - system.size() == f - kKeyword1;
      slotList += (slotList.empty() ? "" : ",") + std::to_string(f - kKeyword1 + 1);
      const std::optional<std::string>& own = inSlot[f - kKeyword1];
      now.push_back(!changed[f] && own ? *own : Text(f));
    }
    now.insert(now.end(), rest.begin(), rest.end());
    if (now.empty()) return Remove(first);
    // The slots the keywords fill, where they are not the first ones and no item past them
    // is there (the reader counts no system group among them).
    std::string parameters = KeptParameters(first, {"X-ROLVANE-SLOTS"});
    if (!firstSlots && rest.empty()) parameters += ";X-ROLVANE-SLOTS=" + ParameterValue(slotList);
    Put(first, "CATEGORIES", parameters, Joined(now, ','));
  }
  void PatchNotes(FieldSet changed) {
    const long at = Find("NOTE");  // the first, as the reader takes it
    // A line not changed here stays as the card has it (in its own letters, a word too
    // long for the record whole), and so does the rest of a note longer than the record's
    // two lines. A line written here ends the line.
    NoteParts was;
    if (at >= 0 && lines_[static_cast<std::size_t>(at)].property)
      was = SplitNote(UnescapeText(lines_[static_cast<std::size_t>(at)].property->value));
    const std::size_t fields[] = {kNotes1, kNotes2};
    std::string line[2], end[2];
    for (std::size_t i = 0; i < 2; ++i) {
      line[i] = changed[fields[i]] ? Text(fields[i]) : was.lines[i];
      end[i] = changed[fields[i]] || was.ends[i].empty() ? "\n" : was.ends[i];
    }
    std::string text = line[0];
    if (!was.rest.empty()) text += end[0] + line[1] + end[1] + was.rest;
    else if (line[1].find_first_not_of(' ') != std::string::npos) text += end[0] + line[1];
    PutOrRemove(at, "NOTE", "", EscapeText(text));
  }
  void PatchStamp() {
    const std::string revision = RevisionOfStamp(record_.stamp.Text());
    long rev = Find("REV");
    const long exact = Find("X-ROLVANE-STAMP");
    if (revision.empty()) {
      Remove(rev);
      Remove(exact);
      return;
    }
    Put(rev, "REV", KeptParameters(rev, {"VALUE"}), revision);
    for (std::size_t i = static_cast<std::size_t>(Find("REV")) + 1; i < end_; ++i)
      if (lines_[i].name == "REV") Remove(static_cast<long>(i));  // a reader takes the last
    Put(exact, "X-ROLVANE-STAMP", KeptParameters(exact, {}), EscapeText(Text(kStamp)));
  }

  std::string Assemble() const {
    std::string out(mark_);
    out.reserve(card_.size() + added_.size() + 64);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (i == end_) out += added_;
      const CardLine& line = lines_[i];
      if (replaced_[i]) out += *replaced_[i];
      else out.append(card_.substr(line.begin, line.end - line.begin));
      if (i == end_ - 1 || i == end_) {
        // A last line without its line break gets one before anything is put after it.
        if (!out.empty() && out.back() != '\n' && out.back() != '\r' && i == end_ - 1) out += lineEnd_;
      }
    }
    return out;
  }

  std::string_view card_, mark_;
  const ContactRecord& record_;
  std::vector<CardLine> lines_;
  std::vector<std::optional<std::string>> replaced_;
  std::string added_;
  std::string version_ = "3.0";
  std::size_t end_ = 0;
  std::string_view lineEnd_ = "\r\n";
};

}  // namespace

std::string PatchCard(std::string_view card, const ContactRecord& record, FieldSet changed) {
  if (changed.none()) return std::string(card);
  return Patcher(card, record).Apply(changed);
}
