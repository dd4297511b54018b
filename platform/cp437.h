// Code page 437, the PC's character set, against Unicode. Used only at the terminal edge.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The Unicode character a byte shows as (0 shows as a blank; 1-31 and 127 are the PC
// glyphs such as the pointer and the diamond).
char32_t Cp437ToUnicode(std::uint8_t byte);
// The byte for a typed character, or none when code page 437 lacks it.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

void AppendUtf8(std::string& out, char32_t ch);
// CP437 bytes as UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);
// UTF-8 as CP437 bytes; characters CP437 lacks are dropped.
std::string Utf8ToCp437(std::string_view utf8);
