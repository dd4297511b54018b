// Turning the terminal's keys, as ncurses reports them, into DOS key codes.
#pragma once

#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/keyboard.h"

// `status` is what wget_wch returned (OK for a character, KEY_CODE_YES for a key code),
// `ch` what it stored. No key for what has no DOS code (a resize, a mouse event, a
// character code page 437 lacks).
std::optional<DosKey> DecodeKey(int status, wint_t ch);

// Keys ncurses only knows by their terminfo name, such as "kLFT5" (Ctrl+Left): modifier
// 2 is Shift, 3 Alt, 5 Ctrl.
std::optional<DosKey> DecodeNamedKey(std::string_view name);

// The xterm forms of modified cursor and function keys (Esc [ 1 ; 3 A is Alt+Up), which
// a terminal entry such as vt100 or screen lacks, each with a key code of our own that
// the InputDecoder turns into the DOS code (or none, for modifiers the PC lacks).
struct ModifiedKeyForm {
  std::string sequence;
  int code;
};
const std::vector<ModifiedKeyForm>& ModifiedKeyForms();

// The key an Alt combination makes on the PC (Alt+X is 0,45), or none for a key the PC
// has no combined code for. No screen acts on these codes.
std::optional<DosKey> AltKey(DosKey plain);

// Input as ncurses delivers it in byte mode: a byte (0-255) or a key code (KEY_MIN and
// up); kInputPause when nothing more arrived at once.
constexpr int kInputPause = -1;

// Turns that input into keys. Bytes from 128 on are UTF-8, or, under a single-byte
// locale, one character each (`narrow` gives it; 0 for none). What is not a valid
// character is dropped byte by byte, never taken for the end of input. Esc followed at
// once by another key is one Alt combination; Esc followed by a pause is Esc.
class InputDecoder {
 public:
  explicit InputDecoder(char32_t (*narrow)(unsigned char) = nullptr) : narrow_(narrow) {}
  // Takes one piece of input; returns the key it completes, if any.
  std::optional<DosKey> Feed(int input);
  // A key has begun: what comes next belongs to it, or kInputPause ends it.
  bool Pending() const { return escape_ || utf8Needed_ > 0; }
  // A UTF-8 character has begun and its other bytes are still to come.
  bool InCharacter() const { return utf8Needed_ > 0; }

 private:
  std::optional<DosKey> Finish(std::optional<DosKey> key);

  char32_t (*narrow_)(unsigned char);
  bool escape_ = false;     // an Esc waits for what follows it
  int utf8Needed_ = 0;      // continuation bytes still to come
  int utf8Length_ = 0;
  char32_t utf8Value_ = 0;
};
