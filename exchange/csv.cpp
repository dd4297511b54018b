/*
 * Turns CSV text into contact records and records into CSV text. CsvRowReader splits text into
 * rows of fields and hands each on as it ends; CsvContactReader takes the first row as the header
 * and settles there whether rows are read by the program's own column names or by another
 * program's layout. Both keep their state in members, so text may come in parts, Finish must
 * follow the last one, and the rows of a file have to go through one contact reader in order.
 * Values for which a record has no place are counted in the tally.
 */
#include "exchange/csv.h"

#include <cstring>

#include <map>

#include "exchange/ascii_case.h"
#include "exchange/csv_layouts.h"
#include "exchange/exchange_error.h"
#include "exchange/phone_extension.h"
#include "exchange/vcard_reader.h"

namespace {


// Header names are compared in this form, so "last name" and "LASTNAME" both match "Last Name".
// Only blanks are taken out; a hyphen still counts.
std::string Normalized(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += AsciiUpper(c);
  return out;
}

bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

std::string Stripped(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string Joined(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + " " + b;
}

bool ContainsFax(std::string_view text) { return AsciiLowerText(text).find("fax") != std::string::npos; }

// A cell's values: the web mail puts several of one kind into one cell with " ::: ".
std::vector<std::string> Values(const std::string& cell, std::string_view separator) {
  // With an empty separator the whole cell is one value. Empty pieces are left out, so a cell with
  // nothing between two separators gives no value for that place.
  std::vector<std::string> values;
  for (std::size_t start = 0;;) {
    const std::size_t end = separator.empty() ? std::string::npos : cell.find(separator, start);
    std::string value = Stripped(std::string_view(cell).substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (!value.empty()) values.push_back(std::move(value));
    if (end == std::string::npos) break;
    start = end + separator.size();
  }
  return values;
}

// One row of a foreign layout: the first e-mail, phone, fax, web page and address (in
// column order) go into the record, the rest are counted dropped, as for a card.
void Dropped(ImportTally& tally, const std::string& column) {
  ++tally.dropped;
  Note(tally, "dropped " + AsciiLowerText(column));
}

void ReadForeignRow(const std::vector<std::string>& header, const std::vector<std::string>& row,
                    const CsvLayoutMatch& match, ContactRecord& record, ImportTally& tally) {
  using R = CsvRole;
  // Only a layout that joins groups with " ::: " is taken to join several e-mails or phones so; in
  // another layout such a cell is one value.
  const std::string_view many = std::string_view(match.layout->groupSeparator) == " ::: " ? " ::: " : "";
  auto set = [&](const char* property, int component, std::string_view utf8) {
    SetFieldUtf8(record, FieldOf(property, component), utf8, tally);
  };
  std::map<int, std::string> phoneLabels;
  // Labels are gathered before the cells are gone through, so a phone finds its label whichever of
  // the two columns comes first.
  for (std::size_t i = 0; i < row.size() && i < match.columns.size(); ++i)
    if (match.columns[i].role == R::kPhoneLabel) phoneLabels[match.columns[i].entry] = row[i];
  std::string given, middle, family, fullName, organization, notes;
  bool haveEmail = false, havePhone = false, haveFax = false, haveUrl = false;
  struct Address {
    std::string street, more, poBox, extended, city, region, postalCode, country, formatted;
  };
  std::map<int, Address> addresses;
  std::vector<int> addressOrder;  // by the first column of each that holds anything
  std::vector<std::string> groups;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const std::string& cell = row[i];
    if (Blank(cell)) continue;
    const CsvColumnRole column = i < match.columns.size() ? match.columns[i] : CsvColumnRole{};
    const std::string& name = i < header.size() ? header[i] : cell;
    const std::string value = Stripped(cell);
    auto first = [&](std::string& into) {
      if (into.empty()) into = value;
      else Dropped(tally, name);
    };
    // The first value of its kind in the row goes into the record, the rest are dropped.
    auto firstValue = [&](const char* property, bool& have) {
      for (const std::string& v : Values(cell, many)) {
        if (have) Dropped(tally, name);
        else set(property, 0, v);
        have = true;
      }
    };
    Address* address = nullptr;
    if (column.role >= R::kStreet && column.role <= R::kFormattedAddress) {
      if (!addresses.count(column.entry)) addressOrder.push_back(column.entry);
      address = &addresses[column.entry];
    }
    switch (column.role) {
      case R::kUnknown: Dropped(tally, name); break;
      case R::kAside: case R::kPhoneLabel: break;
      case R::kGiven: first(given); break;
      case R::kMiddle: first(middle); break;
      case R::kFamily: first(family); break;
      case R::kFullName: first(fullName); break;
      case R::kOrganization: first(organization); break;
      case R::kNotes: notes = notes.empty() ? value : notes + "\n" + value; break;
      case R::kEmail: firstValue("EMAIL", haveEmail); break;
      case R::kPhone: case R::kFax: {
        // A label can make a phone column a fax. With labels Home, Work Fax and Mobile, the first
        // number goes into the phone, the second into the fax, and the third is dropped, as each
        // kind has its own flag.
        const bool fax = column.role == R::kFax || ContainsFax(phoneLabels[column.entry]);
        for (const std::string& number : Values(cell, many)) {
          bool& have = fax ? haveFax : havePhone;
          if (have) {
            Dropped(tally, name);
            continue;
          }
          have = true;
          const PhoneAndExtension split = SplitExtension(number);
          set("TEL", fax ? 2 : 0, split.number);
          if (!fax) set("TEL", 1, split.extension);
        }
        break;
      }
      case R::kUrl: firstValue("URL", haveUrl); break;
      case R::kGroups:
        // The layout's own separator is used here whatever it is, unlike for e-mails and phones.
        // System groups are passed over without being counted.
        for (const std::string& group : Values(cell, match.layout->groupSeparator))
          if (!IsSystemGroup(group)) groups.push_back(group);
        break;
      case R::kStreet: address->street = address->street.empty() ? value : address->street + "\n" + value; break;
      case R::kStreetMore: address->more = Joined(address->more, value); break;
      case R::kPoBox: address->poBox = value; break;
      case R::kExtended: address->extended = value; break;
      case R::kCity: address->city = value; break;
      case R::kRegion: address->region = value; break;
      case R::kPostalCode: address->postalCode = value; break;
      case R::kCountry: if (address->country.empty()) address->country = value; break;
      case R::kFormattedAddress: address->formatted = cell; break;
    }
  }
  for (std::size_t i = 0; i < addressOrder.size(); ++i) {
    Address& a = addresses[addressOrder[i]];
    // The formatted text stands in only when no separate part was given; otherwise it is left
    // unused and not counted.
    const bool parts = !(a.street + a.more + a.poBox + a.extended + a.city + a.region + a.postalCode + a.country).empty();
    if (!parts && a.formatted.empty()) continue;
    // Only the address met first is kept. A later one is counted once as a whole, however many
    // cells it filled.
    if (i > 0) {
      Dropped(tally, "address " + std::to_string(addressOrder[i]));
      continue;
    }
    if (!parts) a.street = Stripped(a.formatted);  // its lines: the first is line 1, the others line 2
    SetAddressUtf8(record, {a.poBox, Joined(a.extended, a.more), a.street, a.city, a.region, a.postalCode, a.country},
                   tally);
  }
  if (!notes.empty()) SetNotesUtf8(record, notes, tally);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i < 3) set("CATEGORIES", static_cast<int>(i), groups[i]);
    else Dropped(tally, "group " + groups[i]);
  }
  given = Joined(given, middle);
  // The full name is used only when neither part came in a column of its own; a middle name counts
  // as given by then.
  if (given.empty() && family.empty() && !fullName.empty()) {
    // Only a display name: its last word is the last name.
    const std::size_t blank = fullName.rfind(' ');
    // "Anna Maria Berg" gives Berg and Anna Maria; a single word is all last name.
    family = blank == std::string::npos ? fullName : fullName.substr(blank + 1);
    given = blank == std::string::npos ? "" : Stripped(fullName.substr(0, blank));
  }
  set("N", 0, family);
  set("N", 1, given);
  set("ORG", 0, organization);
}

