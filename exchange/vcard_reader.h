// vCard files as phones, mail clients and servers write them (versions 2.1, 3.0 and 4.0):
// folded lines joined, quoted-printable and character sets decoded to UTF-8, each line
// split into group, name, parameters and value.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_error.h"

struct VCardParameter {
  std::string name;                 // upper case; a bare 2.1 parameter (TEL;CELL) is TYPE
  std::vector<std::string> values;  // as written, commas split
};

struct VCardProperty {
  std::string name;  // upper case, without its group
  std::vector<VCardParameter> parameters;
  std::string value;  // UTF-8, still escaped as written
  long line = 0;      // where it starts in the file

  // Whether a TYPE value (any letter case) is `type`.
  bool HasType(std::string_view type) const;
  // The first value of a parameter, or empty.
  std::string Parameter(std::string_view name) const;
};

struct VCard {
  std::string version;  // "2.1", "3.0" or "4.0"
  long line = 0;        // of its BEGIN
  std::vector<VCardProperty> properties;
};

// Limits against files no address book writes: one logical line (a photo included), and
// properties of one name in a card.
constexpr std::size_t kMaxVCardLine = 16 << 20;
constexpr std::size_t kMaxPropertiesOfOneName = 200;

// Every card of `text`. Throws ExchangeError naming the line for anything that is not a
// well-formed sequence of cards.
std::vector<VCard> ReadVCards(std::string_view text);
// A card that cannot be read (`card`), or text between cards that is none; named by its line.
using BadCardHandler = std::function<void(const ExchangeError& fault, bool card)>;
// The same, each card handed to `each` as soon as it is read (and gone afterwards). With
// `bad`, a card that cannot be read is handed to it and skipped, and the others come in;
// only a text that is no vCard at all (anything but a card before its first card, or
// binary data) still throws.
void ReadVCards(std::string_view text, const std::function<void(const VCard&)>& each,
                const BadCardHandler& bad = nullptr);

// Text that is UTF-8 as it stands; any other is taken as a Windows program saves text,
// in code page 1252.
std::string Utf8OrWindows1252(std::string_view text);
std::string Windows1252ToUtf8(std::string_view text);

// A text value without its escapes: \n is a line break, \, \; \: and \\ the character.
std::string UnescapeText(std::string_view value);
// A value split at the separator where it is not escaped, each part unescaped (N, ADR,
// ORG at ";"; CATEGORIES at ",").
std::vector<std::string> SplitValue(std::string_view value, char separator);
