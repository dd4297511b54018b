// Contacts as a user can type them (printable code page 437, a valid category), out to a
// vCard and a CSV row and back in: every byte must come back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/contact_mapping.h"
#include "exchange/csv.h"
#include "exchange/phone_extension.h"
#include "exchange/vcard_reader.h"

namespace {

std::string Bytes(const ContactRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

[[noreturn]] void Differs(const char* how, const ContactRecord& in, const ContactRecord& out, const std::string& text) {
  const std::string a = Bytes(in), b = Bytes(out);
  std::size_t at = 0;
  while (at < a.size() && a[at] == b[at]) ++at;
  std::fprintf(stderr, "%s round trip differs at byte %zu\nin:  [%s]\nout: [%s]\n%s\n", how, at, a.c_str(), b.c_str(),
               text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  ContactRecord record;
  std::memset(&record, ' ', sizeof record);
  static const char kCategories[] = "1234";
  record.category.Set(std::string(1, kCategories[data[0] % 4]));
  // The text fields, without the stamp; each byte printable.
  char* fields = reinterpret_cast<char*>(&record) + 1;
  const std::size_t textLength = offsetof(ContactRecord, stamp) - 1;
  for (std::size_t i = 1; i < size && i <= textLength; ++i) {
    const unsigned char b = data[i];
    fields[i - 1] = static_cast<char>(b < 32 || b == 127 ? ' ' : b);
  }
  record.stamp.Set("12-24-2026 36000.55");
  // An address, a URL, an extension and keywords come in without blanks before them.
  const auto stripped = [](std::string text) { return text.erase(0, text.find_first_not_of(' ')); };
  record.email.Set(stripped(record.email.Text()));
  record.url.Set(stripped(record.url.Text()));
  record.extension.Set(stripped(record.extension.Text()));
  for (auto* keyword : {&record.keyword1, &record.keyword2, &record.keyword3}) keyword->Set(stripped(keyword->Text()));

  // An organization's card names it, and a person's card that names no one is given a
  // name from its FN (as phones write them): records stored without those names come back
  // with them.
  const auto blank = [](const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; };
  // An extension of no number is written nowhere; a number that ends as an extension is
  // written (" x 12", "#12") is read back as one.
  if (blank(record.phone.Text())) record.extension.Set("");
  if (!SplitExtension(record.phone.Trimmed()).extension.empty()) return 0;
  const bool nameless = blank(record.lastName.Text()) && blank(record.firstName.Text());
  if (IsOrganization(record.category[0]) ? blank(record.organization.Text()) : nameless) return 0;

  std::string card;
  AppendVCard(card, record, "uid");
  const std::vector<VCard> cards = ReadVCards(card);
  ImportTally tally;
  ContactRecord back;
  std::memset(&back, ' ', sizeof back);
  if (cards.size() != 1 || !ContactOfVCard(cards[0], back, tally)) Differs("vCard (lost)", record, back, card);
  if (Bytes(back) != Bytes(record)) Differs("vCard", record, back, card);

  const std::string csv = CsvOfContacts({record});
  const std::vector<ContactRecord> rows = ContactsOfCsv(csv, tally);
  if (rows.size() != 1) Differs("CSV (lost)", record, back, csv);
  if (Bytes(rows[0]) != Bytes(record)) Differs("CSV", record, rows[0], csv);
  return 0;
}