// A spreadsheet runs a cell that begins with one of these as a formula: such a cell is
// written with a quote in front (as OWASP advises), which reading takes off again.
bool StartsLikeAFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

std::string Neutralised(const std::string& cell) { return StartsLikeAFormula(cell) ? "'" + cell : cell; }

void TakeOffNeutralisingQuote(std::string& cell) {
  // A cell written as '-5 comes back as -5, while 'tis keeps its quote, as t starts no formula.
  if (cell.size() > 1 && cell.front() == '\'' && StartsLikeAFormula(std::string_view(cell).substr(1))) cell.erase(0, 1);
}

}  // namespace

void AppendCsvRow(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    const std::string f = Neutralised(fields[i]);
    const bool quote = f.find_first_of(",\"\r\n") != std::string::npos || (!f.empty() && (f.front() == ' ' || f.back() == ' '));
    if (!quote) {
      out += f;
      continue;
    }
    out += '"';
    for (char c : f) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
}

void CsvRowReader::EndField() {
  TakeOffNeutralisingQuote(field_);
  row_.push_back(std::move(field_));
  field_.clear();
  wasQuoted_ = false;
}

void CsvRowReader::EndRow() {
  EndField();
  // The row is handed over by reference and may be moved from, as ReadCsvRows does; the clear
  // after it makes it usable again.
  if (!(row_.size() == 1 && row_[0].empty())) each_(row_);  // a blank line
  row_.clear();
}

