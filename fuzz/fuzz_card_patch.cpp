// A card from outside brought up to date with a record: whatever the card holds and
// whatever the record's fields say, the patched text is one card that reads again; and
// where the fields changed hold plain words, it reads back as the record it was patched
// from (the line patched is the one the reader takes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "exchange/card_patch.h"
#include "exchange/contact_mapping.h"
#include "exchange/exchange_error.h"
#include "exchange/field_merge.h"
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

  // Plain words: letters, digits in the numbers; the category and the stamp as they were.
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr std::size_t kCategory = 0, kPhone = 4, kExtension = 5, kFax = 6;
  const std::size_t kStamp = kContactFields.size() - 1;
  edited = record;
  changed[kCategory] = changed[kStamp] = false;
  for (std::size_t f = 1; f < kStamp; ++f) {
    if (!changed[f]) continue;
    const std::size_t width = kContactFields[f].width;
    std::string word;
    for (std::size_t i = 0, n = 1 + (data[f % 3] + f) % std::min<std::size_t>(width, 6); i < n; ++i) {
      const auto b = static_cast<unsigned char>(text[(f * 31 + i) % text.size()]);
      word += f == kPhone || f == kExtension || f == kFax ? static_cast<char>('0' + b % 10) : kLetters[b % 52];
    }
    char* field = reinterpret_cast<char*>(&edited) + kContactFields[f].offset;
    std::memset(field, ' ', width);
    std::memcpy(field, word.data(), word.size());
  }
  ContactRecord read;
  const std::vector<VCard> again = ReadVCards(PatchCard(text, edited, changed));
  if (again.size() != 1 || !ContactOfVCard(again[0], read, tally)) std::abort();
  FieldSet differ = ChangedFields(edited, read) & changed;
  if (edited.phone.IsBlank()) differ[kExtension] = false;  // an extension of no number is not written
  if (differ.any()) std::abort();
  return 0;
}
