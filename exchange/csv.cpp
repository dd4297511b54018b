#include "exchange/csv.h"

#include <cstring>

#include "exchange/exchange_error.h"
#include "exchange/vcard_reader.h"

namespace {


std::string Normalized(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// A spreadsheet runs a cell that begins with one of these as a formula: such a cell is
// written with a quote in front (as OWASP advises), which reading takes off again.
bool StartsLikeAFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

std::string Neutralised(const std::string& cell) { return StartsLikeAFormula(cell) ? "'" + cell : cell; }

void TakeOffNeutralisingQuote(std::string& cell) {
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

std::vector<std::vector<std::string>> ReadCsvRows(std::string_view text) {
  if (const void* nul = std::memchr(text.data(), 0, text.size())) {
    long line = 1;
    for (const char* p = text.data(); p < nul; ++p) line += *p == '\n';
    throw ExchangeError(line, "binary data, not a CSV file");
  }
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  long line = 1, quoteLine = 0;
  bool quoted = false, wasQuoted = false;
  auto endField = [&] {
    TakeOffNeutralisingQuote(field);
    row.push_back(std::move(field));
    field.clear();
    wasQuoted = false;
  };
  auto endRow = [&] {
    endField();
    if (!(row.size() == 1 && row[0].empty())) rows.push_back(std::move(row));  // a blank line
    row.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++line;
        field += c;
      }
    } else if (c == '"' && field.empty() && !wasQuoted) {
      quoted = wasQuoted = true;
      quoteLine = line;
    } else if (c == ',') {
      endField();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endRow();
      ++line;
    } else {
      field += c;
    }
    if (field.size() > kMaxVCardLine)
      throw ExchangeError(line, "a field longer than " + std::to_string(kMaxVCardLine >> 20) + " MB");
  }
  if (quoted) throw ExchangeError(quoteLine, "a quoted field without its closing quote");
  if (!field.empty() || !row.empty()) endRow();
  return rows;
}

std::string CsvOfContacts(const std::vector<ContactRecord>& records) {
  std::string out;
  std::vector<std::string> fields;
  for (const ContactFieldMapping& f : kContactFields) fields.emplace_back(f.column);
  AppendCsvRow(out, fields);
  for (const ContactRecord& record : records) {
    fields.clear();
    for (const ContactFieldMapping& f : kContactFields)
      fields.push_back(&f == &kContactFields[0] ? CategoryText(record.category[0]) : FieldUtf8(record, f));
    AppendCsvRow(out, fields);
  }
  return out;
}

std::vector<ContactRecord> ContactsOfCsv(std::string_view text, ImportTally& tally) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // spreadsheets mark UTF-8 so
  // A spreadsheet on Windows saves CSV in its code page unless told otherwise.
  const std::string utf8 = Utf8OrWindows1252(text);
  std::vector<std::vector<std::string>> rows = ReadCsvRows(utf8);
  std::vector<ContactRecord> records;
  if (rows.empty()) return records;
  std::vector<const ContactFieldMapping*> columns;
  bool known = false;
  for (const std::string& name : rows[0]) {
    const ContactFieldMapping* match = nullptr;
    for (const ContactFieldMapping& f : kContactFields)
      if (Normalized(name) == Normalized(f.column)) match = &f;
    known = known || match;
    columns.push_back(match);
  }
  if (!known) throw ExchangeError(1, "the first row names none of the fields (Last Name, Organization...)");
  const ContactFieldMapping& category = kContactFields[0];
  for (std::size_t r = 1; r < rows.size(); ++r) {
    ContactRecord record;
    record.Blank();
    char code = 0;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      const std::string& value = rows[r][i];
      const ContactFieldMapping* f = i < columns.size() ? columns[i] : nullptr;
      if (!f) {
        if (!Blank(value)) ++tally.dropped;
      } else if (f == &category) {
        code = CategoryOfText(value);
      } else {
        SetFieldUtf8(record, *f, value, tally);
      }
    }
    if (record.lastName.IsBlank() && record.firstName.IsBlank() && record.organization.IsBlank()) {
      ++tally.nameless;
      continue;
    }
    // A row without a category: an organization when it names nobody, personal as
    // contacts from elsewhere are until made public.
    if (!code) code = CategoryCode(record.lastName.IsBlank() && record.firstName.IsBlank(), true);
    record.category.Set(std::string(1, code));
    records.push_back(record);
  }
  return records;
}