// A part ends at a line end or the text's end, so no pair ("" or CR LF) goes on into the next.
void CsvRowReader::Feed(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted_) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field_ += '"';
          ++i;
        } else {
          quoted_ = false;
        }
      } else {
        if (c == '\n') ++line_;
        field_ += c;
      }
    } else if (c == '"' && field_.empty() && !wasQuoted_) {
      // A quote opens quoting only as the field's first character, so 5" pipe keeps its quote as
      // text. Text after a closing quote is added on: "ab"cd reads abcd.
      quoted_ = wasQuoted_ = true;
      quoteLine_ = line_;
    } else if (c == ',') {
      EndField();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      EndRow();
      ++line_;
    } else {
      field_ += c;
    }
    // Looked at after each character, so an unclosed quote cannot gather the rest of a large file
    // into one field.
    if (field_.size() > kMaxVCardLine)
      throw ExchangeError(line_, "a field longer than " + std::to_string(kMaxVCardLine >> 20) + " MB");
  }
}

void CsvRowReader::Finish() {
  if (quoted_) throw ExchangeError(quoteLine_, "a quoted field without its closing quote");
  // Takes the last row when no line end follows it. After a line end both are empty and no row is
  // added, while a last line of "a," still gives two fields.
  if (!field_.empty() || !row_.empty()) EndRow();
}

long NulLine(std::string_view text) {
  const void* nul = std::memchr(text.data(), 0, text.size());
  if (!nul) return 0;
  long line = 1;
  for (const char* p = text.data(); p < nul; ++p) line += *p == '\n';
  return line;
}

std::vector<std::vector<std::string>> ReadCsvRows(std::string_view text) {
  // UTF-16 text in Latin letters is turned away here too, since every second byte of it is zero.
  if (const long line = NulLine(text)) throw ExchangeError(line, "binary data, not a CSV file");
  std::vector<std::vector<std::string>> rows;
  CsvRowReader reader([&rows](std::vector<std::string>& row) { rows.push_back(std::move(row)); });
  reader.Feed(text);
  reader.Finish();
  return rows;
}

std::string CsvOfContacts(const std::vector<ContactRecord>& records) {
  std::string out;
  std::vector<std::string> fields;
  for (const ContactFieldMapping& f : kContactFields) fields.emplace_back(f.column);
  AppendCsvRow(out, fields);
  for (const ContactRecord& record : records) {
    fields.clear();
    // The category is written as its text, which CategoryOfText reads back; it is told apart by
    // being the first entry of the table.
    for (const ContactFieldMapping& f : kContactFields)
      fields.push_back(&f == &kContactFields[0] ? CategoryText(record.category[0]) : FieldUtf8(record, f));
    AppendCsvRow(out, fields);
  }
  return out;
}

