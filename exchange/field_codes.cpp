/*
 * Turns country and US state names into codes by looking them up in two hash tables, each built by
 * the first call that needs it and only read afterwards. Names entered in a table and the name
 * asked for go through the same Key folding, so a change to it reaches both sides together.
 * Entries go in with emplace, which keeps the first code given for a key, so the order of
 * insertion settles any clash.
 */
#include "exchange/field_codes.h"

#include <unicode/locid.h>
#include <unicode/uenum.h>
#include <unicode/uregion.h>
#include <unicode/unistr.h>

#include <unordered_map>

namespace {

// Names compared as the same: case folded, dots dropped, blanks single.
std::string Key(std::string_view text) {
  icu::UnicodeString name =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // Folding is done on the Unicode text, before it becomes bytes, so that letters beyond ASCII
  // match in either case too.
  name.foldCase();
  std::string folded, key;
  name.toUTF8String(folded);
  // Going byte by byte is sound in UTF-8: no byte of a longer character equals a dot, a blank or a
  // tab.
  for (char c : folded) {
    if (c == '.') continue;
    if (c == ' ' || c == '\t') {
      // A blank goes in only after another character, so leading ones vanish: " Washington  D.C."
      // ends as "washington dc".
      if (!key.empty() && key.back() != ' ') key += ' ';
      continue;
    }
    key += c;
  }
  while (!key.empty() && key.back() == ' ') key.pop_back();
  return key;
}

using CodeTable = std::unordered_map<std::string, std::string>;

CodeTable MakeCountryTable() {
  CodeTable table;
  UErrorCode status = U_ZERO_ERROR;
  UEnumeration* regions = uregion_getAvailable(URGN_TERRITORY, &status);
  if (U_FAILURE(status)) return table;
  const icu::Locale english("en");
  while (const char* code = uenum_next(regions, nullptr, &status)) {
    if (U_FAILURE(status) || std::string_view(code).size() != 2) break;
    icu::Locale region("und", code);
    icu::UnicodeString name;
    std::string text;
    region.getDisplayCountry(english, name);
    table.emplace(Key(name.toUTF8String(text)), code);
    // In the language most spoken there, as people there write their address.
    icu::Locale native = region;
    // A status of its own, so that a failure here costs only the native name and does not end the
    // loop over the regions.
    UErrorCode likely = U_ZERO_ERROR;
    native.addLikelySubtags(likely);
    if (U_SUCCESS(likely)) {
      name.remove();
      // toUTF8String appends, so without this the key would be the English name with the native
      // one behind it.
      text.clear();
      region.getDisplayCountry(icu::Locale(native.getLanguage()), name);
      table.emplace(Key(name.toUTF8String(text)), code);
    }
    // An empty three-letter code is not entered, since its key would make a blank name match that
    // region.
    if (const char* iso3 = region.getISO3Country(); iso3 && *iso3) table.emplace(Key(iso3), code);
  }
  uenum_close(regions);
  // Names in everyday use beside the official ones.
  for (const auto& [alias, code] : std::initializer_list<std::pair<const char*, const char*>>{
           {"United States of America", "US"}, {"U.S.", "US"}, {"U.S.A.", "US"}, {"America", "US"},
           {"Great Britain", "GB"}, {"UK", "GB"}, {"England", "GB"}, {"Scotland", "GB"}, {"Wales", "GB"},
           {"Northern Ireland", "GB"}, {"Holland", "NL"}, {"The Netherlands", "NL"}, {"Russia", "RU"},
           {"South Korea", "KR"}, {"Korea", "KR"}, {"Czech Republic", "CZ"}})
    table.emplace(Key(alias), code);
  return table;
}

// Kept apart from the countries because a name can be in both: "Georgia" is GE there and GA here.
CodeTable MakeStateTable() {
  static const char* const kStates[][2] = {
      {"Alabama", "AL"}, {"Alaska", "AK"}, {"Arizona", "AZ"}, {"Arkansas", "AR"}, {"California", "CA"},
      {"Colorado", "CO"}, {"Connecticut", "CT"}, {"Delaware", "DE"}, {"District of Columbia", "DC"},
      {"Florida", "FL"}, {"Georgia", "GA"}, {"Hawaii", "HI"}, {"Idaho", "ID"}, {"Illinois", "IL"},
      {"Indiana", "IN"}, {"Iowa", "IA"}, {"Kansas", "KS"}, {"Kentucky", "KY"}, {"Louisiana", "LA"},
      {"Maine", "ME"}, {"Maryland", "MD"}, {"Massachusetts", "MA"}, {"Michigan", "MI"}, {"Minnesota", "MN"},
      {"Mississippi", "MS"}, {"Missouri", "MO"}, {"Montana", "MT"}, {"Nebraska", "NE"}, {"Nevada", "NV"},
      {"New Hampshire", "NH"}, {"New Jersey", "NJ"}, {"New Mexico", "NM"}, {"New York", "NY"},
      {"North Carolina", "NC"}, {"North Dakota", "ND"}, {"Ohio", "OH"}, {"Oklahoma", "OK"}, {"Oregon", "OR"},
      {"Pennsylvania", "PA"}, {"Rhode Island", "RI"}, {"South Carolina", "SC"}, {"South Dakota", "SD"},
      {"Tennessee", "TN"}, {"Texas", "TX"}, {"Utah", "UT"}, {"Vermont", "VT"}, {"Virginia", "VA"},
      {"Washington", "WA"}, {"West Virginia", "WV"}, {"Wisconsin", "WI"}, {"Wyoming", "WY"},
      {"American Samoa", "AS"}, {"Guam", "GU"}, {"Northern Mariana Islands", "MP"}, {"Puerto Rico", "PR"},
      {"U.S. Virgin Islands", "VI"}, {"Virgin Islands", "VI"}, {"Washington DC", "DC"}, {"Washington D.C.", "DC"}};
  CodeTable table;
  for (const auto& [name, code] : kStates) table.emplace(Key(name), code);
  return table;
}

std::string Lookup(const CodeTable& table, std::string_view name) {
  const auto it = table.find(Key(name));
  return it == table.end() ? std::string() : it->second;
}

}  // namespace

std::string CountryCodeOf(std::string_view name) {
  static const CodeTable table = MakeCountryTable();
  return Lookup(table, name);
}

// Only names are keys: "Texas" gives TX, but "TX" itself gives an empty string.
std::string StateCodeOf(std::string_view name) {
  static const CodeTable table = MakeStateTable();
  return Lookup(table, name);
}
