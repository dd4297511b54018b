/*
 * Builds contact records from one seeded random engine and hands them on as raw file bytes.
 * GenerateContacts calls MakeContact once per record, with the helpers drawing from the same
 * engine, and then orders the records by FilingKey if asked. Each draw moves the engine on, so
 * adding, dropping or reordering one changes what follows for the same seed. CarriedKeywords works
 * back from finished bytes and draws nothing.
 */
#include "bench/contact_generator.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "records/contact_record.h"

namespace {

// A hex escape swallows every hex digit that follows it, so a name with a letter from a to f right
// after the escape needs its literal split there.
const char* const kFirstNames[] = {
    "Anna", "Ben", "Clara", "David", "Elena", "Frank", "Grace", "Henry", "Iris", "Jonas",
    "Karin", "Leo", "Maria", "Nils", "Olga", "Paul", "Quinn", "Rosa", "Simon", "Tanja",
    "Ulrich", "Vera", "Walter", "Xenia", "Yusuf", "Zoe", "Jos\x82", "Ren\x82", "Bj\x94rn", "Fran\x87oise"};
// The names in small letters, such as smith and de la Cruz, depend on the folding in FilingKey: by
// raw bytes they would sort behind Zimmermann.
const char* const kLastNames[] = {
    "Abbott", "Baker", "Carver", "Dalton", "Ellison", "Fischer", "Garcia", "Hartmann",
    "Ivanova", "Jensen", "Keller", "Lindqvist", "Moreau", "Nakamura", "Olsen", "Peterson",
    "Quintero", "Rossi", "Schmidt", "Tanaka", "Underwood", "Vogel", "Whitfield", "Xavier",
    "Young", "Zimmermann", "de la Cruz", "O'Brien", "van Dijk", "M\x81ller", "smith", "MacLeod"};
const char* const kOrgWords[] = {
    "Acme", "Blue Ridge", "Cedar", "Delta", "Evergreen", "Fairview", "Granite", "Harbor",
    "Iron Gate", "Juniper", "Keystone", "Lakeside", "Meridian", "Northwind", "Oak Hill",
    "Pinnacle", "Riverside", "Summit", "Tristar", "Unity", "Valley", "Westgate"};
const char* const kOrgKinds[] = {"Supply", "Partners", "Consulting", "Foods", "Hardware",
                                 "Insurance", "Law Offices", "Medical Group", "Printing",
                                 "Travel", "Society", "Club"};
const char* const kOrgEnds[] = {"Inc.", "Ltd.", "Co.", "LLC", "", "& Sons"};
const char* const kStreets[] = {"Main St", "Oak Ave", "Maple Dr", "Church Rd", "Mill Lane",
                                "High St", "Park Blvd", "Elm Ct", "Station Rd", "Lake View"};
struct City {
  const char* name;
  const char* state;
};
const City kCities[] = {{"Springfield", "IL"}, {"Portland", "OR"},  {"Madison", "WI"},
                        {"Austin", "TX"},      {"Burlington", "VT"}, {"Boulder", "CO"},
                        {"Savannah", "GA"},    {"Ann Arbor", "MI"},  {"Ithaca", "NY"},
                        {"Santa Fe", "NM"},    {"Duluth", "MN"},     {"Asheville", "NC"}};
// The slots are Field<14> and CHRISTMAS CARD fills one exactly, so a new keyword should have at
// most 14 characters.
const char* const kKeywords[] = {"CLIENT", "SUPPLIER", "~FAMILY", "~FRIENDS", "PRESS",
                                 "CHRISTMAS CARD", "BOARD", "VOLUNTEER"};

// Takes a true array, since N comes from its type. The standard fixes the numbers mt19937 returns
// but not what its distributions make of them, so a plain remainder gives the same pick
// everywhere.
template <class T, std::size_t N>
const T& Pick(std::mt19937& random, const T (&items)[N]) {
  return items[random() % N];
}

std::string Digits(std::mt19937& random, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>('0' + random() % 10);
  return s;
}

// Separate appends fix the order of the draws; inside one long + expression the digit groups could
// be drawn in a different order by another compiler.
std::string Phone(std::mt19937& random) {
  std::string phone = "(";
  phone += Digits(random, 3);
  phone += ") ";
  phone += Digits(random, 3);
  phone += '-';
  phone += Digits(random, 4);
  return phone;
}

// MM-DD-YYYY and the seconds since midnight in the general numeric form.
std::string Stamp(std::mt19937& random) {
  // One draw per statement, so that every compiler makes the same file from a seed.
  unsigned month = 1 + static_cast<unsigned>(random() % 12);
  // Ends at 28, so the day exists in February too.
  unsigned day = 1 + static_cast<unsigned>(random() % 28);
  unsigned year = 1995 + static_cast<unsigned>(random() % 31);
  char date[48];
  std::snprintf(date, sizeof date, "%02u-%02u-%04u", month, day, year);
  // Tenths of a second within a day, 0 to 863999. 360005 gives 36000.5, 36000 gives 3600 and 5
  // gives .5 without a leading zero; 0 leaves the text empty, which the last step turns into 0.
  unsigned tenths = random() % 864000;
  std::string seconds = tenths / 10 ? std::to_string(tenths / 10) : "";
  if (tenths % 10) {
    seconds += '.';
    seconds += std::to_string(tenths % 10);
  }
  if (seconds.empty()) seconds = "0";
  return std::string(date) + " " + seconds;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c += 32;
    else if (c == ' ' || c == '\'') c = '-';
  return s;
}

ContactRecord MakeContact(std::mt19937& random) {
  ContactRecord r;
  bool organization = random() % 10 < 3;
  bool personal = random() % 10 < 3;
  // 1 is a public individual, 2 a public organization, 3 a personal individual and 4 a personal
  // organization; FilingKey relies on 2 and 4 being the organizations.
  r.category.Set(std::string(1, static_cast<char>('1' + (organization ? 1 : 0) + (personal ? 2 : 0))));
  std::string org = Pick(random, kOrgWords);
  org += ' ';
  org += Pick(random, kOrgKinds);
  if (std::string end = Pick(random, kOrgEnds); !end.empty()) org += " " + end;
  if (organization) {
    r.lastName.Set("");
    r.firstName.Set("");
    r.organization.Set(org);
  } else {
    r.lastName.Set(Pick(random, kLastNames));
    r.firstName.Set(Pick(random, kFirstNames));
    r.organization.Set(random() % 3 == 0 ? org : "");
  }
  r.phone.Set(Phone(random));
  r.extension.Set(random() % 4 == 0 ? Digits(random, 1 + random() % 4) : "");
  r.fax.Set(random() % 3 == 0 ? Phone(random) : "");
  std::string mailName = organization ? "info" : Lower(r.firstName.Trimmed());
  r.email.Set(mailName + "@" + Lower(std::string(Pick(random, kOrgWords))) + ".example");
  // The cut to 12 characters can end on a space, which becomes a hyphen: Acme Supply Inc. gives
  // acme-supply-.
  r.url.Set(organization ? std::string("http://www.") + Lower(r.organization.Trimmed().substr(0, 12)) + ".example/" : "");
  std::string street = std::to_string(1 + random() % 9999);
  street += ' ';
  street += Pick(random, kStreets);
  r.address1.Set(street);
  r.address2.Set(random() % 5 == 0 ? std::string("Suite ") + std::to_string(100 + random() % 900) : "");
  const City& city = Pick(random, kCities);
  r.city.Set(city.name);
  r.state.Set(city.state);
  r.zip.Set(Digits(random, 5));
  r.country.Set("US");
  // Fills the first 0 to 3 slots and blanks the rest. The picks are independent, so a contact can
  // carry the same keyword twice.
  Field<14>* slots[] = {&r.keyword1, &r.keyword2, &r.keyword3};
  int keywords = static_cast<int>(random() % 4);
  for (int i = 0; i < 3; ++i) slots[i]->Set(i < keywords ? Pick(random, kKeywords) : "");
  r.notes1.Set(random() % 2 ? std::string("Met at the ") + std::to_string(1990 + random() % 30) + " trade fair" : "");
  r.notes2.Set(random() % 4 == 0 ? "Call before visiting" : "");
  r.stamp.Set(Stamp(random));
  return r;
}

// Organizations file under their own name, individuals under the last name. Only a to z are
// folded, and strings compare as unsigned bytes, so the name with \x81 after its M sorts behind
// Moreau.
std::string FilingKey(const ContactRecord& r) {
  char c = r.category[0];
  std::string key = c == '2' || c == '4' ? r.organization.Text() : r.lastName.Text();
  for (char& ch : key)
    if (ch >= 'a' && ch <= 'z') ch -= 32;
  return key;
}

}  // namespace