CsvContactReader::CsvContactReader(ImportTally& tally) : tally_(tally) {}

// Gives true only when the record holds a contact to keep. False comes for the header, for a row
// of empty cells, and for one that left the record blank, so a caller goes on to the next row.
bool CsvContactReader::Row(const std::vector<std::string>& row, ContactRecord& record, std::string* rowNotes) {
  if (!headerRead_) {
    headerRead_ = true;
    header_ = row;
    for (const std::string& name : header_) {
      const ContactFieldMapping* match = nullptr;
      for (const ContactFieldMapping& f : kContactFields)
        if (Normalized(name) == Normalized(f.column)) match = &f;
      known_ += match != nullptr;
      // Unknown columns get a null entry, so columns_ stays in step with the cells of each row.
      columns_.push_back(match);
    }
    // Our own header, or the layout of another program that knows more of the columns.
    foreign_ = MatchCsvLayout(header_);
    if (!known_ && !foreign_.known)
      throw ExchangeError(1, "the first row names none of the fields (Last Name, Organization, E-mail 1 - Value...)");
    return false;
  }
  ImportTally& tally = tally_;
  const ContactFieldMapping& category = kContactFields[0];
  record.Blank();
  char code = 0;
  bool any = false;
  for (const std::string& value : row) any = any || !Blank(value);
  if (!any) return false;  // a row of empty cells
  tally.notes = rowNotes;
  // A tie goes to the program's own names: 3 known against 3 is read field by field, 3 against 5
  // as the foreign layout.
  if (foreign_.known > known_) {
    ReadForeignRow(header_, row, foreign_, record, tally);
  } else {
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::string& value = row[i];
      const ContactFieldMapping* f = i < columns_.size() ? columns_[i] : nullptr;
      if (!f) {
        if (!Blank(value)) Dropped(tally, i < header_.size() ? header_[i] : "a column past the header");
      } else if (f == &category) {
        code = CategoryOfText(value);
      } else {
        SetFieldUtf8(record, *f, value, tally);
      }
    }
  }
  // The caller's string may be gone before the next row, as in ContactsOfCsv, so the pointer does
  // not stay.
  tally.notes = nullptr;
  ContactRecord blank;
  blank.Blank();
  // The category is still only in code here, so a row with nothing but a category equals a blank
  // record and is left out.
  if (std::memcmp(&blank, &record, sizeof record) == 0) {
    ++tally.nameless;  // nothing in it has a place in a contact
    return false;
  }
  // A row without a category: an organization when it names no person but a company, personal as
  // contacts from elsewhere are until made public.
  if (!code)
    code = CategoryCode(record.lastName.IsBlank() && record.firstName.IsBlank() && !record.organization.IsBlank(), true);
  record.category.Set(std::string(1, code));
  return true;
}

std::vector<ContactRecord> ContactsOfCsv(std::string_view text, ImportTally& tally, std::vector<std::string>* notes) {
  // Left in, the mark would stick to the first column's name and keep it from matching.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // spreadsheets mark UTF-8 so
  // A spreadsheet on Windows saves CSV in its code page unless told otherwise.
  const std::string utf8 = Utf8OrWindows1252(text);
  // All rows are split before the first becomes a contact, so a malformed file gives an error and
  // no contacts.
  std::vector<std::vector<std::string>> rows = ReadCsvRows(utf8);
  std::vector<ContactRecord> records;
  CsvContactReader reader(tally);
  for (const std::vector<std::string>& row : rows) {
    ContactRecord record;
    std::string rowNotes;
    if (!reader.Row(row, record, notes ? &rowNotes : nullptr)) continue;
    records.push_back(record);
    // Only kept rows get here, so notes[i] belongs to records[i] when notes comes in empty.
    if (notes) notes->push_back(std::move(rowNotes));
  }
  return records;
}
