#include "platform/key_decode.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <array>
#include <cstdint>

#include "platform/cp437.h"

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
