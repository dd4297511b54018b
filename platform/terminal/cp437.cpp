/*
 * Translates between code page 437 bytes and Unicode through one 256-entry table built at compile
 * time. The map for the other direction is derived from that table on first use, so the two cannot
 * drift apart. The UTF-8 routines work one character at a time on top of these lookups, and
 * NarrowCellFor chooses a substitute where the terminal cannot take UTF-8.
 */
#include "platform/terminal/cp437.h"

#include <array>
#include <unordered_map>

namespace {

constexpr std::array<char32_t, 256> kTable = [] {
  std::array<char32_t, 256> t{};
  constexpr char32_t low[32] = {
      0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
      0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
      0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  constexpr char32_t high[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
      0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
      0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
      0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
      0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
      0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
      0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
      0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
      0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
      0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
      0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  for (int i = 0; i < 32; ++i) t[i] = low[i];
  for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
  t[127] = 0x2302;
  // The upper half is stored from 0, so byte 130 is high[2], U+00E9.
  for (int i = 0; i < 128; ++i) t[128 + i] = high[i];
  return t;
}();

// An ASCII character for each byte, close to its glyph: é as e, ╔ as +.
constexpr char kStandIns[] =
    " oO*****#o#mfdd*><|!PS_|^v><L-^v !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>:##|++++++|+++++"
    "++++-++++++++-+++++++++++++#####aBGpSsutFOOd8fen=+><()/~o..vn2# ";
static_assert(sizeof kStandIns == 257);

// The VT100 line-drawing letters of bytes 176-218 (shades, then the single and double
// frames, doubled lines drawn single); a space where there is none.
constexpr char kLineDrawing[] = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
static_assert(sizeof kLineDrawing == 219 - 176 + 1);

}  // namespace

NarrowCell NarrowCellFor(std::uint8_t byte, bool (*has)(char32_t)) {
  // Frames and shades are settled first, before `has` is asked: byte 196 is index 20, giving 'q'
  // with the line-drawing flag set.
  if (byte >= 176 && byte <= 218 && kLineDrawing[byte - 176] != ' ')
    return {static_cast<char32_t>(kLineDrawing[byte - 176]), true};
  const char32_t ch = Cp437ToUnicode(byte);
  if (ch < 0x80 || has(ch)) return {ch, false};
  return {static_cast<char32_t>(kStandIns[byte]), false};
}

char32_t Cp437ToUnicode(std::uint8_t byte) { return kTable[byte]; }

std::optional<std::uint8_t> UnicodeToCp437(char32_t ch) {
  if (ch >= 32 && ch < 127) return static_cast<std::uint8_t>(ch);  // the printable ASCII, as themselves
  static const std::unordered_map<char32_t, std::uint8_t> reverse = [] {
    std::unordered_map<char32_t, std::uint8_t> m;
    // Counting down lets the lowest byte win if two share a character. Byte 0 is left out because
    // it shows as a blank, which must map back to 32.
    for (int i = 255; i >= 1; --i) m[kTable[i]] = static_cast<std::uint8_t>(i);
    m[U' '] = 32;
    return m;
  }();
  auto it = reverse.find(ch);
  // Control characters end here too: the table holds glyphs for bytes 1-31 and 127, not the codes
  // themselves, so a newline has no byte.
  if (it == reverse.end()) return std::nullopt;
  return it->second;
}

// The lead byte tells the length and each later byte carries six bits: U+00E9 becomes C3 A9, and
// U+2554 becomes E2 95 94.
void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) AppendUtf8(out, Cp437ToUnicode(b));
  return out;
}

bool ValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // C0 and C1 are refused because they could only begin a two-byte form of an ASCII character.
    if (extra < 0 || (extra == 1 && b < 0xC2)) return false;
    for (int k = 1; k <= extra; ++k)
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

std::string Utf8ToCp437(std::string_view utf8) { return Utf8ToCp437(utf8, nullptr); }

std::string Utf8ToCp437(std::string_view utf8, long* replaced) {
  std::string out;
  out.reserve(utf8.size());
  auto missing = [&] {
    // Without a counter the character is dropped silently. With one, the count is added to what
    // the caller already had there, so it must be set beforehand.
    if (!replaced) return;
    out += '?';
    ++*replaced;
  };
  std::size_t i = 0;
  while (i < utf8.size()) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t ch;
    int extra;
    if (b < 0x80) { ch = b; extra = 0; }
    else if ((b & 0xE0) == 0xC0) { ch = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { ch = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { ch = b & 0x07; extra = 3; }
    else { ++i; missing(); continue; }  // a stray continuation byte
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) { ok = false; break; }
      // For C3 A9 the lead byte leaves 3, and (3 << 6) | 0x29 gives 0xE9, which becomes byte 130.
      ch = (ch << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    // Only the lead byte is skipped, so the bytes after it are read afresh: E2 41 gives "?A" when
    // counting, and E2 95 at the end of the text counts twice.
    if (!ok) { ++i; missing(); continue; }
    i += extra + 1;
    if (auto byte = UnicodeToCp437(ch)) out += static_cast<char>(*byte);
    else missing();
  }
  return out;
}
