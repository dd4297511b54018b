// Comma-separated values (RFC 4180): a header row naming the fields, then one row a
// contact, UTF-8, CR LF between rows, quotes where a field needs them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/contact_mapping.h"

// A field that begins with "=", "+", "-", "@", a tab or a carriage return gets a "'" in
// front, so that no spreadsheet runs it as a formula; ReadCsvRows takes it off again.
void AppendCsvRow(std::string& out, const std::vector<std::string>& fields);
// The rows of a file. Throws ExchangeError naming the line of a quote left open, binary
// data or a field past the line limit.
std::vector<std::vector<std::string>> ReadCsvRows(std::string_view text);

// The header row and a row for each contact.
std::string CsvOfContacts(const std::vector<ContactRecord>& records);
// The contacts of a file whose first row names the columns (as CsvOfContacts writes
// them, in any order and letter case; columns it does not know are counted as dropped).
// With `notes`, what each contact lost on the way in, one entry a contact.
std::vector<ContactRecord> ContactsOfCsv(std::string_view text, ImportTally& tally,
                                         std::vector<std::string>* notes = nullptr);
