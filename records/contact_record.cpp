#include "records/contact_record.h"

#include <cstring>

void ContactRecord::Blank() { std::memset(static_cast<void*>(this), ' ', sizeof *this); }

char CategoryCode(bool organization, bool personal) {
  return static_cast<char>('1' + (organization ? 1 : 0) + (personal ? 2 : 0));
}

bool IsValidCategory(char code) { return code >= '1' && code <= '4'; }
bool IsOrganization(char code) { return code == '2' || code == '4'; }
bool IsPersonal(char code) { return code == '3' || code == '4'; }

// A record of no known category (a damaged or zero-filled one) files under its last
// name, like an individual: the list never shows it, but lookups and sorting still need
// a key for it.
std::string FilingName(const ContactRecord& record) {
  return IsOrganization(record.category[0]) ? record.organization.Text()
                                            : record.lastName.Text();
}

unsigned char UpperCaseChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  switch (c) {
    case 135: return 128;  // ç Ç
    case 129: return 154;  // ü Ü
    case 130: return 144;  // é É
    case 132: return 142;  // ä Ä
    case 134: return 143;  // å Å
    case 145: return 146;  // æ Æ
    case 148: return 153;  // ö Ö
    case 164: return 165;  // ñ Ñ
    default: return c;
  }
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(UpperCaseChar(static_cast<unsigned char>(c)));
  return text;
}

std::string InsertKey(const ContactRecord& record) {
  // FilingName's text, read in place: a merge asks for the key of every contact.
  const std::string_view name = IsOrganization(record.category[0])
                                    ? std::string_view(record.organization.bytes.data(), record.organization.kWidth)
                                    : std::string_view(record.lastName.bytes.data(), record.lastName.kWidth);
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = name.find_last_not_of(' ');
  std::string key(name.substr(first, last - first + 1));
  for (char& c : key) c = static_cast<char>(UpperCaseChar(static_cast<unsigned char>(c)));
  return key;
}