std::string GenerateContacts(long n, unsigned seed, bool sorted) {
  std::mt19937 random(seed);
  std::vector<ContactRecord> contacts;
  contacts.reserve(static_cast<std::size_t>(std::max(n, 0L)));
  for (long i = 0; i < n; ++i) contacts.push_back(MakeContact(random));
  if (sorted) {
    std::vector<std::string> keys;
    for (const ContactRecord& r : contacts) keys.push_back(FilingKey(r));
    std::vector<std::size_t> order(contacts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorting indices leaves the records in place until the final copy, and stability keeps equal
    // names in the order they were generated, so the result depends on the seed and count alone.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<ContactRecord> inOrder;
    inOrder.reserve(contacts.size());
    for (std::size_t i : order) inOrder.push_back(contacts[i]);
    contacts.swap(inOrder);
  }
  // The records' memory is the file's content, with no header or separators, so ContactRecord must
  // stay trivially copyable and free of padding. A count of zero or less gives an empty string.
  return std::string(reinterpret_cast<const char*>(contacts.data()), contacts.size() * sizeof(ContactRecord));
}

std::string CarriedKeywords(const std::string& contactBytes) {
  std::map<std::string, std::string> byCapitals;  // a keyword's capitals, then its text
  for (std::size_t at = 0; at + sizeof(ContactRecord) <= contactBytes.size(); at += sizeof(ContactRecord)) {
    ContactRecord r;
    std::memcpy(&r, contactBytes.data() + at, sizeof r);
    // emplace keeps the entry already there, so of two spellings that differ only in case the
    // first one met is written.
    for (const Field<14>* slot : {&r.keyword1, &r.keyword2, &r.keyword3})
      if (!slot->IsBlank()) byCapitals.emplace(UpperCase(slot->Text()), slot->Text());
  }
  std::string bytes;
  for (const auto& [capitals, text] : byCapitals) bytes += text;
  return bytes;
}

void WriteContactFile(const std::string& hostPath, long n, unsigned seed, bool sorted) {
  WriteFile(hostPath, GenerateContacts(n, seed, sorted));
}

void WriteFile(const std::string& hostPath, const std::string& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One test covers a failed open, write or flush, since the stream stays failed. Left to the
  // destructor, a flush error would go unnoticed.
  if (!out.flush()) throw std::runtime_error("cannot write " + hostPath);
}
