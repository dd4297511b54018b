/*
 * Works out which known export a CSV header came from and tells, cell by cell, what each column
 * holds. The tables are built once, on the first call of CsvLayouts, and stay in place for the
 * rest of the run because a match points into them. MatchCsvLayout tries every table against the
 * whole header, with HeaderMatches comparing one cell to one column name and reading the entry
 * number out of it. The table that knows the most cells wins, and its roles come back in the
 * header's own order.
 */
#include "exchange/csv_layouts.h"

#include "exchange/ascii_case.h"
namespace {

using R = CsvRole;


// Whether a header cell is the column's name, the entry's number read where "#" stands.
bool HeaderMatches(const std::string& cell, const char* pattern, int& number) {
  // Only spaces around the name are trimmed; those inside it must match the pattern exactly. A
  // cell that is empty or all spaces matches nothing.
  std::size_t at = 0, first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
  if (first == std::string::npos) return false;
  const std::string text = cell.substr(first, last - first + 1);
  number = 0;
  for (const char* p = pattern; *p; ++p) {
    if (*p == '#') {
      // At most four digits are taken, so the number stays within 9999 and cannot overflow; a
      // fifth digit then fails against the pattern's next character. "Address 12 - City" gives 12.
      const std::size_t start = at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 4) number = number * 10 + (text[at++] - '0');
      // At least one digit must stand here, so "E-mail Address" does not match "E-mail # Address".
      if (at == start) return false;
      continue;
    }
    if (at >= text.size() || AsciiLower(text[at]) != AsciiLower(*p)) return false;
    ++at;
  }
  // The cell must be used up too, or "Business Phone 2" would pass for "Business Phone".
  return at == text.size();
}

