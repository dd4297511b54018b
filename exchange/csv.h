// Comma-separated values (RFC 4180): a header row naming the fields, then one row a
// contact, UTF-8, CR LF between rows, quotes where a field needs them.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "exchange/contact_mapping.h"
#include "exchange/csv_layouts.h"

// A field that begins with "=", "+", "-", "@", a tab or a carriage return gets a "'" in
// front, so that no spreadsheet runs it as a formula; ReadCsvRows takes it off again.
void AppendCsvRow(std::string& out, const std::vector<std::string>& fields);
// The rows of a text fed a part at a time, each part ending at a line end (or the text's
// end), each row handed to `each` as it ends. Throws ExchangeError naming the line of a
// field past the line limit, and at Finish of a quote left open.
class CsvRowReader {
 public:
  explicit CsvRowReader(std::function<void(std::vector<std::string>& row)> each) : each_(std::move(each)) {}
  void Feed(std::string_view part);
  void Finish();

 private:
  void EndField();
  void EndRow();
  std::function<void(std::vector<std::string>&)> each_;
  std::vector<std::string> row_;
  std::string field_;
  long line_ = 1, quoteLine_ = 0;
  bool quoted_ = false, wasQuoted_ = false;
};
// The line of a text's first NUL byte (binary data, no CSV), or 0.
long NulLine(std::string_view text);
// The rows of a file. Throws ExchangeError naming the line of a quote left open, binary
// data or a field past the line limit.
std::vector<std::vector<std::string>> ReadCsvRows(std::string_view text);

// The contacts of CSV rows, the first of them the header naming the columns (as
// CsvOfContacts writes them, in any order and letter case; columns it does not know are
// counted as dropped).
class CsvContactReader {
 public:
  explicit CsvContactReader(ImportTally& tally);
  // The header first (throws ExchangeError when it names none of the fields), then each
  // row; true when the row is a contact (`record`, and in `notes`, when given, what it
  // lost on the way in).
  bool Row(const std::vector<std::string>& row, ContactRecord& record, std::string* notes);

 private:
  ImportTally& tally_;
  bool headerRead_ = false;
  std::vector<std::string> header_;
  std::vector<const ContactFieldMapping*> columns_;
  int known_ = 0;
  CsvLayoutMatch foreign_;
};
// The header row and a row for each contact.
std::string CsvOfContacts(const std::vector<ContactRecord>& records);
// The contacts of a file whose first row names the columns (as CsvOfContacts writes
// them, in any order and letter case; columns it does not know are counted as dropped).
// With `notes`, what each contact lost on the way in, one entry a contact.
std::vector<ContactRecord> ContactsOfCsv(std::string_view text, ImportTally& tally,
                                         std::vector<std::string>* notes = nullptr);
