// Text from outside (UTF-8) into the PC character set the record holds: composed first,
// so that a letter written with a combining accent finds its PC form; then each word
// holding a letter the PC set lacks is spelt in Latin letters as a whole (so a Greek or
// Cyrillic word reads as one), and what the PC set still lacks is taken to its plain
// letter. Only what even that cannot render becomes "?".
#pragma once

#include <string>
#include <string_view>

struct PcTextCounts {
  long transliterated = 0;  // characters without a PC form, spelt in Latin letters
  long lost = 0;            // characters stored as "?"
};

std::string PcText(std::string_view utf8, PcTextCounts& counts);
