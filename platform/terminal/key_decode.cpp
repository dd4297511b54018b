#include "platform/terminal/key_decode.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/terminal/cp437.h"

namespace {

// Scan codes of the function keys F1-F12 alone, with Shift, Ctrl and Alt.
struct FunctionRow {
  std::uint8_t f1to10;
  std::uint8_t f11, f12;
};
constexpr FunctionRow kPlainF{59, 133, 134}, kShiftF{84, 135, 136}, kCtrlF{94, 137, 138},
    kAltF{104, 139, 140};

std::optional<DosKey> FunctionKey(const FunctionRow& row, int n) {
  if (n >= 1 && n <= 10) return keys::Scan(static_cast<std::uint8_t>(row.f1to10 + n - 1));
  if (n == 11) return keys::Scan(row.f11);
  if (n == 12) return keys::Scan(row.f12);
  return std::nullopt;
}

// xterm numbers the modified function keys on: F13-F24 are Shift+F1-F12, F25-F36 Ctrl,
// F37-F48 Ctrl+Shift (no DOS code), F49-F60 Alt.
std::optional<DosKey> NumberedFunctionKey(int n) {
  if (n <= 12) return FunctionKey(kPlainF, n);
  if (n <= 24) return FunctionKey(kShiftF, n - 12);
  if (n <= 36) return FunctionKey(kCtrlF, n - 24);
  if (n <= 48) return std::nullopt;
  if (n <= 60) return FunctionKey(kAltF, n - 48);
  return std::nullopt;
}

std::optional<DosKey> DecodeKeyCode(wint_t code) {
  using namespace keys;
  if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(63)))
    return NumberedFunctionKey(static_cast<int>(code - KEY_F0));
  switch (code) {
    // Shifted cursor keys gave the plain codes on the PC keyboard.
    case KEY_UP: case KEY_SR: return Up;
    case KEY_DOWN: case KEY_SF: return Down;
    case KEY_LEFT: case KEY_SLEFT: return Left;
    case KEY_RIGHT: case KEY_SRIGHT: return Right;
    // Find and Select sit where Home and End are on terminals with a VT220 keypad.
    case KEY_HOME: case KEY_SHOME: case KEY_A1: case KEY_FIND: return Home;
    case KEY_END: case KEY_SEND: case KEY_C1: case KEY_SELECT: return End;
    case KEY_PPAGE: case KEY_SPREVIOUS: case KEY_A3: return PgUp;
    case KEY_NPAGE: case KEY_SNEXT: case KEY_C3: return PgDn;
    case KEY_IC: case KEY_SIC: return Ins;
    case KEY_DC: case KEY_SDC: return Del;
    case KEY_BACKSPACE: return Backspace;
    case KEY_ENTER: return Enter;
    case KEY_BTAB: return Scan(15);  // Shift+Tab
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<DosKey> DecodeKey(int status, wint_t ch) {
  if (status == KEY_CODE_YES) return DecodeKeyCode(ch);
  if (status != OK) return std::nullopt;
  switch (ch) {
    case 0: return keys::Scan(3);  // Ctrl+@
    case 8: case 127: return keys::Backspace;
    case 10: case 13: return keys::Enter;
    default: break;
  }
  if (ch < 32) return keys::Char(static_cast<std::uint8_t>(ch));
  // A typed or pasted glyph of the control codes (a bullet, an arrow) must not act as
  // the control key that shares its byte.
  if (auto byte = UnicodeToCp437(static_cast<char32_t>(ch)); byte && *byte >= 32 && *byte != 127)
    return keys::Char(*byte);
  return std::nullopt;
}

std::optional<DosKey> DecodeNamedKey(std::string_view name) {
  struct Named {
    std::string_view stem;
    DosKey plain;
    std::uint8_t ctrl, alt;
  };
  static constexpr std::array<Named, 10> kNamed{{
      {"kUP", keys::Up, 141, 152},    {"kDN", keys::Down, 145, 160},
      {"kLFT", keys::Left, 115, 155}, {"kRIT", keys::Right, 116, 157},
      {"kHOM", keys::Home, 119, 151}, {"kEND", keys::End, 117, 159},
      {"kPRV", keys::PgUp, 132, 153}, {"kNXT", keys::PgDn, 118, 161},
      {"kIC", keys::Ins, 146, 162},   {"kDC", keys::Del, 147, 163},
  }};
  for (const Named& n : kNamed) {
    if (!name.starts_with(n.stem)) continue;
    std::string_view modifier = name.substr(n.stem.size());
    if (modifier.empty() || modifier == "2") return n.plain;
    if (modifier == "5" || modifier == "6") return keys::Scan(n.ctrl);
    if (modifier == "3" || modifier == "4") return keys::Scan(n.alt);
    return std::nullopt;
  }
  return std::nullopt;
}

namespace {

// The keys xterm sends with a modifier, as its sequence is built: "Esc [ 1 ; m X" or
// "Esc [ n ; m ~", m being 1 + (1 Shift, 2 Alt, 4 Ctrl).
struct ModifiableKey {
  const char* stem;  // the terminfo name of the cursor keys, or "" for function key `f`
  int f;
  const char* prefix;
  char final;
};
constexpr ModifiableKey kModifiable[] = {
    {"kUP", 0, "1", 'A'},   {"kDN", 0, "1", 'B'},   {"kRIT", 0, "1", 'C'},  {"kLFT", 0, "1", 'D'},
    {"kHOM", 0, "1", 'H'},  {"kEND", 0, "1", 'F'},  {"kIC", 0, "2", '~'},   {"kDC", 0, "3", '~'},
    {"kPRV", 0, "5", '~'},  {"kNXT", 0, "6", '~'},  {"", 1, "1", 'P'},      {"", 2, "1", 'Q'},
    {"", 3, "1", 'R'},      {"", 4, "1", 'S'},      {"", 5, "15", '~'},     {"", 6, "17", '~'},
    {"", 7, "18", '~'},     {"", 8, "19", '~'},     {"", 9, "20", '~'},     {"", 10, "21", '~'},
    {"", 11, "23", '~'},    {"", 12, "24", '~'},
};
constexpr int kModifiedCodeBase = 0x6000;  // far above the codes ncurses hands out
constexpr int kModifierCount = 8;           // m = 1 to 8; 1 is no modifier

std::optional<DosKey> DecodeModifiedKey(int code) {
  const int index = (code - kModifiedCodeBase) / kModifierCount;
  const int modifier = (code - kModifiedCodeBase) % kModifierCount + 1;
  const ModifiableKey& key = kModifiable[index];
  if (*key.stem) return DecodeNamedKey(std::string(key.stem) + std::to_string(modifier));
  // As xterm's terminal entry numbers them: F13-F24 Shift, F25-F36 Ctrl, F49-F60 Alt.
  switch (modifier) {
    case 2: return NumberedFunctionKey(key.f + 12);
    case 5: return NumberedFunctionKey(key.f + 24);
    case 3: return NumberedFunctionKey(key.f + 48);
    default: return std::nullopt;
  }
}

std::optional<DosKey> DecodeAnyKeyCode(int code) {
  if (code >= kModifiedCodeBase &&
      code < kModifiedCodeBase + static_cast<int>(std::size(kModifiable)) * kModifierCount)
    return DecodeModifiedKey(code);
  if (auto key = DecodeKeyCode(static_cast<wint_t>(code))) return key;
  // Codes ncurses made up for the terminal's extended keys, such as kUP5.
  if (const char* name = keyname(code)) return DecodeNamedKey(name);
  return std::nullopt;
}

bool ValidScalar(char32_t value, int length) {
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  return value >= kLeast[length] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

}  // namespace

const std::vector<ModifiedKeyForm>& ModifiedKeyForms() {
  static const std::vector<ModifiedKeyForm> forms = [] {
    std::vector<ModifiedKeyForm> out;
    for (std::size_t i = 0; i < std::size(kModifiable); ++i) {
      for (int modifier = 2; modifier <= kModifierCount; ++modifier) {
        const ModifiableKey& key = kModifiable[i];
        out.push_back({std::string("\033[") + key.prefix + ";" + std::to_string(modifier) + key.final,
                       kModifiedCodeBase + static_cast<int>(i) * kModifierCount + modifier - 1});
      }
    }
    return out;
  }();
  return forms;
}

std::optional<DosKey> AltKey(DosKey plain) {
  if (plain.Extended()) {
    static constexpr std::pair<std::uint8_t, std::uint8_t> kExtended[] = {
        {72, 152}, {80, 160}, {75, 155}, {77, 157}, {71, 151}, {79, 159}, {73, 153},
        {81, 161}, {82, 162}, {83, 163}, {133, 139}, {134, 140}};
    if (plain.scan >= 59 && plain.scan <= 68) return keys::Scan(static_cast<std::uint8_t>(plain.scan + 45));
    for (auto [from, to] : kExtended)
      if (plain.scan == from) return keys::Scan(to);
    return std::nullopt;
  }
  // The scan codes of the PC keyboard's keys, by the character they type unshifted.
  static constexpr std::string_view kRows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  static constexpr std::uint8_t kRowStart[] = {16, 30, 43};
  std::uint8_t c = plain.code;
  if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c - 'A' + 'a');
  for (int row = 0; row < 3; ++row) {
    const std::size_t at = kRows[row].find(static_cast<char>(c));
    if (at != std::string_view::npos) return keys::Scan(static_cast<std::uint8_t>(kRowStart[row] + at));
  }
  if (c >= '1' && c <= '9') return keys::Scan(static_cast<std::uint8_t>(120 + c - '1'));
  switch (c) {
    case '0': return keys::Scan(129);
    case '-': return keys::Scan(130);
    case '=': return keys::Scan(131);
    case 13: return keys::Scan(28);   // Enter
    case 8: return keys::Scan(14);    // Backspace
    case 9: return keys::Scan(165);   // Tab
    case 27: return keys::Scan(1);    // Esc
    default: return std::nullopt;
  }
}

std::optional<DosKey> InputDecoder::Finish(std::optional<DosKey> key) {
  if (!escape_) return key;
  escape_ = false;
  return key ? AltKey(*key) : std::nullopt;
}

std::optional<DosKey> InputDecoder::Feed(int input) {
  if (input == kInputPause) {
    const bool lone = escape_ && utf8Needed_ == 0;
    escape_ = false;
    utf8Needed_ = 0;  // a character cut short is dropped
    return lone ? std::optional<DosKey>(keys::Esc) : std::nullopt;
  }
  const bool byte = input >= 0 && input <= 0xFF;
  if (utf8Needed_ > 0) {
    if (byte && (input & 0xC0) == 0x80) {
      utf8Value_ = (utf8Value_ << 6) | static_cast<char32_t>(input & 0x3F);
      if (--utf8Needed_ > 0) return std::nullopt;
      if (!ValidScalar(utf8Value_, utf8Length_)) return Finish(std::nullopt);
      return Finish(DecodeKey(OK, static_cast<wint_t>(utf8Value_)));
    }
    // The character broke off: what came is the start of the next key.
    utf8Needed_ = 0;
    escape_ = false;
  }
  if (!byte) return Finish(DecodeAnyKeyCode(input));
  if (input == 27 && !escape_) {
    escape_ = true;
    return std::nullopt;
  }
  if (input < 0x80) return Finish(DecodeKey(OK, static_cast<wint_t>(input)));
  if (narrow_) {
    const char32_t ch = narrow_(static_cast<unsigned char>(input));
    return Finish(ch ? DecodeKey(OK, static_cast<wint_t>(ch)) : std::nullopt);
  }
  if (input >= 0xC2 && input <= 0xF4) {
    utf8Length_ = input >= 0xF0 ? 4 : input >= 0xE0 ? 3 : 2;
    utf8Needed_ = utf8Length_ - 1;
    utf8Value_ = static_cast<char32_t>(input & (0x7F >> utf8Length_));
    return std::nullopt;
  }
  return Finish(std::nullopt);  // a byte no UTF-8 character starts with
}
