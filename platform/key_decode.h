// Turning the terminal's keys, as ncurses reports them, into DOS key codes.
#pragma once

#include <cwchar>
#include <optional>
#include <string_view>

#include "platform/keyboard.h"

// `status` is what wget_wch returned (OK for a character, KEY_CODE_YES for a key code),
// `ch` what it stored. No key for what has no DOS code (a resize, a mouse event, a
// character code page 437 lacks).
std::optional<DosKey> DecodeKey(int status, wint_t ch);

// Keys ncurses only knows by their terminfo name, such as "kLFT5" (Ctrl+Left): modifier
// 2 is Shift, 3 Alt, 5 Ctrl.
std::optional<DosKey> DecodeNamedKey(std::string_view name);
