/*
 * Checks how terminal input becomes DOS keys, each a character code or an extended scan code. The
 * first tests decode single curses results and named keys. The later ones feed a stateful decoder
 * piece by piece, where an Esc or an unfinished UTF-8 character is held until the next piece or a
 * pause decides what it was. Results are compared as text, so a missing key and a wrong key both
 * show up readably in a failure.
 */
#include "platform/terminal/key_decode.h"

// Must come before curses.h, which declares its wide-character interface according to this
// setting.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The status decides how ch is read: KEY_CODE_YES makes it a curses key number, OK a Unicode
// character, and ERR means nothing was read, whatever ch holds. An empty expected value means the
// input must give no key.
struct KeyCase {
  const char* what;
  int status;
  wint_t ch;
  std::optional<DosKey> expected;
};

// Shows both code and scan, so two keys with the same name but different numbers still compare as
// different.
std::string Show(const std::optional<DosKey>& key) {
  if (!key) return "no key";
  return KeyName(*key) + " (" + std::to_string(key->code) + "," + std::to_string(key->scan) + ")";
}

TEST(DecodeKey, TerminalKeysBecomeDosCodes) {
  using namespace keys;
  // Function keys are numbered in blocks of 12 per modifier: KEY_F(13) is Shift+F1, KEY_F(25)
  // Ctrl+F1, KEY_F(37) Ctrl+Shift+F1 and KEY_F(49) Alt+F1, so KEY_F(52) is Alt+F4. Typed
  // characters become CP437 codes, but a symbol whose CP437 byte is also a control code must be
  // refused: a pasted bullet has byte 7 and would otherwise act as Ctrl+G.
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
  // The digit ending a name is the modifier: 2 is Shift, 3 Alt, 5 Ctrl and 7 Ctrl+Alt. Shift is
  // dropped, so kDN2 is plain Down, while kUP7 has no DOS code and gives no key.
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

// A list of one key prints exactly as Show prints that key, and an empty list as "no key"; tests
// below compare the two forms directly.
std::string ShowAll(const std::vector<DosKey>& keys) {
  std::string out;
  for (const DosKey& key : keys) out += (out.empty() ? "" : " ") + Show(key);
  return out.empty() ? "no key" : out;
}

// Feeds the input as the terminal would deliver it (P: nothing more came at once).
std::vector<DosKey> FeedAll(InputDecoder& decoder, const std::vector<int>& input) {
  std::vector<DosKey> out;
  for (int piece : input)
    if (auto key = decoder.Feed(piece)) out.push_back(*key);
  // Input that ends in the middle of a sequence is settled by a pause, so a key still held in the
  // decoder is not lost from the result.
  if (decoder.Pending())
    if (auto key = decoder.Feed(kInputPause)) out.push_back(*key);
  return out;
}

// Reading through unsigned char keeps bytes from 0x80 up positive: 0xC3 is fed as 195, not as a
// negative number.
std::vector<int> Bytes(std::string_view text) {
  std::vector<int> out;
  for (unsigned char c : text) out.push_back(c);
  return out;
}

constexpr int P = kInputPause;

TEST(InputDecoder, EscFollowedAtOnceIsOneAltKeyAndAloneIsEsc) {
  using namespace keys;
  // An Esc applies to the one key right after it: in 27, 'x', 'y' the y is plain again. Where the
  // pair has no DOS code, both parts vanish, so Alt+Space gives neither Esc nor Space. For Alt+e
  // acute that covers both UTF-8 bytes, and the z behind them still arrives.
  const struct {
    const char* what;
    std::vector<int> input;
    std::vector<DosKey> expected;
  } cases[] = {
      {"lone Esc", {27, P}, {Esc}},
      {"Esc, a pause, then y", {27, P, 'y'}, {Esc, Char('y')}},
      {"Alt+x", {27, 'x'}, {Scan(45)}},
      {"Alt+Shift+X", {27, 'X'}, {Scan(45)}},
      {"Alt+q and Alt+m", {27, 'q', 27, 'm'}, {Scan(16), Scan(50)}},
      {"Alt+1, Alt+0, Alt+=", {27, '1', 27, '0', 27, '='}, {Scan(120), Scan(129), Scan(131)}},
      {"Alt+[ and Alt+/", {27, '[', 27, '/'}, {Scan(26), Scan(53)}},
      {"Alt+Enter", {27, 13}, {Scan(28)}},
      {"Alt+Enter as LF", {27, 10}, {Scan(28)}},
      {"Alt+Backspace", {27, 127}, {Scan(14)}},
      {"Alt+Esc", {27, 27}, {Scan(1)}},
      {"Alt+F1, Esc first (rxvt)", {27, KEY_F(1)}, {Scan(104)}},
      {"Alt+F10 and Alt+F12", {27, KEY_F(10), 27, KEY_F(12)}, {Scan(113), Scan(140)}},
      {"Alt+F1 as one code (xterm)", {KEY_F(49)}, {Scan(104)}},
      {"Alt+Up, Esc first", {27, KEY_UP}, {Scan(152)}},
      {"Alt+Del, Esc first", {27, KEY_DC}, {Scan(163)}},
      {"Alt+Shift+F1 has no code", {27, KEY_F(13)}, {}},
      {"Alt+Space has no code", {27, ' '}, {}},
      {"Alt+Ctrl+A has no code", {27, 1}, {}},
      {"Alt+e acute has no code", {27, 0xC3, 0xA9, 'z'}, {Char('z')}},
      {"Alt+invalid byte", {27, 0xFF, 'z'}, {Char('z')}},
      {"keys after an Alt key", {27, 'x', 'y', KEY_DOWN}, {Scan(45), Char('y'), Down}},
  };
  for (const auto& c : cases) {
    // The decoder keeps state between pieces, so each case starts with a fresh one.
    InputDecoder decoder;
    EXPECT_EQ(ShowAll(FeedAll(decoder, c.input)), ShowAll(c.expected)) << c.what;
  }
}

TEST(InputDecoder, BytesThatAreNotUtf8AreDroppedOneByOne) {
  using namespace keys;
  // An unfinished character is dropped without harming what interrupts it: after 0xE2 0x94 the
  // Down key still arrives, as a zero byte and scan code 0x50. The overlong forms would spell a
  // slash in more bytes than UTF-8 permits, and must not yield one.
  const struct {
    const char* what;
    std::vector<int> input;
    std::string expected;  // as CP437 bytes
  } cases[] = {
      {"e acute", Bytes("caf\xC3\xA9"), "caf\x82"},
      {"Latin-1 text", Bytes("caf\xE9 au lait"), "caf au lait"},
      {"raw CP437 box", Bytes("\xC9\xCD\xBB ok"), " ok"},
      {"stray continuation bytes", Bytes("a\x82\x90" "b"), "ab"},
      {"cut short by a pause", {0xC3, P, 'a'}, "a"},
      {"cut short by a key", {0xE2, 0x94, KEY_DOWN}, std::string("\0\x50", 2)},
      {"overlong slash", Bytes("\xC0\xAF\xE0\x80\xAFx"), "x"},
      {"surrogate", Bytes("\xED\xA0\x80x"), "x"},
      {"beyond Unicode", Bytes("\xF4\x90\x80\x80x"), "x"},
      {"four bytes, no CP437 form", Bytes("\xF0\x9F\x98\x80x"), "x"},
      {"box corner", Bytes("\xE2\x95\x94"), "\xC9"},
  };
  for (const auto& c : cases) {
    InputDecoder decoder;
    std::string got;
    for (const DosKey& key : FeedAll(decoder, c.input)) {
      // Extended keys are written as a zero byte and the scan code, so they cannot be mistaken for
      // text.
      if (key.Extended()) got += '\0', got += static_cast<char>(key.scan);
      else got += static_cast<char>(key.code);
    }
    EXPECT_EQ(got, c.expected) << c.what;
  }

  // A long paste of such bytes is not a hang-up or a flood of keys: only real text arrives.
  InputDecoder decoder;
  std::vector<int> paste;
  // Runs through 0x80 to 0xFF again and again without ever forming a valid character. The last
  // byte is 0xE7, which opens a three-byte character, so the q must also survive arriving inside
  // an unfinished one.
  for (int i = 0; i < 1000; ++i) paste.push_back(0x80 + i % 128);
  paste.push_back('q');
  EXPECT_EQ(ShowAll(FeedAll(decoder, paste)), Show(Char('q')));
}

// What a terminal entry lacks, the terminal defines with codes of its own; each decodes
// to the key the PC gives for the same combination.
TEST(InputDecoder, XtermModifiedKeysWhereTheTerminalEntryLacksThem) {
  using namespace keys;
  // Feeds the code assigned to a sequence, not its bytes. A sequence missing from the table gives
  // "not defined", which differs from "no key", so even combinations without a DOS key must be
  // listed.
  auto decodeSequence = [](const std::string& sequence) {
    for (const ModifiedKeyForm& form : ModifiedKeyForms()) {
      if (form.sequence != sequence) continue;
      InputDecoder decoder;
      return Show(decoder.Feed(form.code));
    }
    return std::string("not defined");
  };
  // The number after the semicolon is the modifier, as in the names above: "15;5~" is Ctrl+F5,
  // scan 98, four past Ctrl+F1 at 94.
  const struct {
    const char* sequence;
    std::optional<DosKey> expected;
  } cases[] = {
      {"\033[1;3A", Scan(152)}, {"\033[1;5D", Scan(115)}, {"\033[1;2B", Down},
      {"\033[3;3~", Scan(163)}, {"\033[6;5~", Scan(118)}, {"\033[1;3P", Scan(104)},
      {"\033[1;2S", Scan(87)},  {"\033[15;5~", Scan(98)}, {"\033[24;3~", Scan(140)},
      {"\033[21;2~", Scan(93)}, {"\033[1;7A", std::nullopt}, {"\033[17;8~", std::nullopt},
  };
  // The + 1 skips the escape character, which would garble the failure message.
  for (const auto& c : cases) EXPECT_EQ(decodeSequence(c.sequence), Show(c.expected)) << c.sequence + 1;
}

TEST(InputDecoder, ASingleByteLocaleReadsEachByteAsItsCharacter) {
  // With a conversion function given, high bytes are not gathered as UTF-8: 0xE9 alone is already
  // e acute, code 130.
  InputDecoder latin1([](unsigned char b) -> char32_t { return b; });
  EXPECT_EQ(ShowAll(FeedAll(latin1, Bytes("\xE9\xC7\x80"))),
            ShowAll({keys::Char(130), keys::Char(128)}));  // U+0080 has no CP437 form
  // A result of 0 means the byte is no character and is dropped. The x still arrives although the
  // function returns 0 for everything, so ASCII does not depend on it.
  InputDecoder none([](unsigned char) -> char32_t { return 0; });
  EXPECT_EQ(ShowAll(FeedAll(none, Bytes("\xE9x"))), Show(keys::Char('x')));
}

}  // namespace
