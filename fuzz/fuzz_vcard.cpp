// vCard files: every card read and mapped to a contact, as import does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/contact_mapping.h"
#include "exchange/exchange_error.h"
#include "exchange/vcard_reader.h"

// Reads the input as cards, maps each to a contact in the callback and takes its property values
// apart. An ExchangeError ends the reading quietly, and the character set conversion then still
// runs on the whole raw input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ImportTally tally;
  try {
    ReadVCards(text, [&](const VCard& card) {
      ContactRecord record;
      ContactOfVCard(card, record, tally);
      for (const VCardProperty& p : card.properties) {
        UnescapeText(p.value);
        SplitValue(p.value, ';');
      }
    });
  } catch (const ExchangeError&) {
  }
  Utf8OrWindows1252(text);
  return 0;
}
