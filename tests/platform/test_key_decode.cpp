#include "platform/key_decode.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct KeyCase {
  const char* what;
  int status;
  wint_t ch;
  std::optional<DosKey> expected;
};

std::string Show(const std::optional<DosKey>& key) {
  if (!key) return "no key";
  return KeyName(*key) + " (" + std::to_string(key->code) + "," + std::to_string(key->scan) + ")";
}

TEST(DecodeKey, TerminalKeysBecomeDosCodes) {
  using namespace keys;
  const KeyCase cases[] = {
      {"Up", KEY_CODE_YES, KEY_UP, Up},
      {"Down", KEY_CODE_YES, KEY_DOWN, Down},
      {"Left", KEY_CODE_YES, KEY_LEFT, Left},
      {"Right", KEY_CODE_YES, KEY_RIGHT, Right},
      {"Home", KEY_CODE_YES, KEY_HOME, Home},
      {"End", KEY_CODE_YES, KEY_END, End},
      {"PgUp", KEY_CODE_YES, KEY_PPAGE, PgUp},
      {"PgDn", KEY_CODE_YES, KEY_NPAGE, PgDn},
      {"Ins", KEY_CODE_YES, KEY_IC, Ins},
      {"Del", KEY_CODE_YES, KEY_DC, Del},
      {"F1", KEY_CODE_YES, KEY_F(1), Scan(59)},
      {"F5", KEY_CODE_YES, KEY_F(5), Scan(63)},
      {"F10", KEY_CODE_YES, KEY_F(10), Scan(68)},
      {"F11", KEY_CODE_YES, KEY_F(11), F11},
      {"F12", KEY_CODE_YES, KEY_F(12), F12},
      {"Shift+F1", KEY_CODE_YES, KEY_F(13), ShiftF1},
      {"Shift+F10", KEY_CODE_YES, KEY_F(22), Scan(93)},
      {"Shift+F12", KEY_CODE_YES, KEY_F(24), Scan(136)},
      {"Ctrl+F1", KEY_CODE_YES, KEY_F(25), Scan(94)},
      {"Ctrl+Shift+F1", KEY_CODE_YES, KEY_F(37), std::nullopt},
      {"Alt+F4", KEY_CODE_YES, KEY_F(52), Scan(107)},
      {"keypad Backspace", KEY_CODE_YES, KEY_BACKSPACE, Backspace},
      {"keypad Enter", KEY_CODE_YES, KEY_ENTER, Enter},
      {"keypad 7", KEY_CODE_YES, KEY_A1, Home},
      {"keypad 9", KEY_CODE_YES, KEY_A3, PgUp},
      {"keypad 1", KEY_CODE_YES, KEY_C1, End},
      {"keypad 3", KEY_CODE_YES, KEY_C3, PgDn},
      {"keypad 5", KEY_CODE_YES, KEY_B2, std::nullopt},
      {"Find", KEY_CODE_YES, KEY_FIND, Home},
      {"Select", KEY_CODE_YES, KEY_SELECT, End},
      {"Shift+Left", KEY_CODE_YES, KEY_SLEFT, Left},
      {"Shift+Up", KEY_CODE_YES, KEY_SR, Up},
      {"Shift+Tab", KEY_CODE_YES, KEY_BTAB, Scan(15)},
      {"resize", KEY_CODE_YES, KEY_RESIZE, std::nullopt},
      {"mouse", KEY_CODE_YES, KEY_MOUSE, std::nullopt},
      {"Backspace as DEL", OK, 127, Backspace},
      {"Backspace as BS", OK, 8, Backspace},
      {"Enter as CR", OK, 13, Enter},
      {"Enter as LF", OK, 10, Enter},
      {"Tab", OK, 9, Tab},
      {"Esc", OK, 27, Esc},
      {"Space", OK, ' ', Space},
      {"Ctrl+C stays a key", OK, 3, Char(3)},
      {"Ctrl+@", OK, 0, Scan(3)},
      {"letter", OK, 'a', Char('a')},
      {"tilde", OK, '~', Char('~')},
      {"e acute", OK, L'é', Char(130)},
      {"capital C cedilla", OK, L'Ç', Char(128)},
      {"pound sign", OK, L'£', Char(156)},
      {"box corner typed", OK, L'╔', Char(201)},
      {"no CP437 form", OK, L'€', std::nullopt},
      {"pasted bullet is not Ctrl+G", OK, L'•', std::nullopt},
      {"typed left arrow is not Esc", OK, L'←', std::nullopt},
      {"typed house is not Backspace", OK, L'⌂', std::nullopt},
      {"C1 control", OK, 0x85, std::nullopt},
      {"outside Unicode", OK, 0x110000, std::nullopt},
      {"read failed", ERR, 'a', std::nullopt},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Show(DecodeKey(c.status, c.ch)), Show(c.expected)) << c.what;
  }
}

TEST(DecodeNamedKey, ModifiedCursorKeys) {
  using namespace keys;
  const struct {
    const char* name;
    std::optional<DosKey> expected;
  } cases[] = {
      {"kLFT5", Scan(115)}, {"kRIT5", Scan(116)}, {"kHOM5", Scan(119)}, {"kEND5", Scan(117)},
      {"kPRV5", Scan(132)}, {"kNXT5", Scan(118)}, {"kUP5", Scan(141)},  {"kDN5", Scan(145)},
      {"kDC5", Scan(147)},  {"kUP", Up},          {"kDN2", Down},       {"kLFT3", Scan(155)},
      {"kUP7", std::nullopt}, {"kxIN", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(DecodeNamedKey(c.name)), Show(c.expected)) << c.name;
}

}  // namespace
