/*
 * Builds contact records for tests and converts them to and from raw file bytes. Each builder
 * starts from a record full of spaces and sets just the fields it is given, and WithAddress can be
 * wrapped around a finished record.
 */
#include "tests/support/contact_fixtures.h"

#include <cstdio>
#include <cstring>

namespace {

ContactRecord BlankContact() {
  ContactRecord r;
  // Fills the whole record with spaces, so fields that a builder leaves alone read as blank, not
  // as zero bytes.
  std::memset(&r, ' ', sizeof r);
  return r;
}

}  // namespace

ContactRecord Individual(std::string_view lastName, std::string_view firstName,
                         std::string_view phone, bool personal) {
  ContactRecord r = BlankContact();
  r.category.bytes[0] = personal ? category::kPersonalIndividual : category::kPublicIndividual;
  r.lastName.Set(lastName);
  r.firstName.Set(firstName);
  r.phone.Set(phone);
  return r;
}

ContactRecord Organization(std::string_view name, std::string_view phone, bool personal) {
  ContactRecord r = BlankContact();
  r.category.bytes[0] = personal ? category::kPersonalOrganization : category::kPublicOrganization;
  r.organization.Set(name);
  r.phone.Set(phone);
  return r;
}

// Works on its own copy, so the record passed in is unchanged.
ContactRecord WithAddress(ContactRecord r, std::string_view line1, std::string_view line2,
                          std::string_view city, std::string_view state, std::string_view zip,
                          std::string_view country) {
  r.address1.Set(line1);
  r.address2.Set(line2);
  r.city.Set(city);
  r.state.Set(state);
  r.zip.Set(zip);
  r.country.Set(country);
  return r;
}

std::vector<ContactRecord> NumberedContacts(int n) {
  std::vector<ContactRecord> records;
  records.reserve(n);
  for (int i = 1; i <= n; ++i) {
    char number[16];
    // Zero padding keeps text order equal to number order up to 9999; without it "10" would sort
    // before "2".
    std::snprintf(number, sizeof number, "%04d", i);
    records.push_back(Individual(std::string("Contact ") + number,
                                 std::string("First ") + number,
                                 std::string("555-") + number));
  }
  return records;
}

std::string ContactBytes(const std::vector<ContactRecord>& records) {
  std::string bytes(records.size() * sizeof(ContactRecord), '\0');
  // An empty vector's data() may be null, which memcpy must not be given.
  if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
  return bytes;
}

std::vector<ContactRecord> RecordsOf(const std::string& bytes) {
  // Whole-number division drops an incomplete last record.
  std::vector<ContactRecord> records(bytes.size() / sizeof(ContactRecord));
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(ContactRecord));
  return records;
}
