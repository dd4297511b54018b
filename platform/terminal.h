// The terminal: the 80x25 screen model and what presents it, the keyboard, long work's
// looks at both, the PC character set, and the session that takes the terminal and
// gives it back.
#pragma once

#include "platform/terminal/console.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/long_work.h"
#include "platform/terminal/screen_model.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/terminal/terminal_session.h"