// The order of the layouts matters: on a tie MatchCsvLayout keeps the earlier one.
std::vector<CsvLayout> MakeLayouts() {
  // Address parts shared by the web mail's two layouts.
  const std::vector<CsvColumn> webAddress = {
      {"Address # - Type", R::kAside, 0},        {"Address # - Label", R::kAside, 0},
      {"Address # - Formatted", R::kFormattedAddress, 0}, {"Address # - Street", R::kStreet, 0},
      {"Address # - City", R::kCity, 0},         {"Address # - PO Box", R::kPoBox, 0},
      {"Address # - Region", R::kRegion, 0},     {"Address # - Postal Code", R::kPostalCode, 0},
      {"Address # - Country", R::kCountry, 0},   {"Address # - Extended Address", R::kExtended, 0},
      {"E-mail # - Type", R::kAside, 0},         {"E-mail # - Label", R::kAside, 0},
      {"E-mail # - Value", R::kEmail, 0},        {"Phone # - Type", R::kPhoneLabel, 0},
      {"Phone # - Label", R::kPhoneLabel, 0},    {"Phone # - Value", R::kPhone, 0},
      {"Website # - Type", R::kAside, 0},        {"Website # - Label", R::kAside, 0},
      {"Website # - Value", R::kUrl, 0},         {"Notes", R::kNotes, 0},
  };
  // Takes `a` by value and returns it extended, so the shared columns stay untouched for the
  // second layout.
  auto with = [](std::vector<CsvColumn> a, const std::vector<CsvColumn>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<CsvLayout> layouts;
  layouts.push_back({"web mail (older)",
                     with({{"Name", R::kFullName, 0},
                           {"Given Name", R::kGiven, 0},
                           {"Additional Name", R::kMiddle, 0},
                           {"Family Name", R::kFamily, 0},
                           {"Group Membership", R::kGroups, 0},
                           {"Organization # - Type", R::kAside, 0},
                           {"Organization # - Name", R::kOrganization, 0}},
                          webAddress),
                     " ::: "});
  layouts.push_back({"web mail",
                     with({{"First Name", R::kGiven, 0},
                           {"Middle Name", R::kMiddle, 0},
                           {"Last Name", R::kFamily, 0},
                           {"File As", R::kAside, 0},
                           {"Organization Name", R::kOrganization, 0},
                           {"Labels", R::kGroups, 0}},
                          webAddress),
                     " ::: "});
  // The desktop suite's three addresses: business, home, other.
  std::vector<CsvColumn> suite = {{"First Name", R::kGiven, 0},
                                  {"Middle Name", R::kMiddle, 0},
                                  {"Last Name", R::kFamily, 0},
                                  {"Company", R::kOrganization, 0},
                                  {"E-mail Address", R::kEmail, 1},
                                  {"E-mail Type", R::kAside, 1},
                                  {"E-mail Display Name", R::kAside, 1},
                                  {"E-mail # Address", R::kEmail, 0},
                                  {"E-mail # Type", R::kAside, 0},
                                  {"E-mail # Display Name", R::kAside, 0},
                                  {"Web Page", R::kUrl, 1},
                                  {"Personal Web Page", R::kUrl, 2},
                                  {"Notes", R::kNotes, 0},
                                  {"Categories", R::kGroups, 0},
                                  {"Gender", R::kAside, 0},
                                  {"Priority", R::kAside, 0},
                                  {"Sensitivity", R::kAside, 0},
                                  {"Private", R::kAside, 0}};
  const char* const places[] = {"Business", "Home", "Other"};
  // CsvColumn keeps only a pointer to its name, so these assembled names are static: the pointers
  // must last as long as the layouts, and the vector must not change once they are taken.
  static const std::vector<std::string> suiteAddress = [&] {
    std::vector<std::string> n;
    for (const char* place : places)
      for (const char* part : {" Street", " Street 2", " Street 3", " City", " State", " Postal Code",
                               " Country/Region", " Country", " Address PO Box"})
        n.push_back(std::string(place) + part);
    return n;
  }();
  const R parts[] = {R::kStreet, R::kStreetMore, R::kStreetMore, R::kCity, R::kRegion,
                     R::kPostalCode, R::kCountry, R::kCountry, R::kPoBox};
  // Nine names a place, in the same order as `parts`: index 12 is "Home City", 12 % 9 = 3 gives
  // kCity and 12 / 9 + 1 = 2 the second address. A suffix added above needs its role in `parts`
  // and both nines changed.
  for (std::size_t i = 0; i < suiteAddress.size(); ++i)
    suite.push_back({suiteAddress[i].c_str(), parts[i % 9], static_cast<int>(i / 9) + 1});
  // These names carry no usable entry number, so each gets its own, 1 to 15, and no two phones
  // fall into one entry.
  int phone = 0;
  for (const char* name : {"Assistant's Phone", "Business Phone", "Business Phone 2", "Callback", "Car Phone",
                           "Company Main Phone", "Home Phone", "Home Phone 2", "ISDN", "Mobile Phone",
                           "Other Phone", "Pager", "Primary Phone", "Radio Phone", "TTY/TDD Phone"})
    suite.push_back({name, R::kPhone, ++phone});
  // The count runs on from the phones, 16 to 18, so that a fax never shares an entry with a phone.
  for (const char* name : {"Business Fax", "Home Fax", "Other Fax"}) suite.push_back({name, R::kFax, ++phone});
  layouts.push_back({"desktop mail suite", suite, ";"});
  // Entries only tie together columns of one kind: Work Phone is phone 1, while the work address
  // is address 2. The fax takes number 3 in the phones' own series.
  layouts.push_back({"open-source mail client",
                     {{"First Name", R::kGiven, 0},        {"Last Name", R::kFamily, 0},
                      {"Display Name", R::kFullName, 0},   {"Nickname", R::kUnknown, 0},
                      {"Primary Email", R::kEmail, 1},     {"Secondary Email", R::kEmail, 2},
                      {"Work Phone", R::kPhone, 1},        {"Home Phone", R::kPhone, 2},
                      {"Fax Number", R::kFax, 3},          {"Pager Number", R::kPhone, 4},
                      {"Mobile Number", R::kPhone, 5},     {"Home Address", R::kStreet, 1},
                      {"Home Address 2", R::kStreetMore, 1}, {"Home City", R::kCity, 1},
                      {"Home State", R::kRegion, 1},       {"Home ZipCode", R::kPostalCode, 1},
                      {"Home Country", R::kCountry, 1},    {"Work Address", R::kStreet, 2},
                      {"Work Address 2", R::kStreetMore, 2}, {"Work City", R::kCity, 2},
                      {"Work State", R::kRegion, 2},       {"Work ZipCode", R::kPostalCode, 2},
                      {"Work Country", R::kCountry, 2},    {"Organization", R::kOrganization, 0},
                      {"Web Page 1", R::kUrl, 1},          {"Web Page 2", R::kUrl, 2},
                      {"Notes", R::kNotes, 0}},
                     ","});
  return layouts;
}

}  // namespace

const std::vector<CsvLayout>& CsvLayouts() {
  // Returned by reference and never changed after it is built, which keeps the layout pointer in a
  // CsvLayoutMatch valid.
  static const std::vector<CsvLayout> layouts = MakeLayouts();
  return layouts;
}

CsvLayoutMatch MatchCsvLayout(const std::vector<std::string>& header) {
  CsvLayoutMatch best;
  for (const CsvLayout& layout : CsvLayouts()) {
    CsvLayoutMatch match;
    match.layout = &layout;
    for (const std::string& cell : header) {
      // Starts as kUnknown with entry 0, which is what a cell the layout does not know keeps.
      CsvColumnRole role;
      for (const CsvColumn& column : layout.columns) {
        int number = 0;
        if (!HeaderMatches(cell, column.header, number)) continue;
        // A fixed entry in the table goes before the number read from the header: "E-mail Address"
        // gives entry 1, "E-mail 3 Address" gives 3, and "Notes", with neither, gives 0.
        role = {column.role, column.entry ? column.entry : number};
        ++match.known;
        break;
      }
      // Added for unknown cells as well, so that columns[i] always describes header[i].
      match.columns.push_back(role);
    }
    // Strictly more, so a tie stays with the earlier layout: "First Name", "Last Name", "Notes"
    // scores 3 in three layouts and is read as "web mail". When no cell is known anywhere, `best`
    // keeps its null layout and empty columns.
    if (match.known > best.known) best = std::move(match);
  }
  return best;
}
