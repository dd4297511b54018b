// The CSV layouts of the common contact exports, each a table from its column names to
// what a column holds: the web mail's older ("Given Name", "E-mail 1 - Value"...) and
// newer ("First Name", "E-mail 1 - Value"...) exports, the desktop mail suite's ("First
// Name", "Business Phone", "E-mail Address"...) and the open-source mail client's
// ("Display Name", "Primary Email", "Work Phone"...). A header is read by the layout that
// knows the most of its columns.
#pragma once

#include <string>
#include <vector>

enum class CsvRole {
  kUnknown,     // no place in a contact: counted dropped when it holds anything
  kAside,       // what only describes another column ("E-mail 1 - Type"): never counted
  kGiven,
  kMiddle,
  kFamily,
  kFullName,    // where there is no given and family name
  kOrganization,
  kEmail,
  kPhone,
  kPhoneLabel,  // "Mobile", "Work Fax"...: a fax label makes its phone a fax
  kFax,
  kUrl,
  kStreet,
  kStreetMore,  // further street lines, to address line 2
  kPoBox,
  kExtended,
  kCity,
  kRegion,
  kPostalCode,
  kCountry,
  kFormattedAddress,  // the whole address, where its parts are not given
  kNotes,
  kGroups,      // the groups a contact is in, as keywords
};

struct CsvColumn {
  const char* header;  // "#" stands for the entry's number ("E-mail # - Value")
  CsvRole role;
  int entry;           // which address, phone... when the header names no number
};

struct CsvLayout {
  const char* name;
  std::vector<CsvColumn> columns;
  const char* groupSeparator;  // between the groups of one cell
};

// What one column of a file holds, and which entry of its kind it belongs to.
struct CsvColumnRole {
  CsvRole role = CsvRole::kUnknown;
  int entry = 0;
};

struct CsvLayoutMatch {
  const CsvLayout* layout = nullptr;  // none when no layout knows any column
  std::vector<CsvColumnRole> columns;
  int known = 0;                      // columns the layout knows
};

const std::vector<CsvLayout>& CsvLayouts();
CsvLayoutMatch MatchCsvLayout(const std::vector<std::string>& header);
