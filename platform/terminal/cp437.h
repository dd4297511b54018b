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
// Whether the bytes are well-formed UTF-8.
bool ValidUtf8(std::string_view text);
// CP437 bytes as UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);
// UTF-8 as CP437 bytes; characters CP437 lacks are dropped.
std::string Utf8ToCp437(std::string_view utf8);
// The same, except that a character CP437 lacks, or a byte that is not UTF-8, becomes
// "?" and is counted in `replaced`.
std::string Utf8ToCp437(std::string_view utf8, long* replaced);

// How a byte shows on a terminal whose character set is not UTF-8: frames and shades as
// the terminal's line-drawing set (`lineDrawing` is the VT100 letter: 'q' the horizontal
// line, 'l' the top left corner, 'a' the shade), the other glyphs as themselves where
// the character set has them (`has` says so) and as an ASCII stand-in where not.
struct NarrowCell {
  char32_t ch;
  bool lineDrawing;
};
NarrowCell NarrowCellFor(std::uint8_t byte, bool (*has)(char32_t));
