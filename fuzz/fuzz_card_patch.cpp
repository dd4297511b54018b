// A card from outside brought up to date with a record: whatever the card holds and
// whatever the record's fields say, the patched text is one card that reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "exchange/card_patch.h"
#include "exchange/contact_mapping.h"
#include "exchange/exchange_error.h"
#include "exchange/vcard_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // Three bytes choose the fields that changed; the rest is the card, whose bytes also
  // give the changed fields their texts.
  const unsigned long mask = data[0] | data[1] << 8 | (data[2] & 0x1F) << 16;
  const std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);
  ContactRecord record;
  ImportTally tally;
  try {
    const std::vector<VCard> cards = ReadVCards(text);
    if (cards.size() != 1 || !ContactOfVCard(cards[0], record, tally)) return 0;
  } catch (const ExchangeError&) {
    return 0;
  }
  ContactRecord edited = record;
  FieldSet changed;
  for (std::size_t f = 0; f < kContactFields.size(); ++f) {
    if (!(mask >> f & 1)) continue;
    changed[f] = true;
    char* field = reinterpret_cast<char*>(&edited) + kContactFields[f].offset;
    const std::size_t width = kContactFields[f].width;
    for (std::size_t i = 0; i < width; ++i) field[i] = text[(f * 31 + i) % text.size()];
  }
  try {
    const std::string patched = PatchCard(text, edited, changed);
    if (ReadVCards(patched).size() != 1) std::abort();
  } catch (const ExchangeError&) {
    std::abort();  // a card that read before reads after
  }
  return 0;
}
