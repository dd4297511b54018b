// The pointer that moves over a range of screen rows and doubles as the key dispatcher.
#pragma once

#include "platform/terminal.h"

using ActionCode = int;

// 1 to 99 are screen rows (Enter on that row); the rest name the key pressed.
namespace action {
constexpr ActionCode kPgDn = 100;
constexpr ActionCode kPgUp = 200;
constexpr ActionCode kRight = 300;
constexpr ActionCode kIns = 302;
constexpr ActionCode kDel = 303;
constexpr ActionCode kEnd = 500;
constexpr ActionCode kF1 = 601, kF2 = 602, kF3 = 603, kF4 = 604, kF5 = 605, kF6 = 606,
                     kF7 = 607, kF8 = 608, kF9 = 609, kF10 = 610;
constexpr ActionCode kHome = 800;
constexpr ActionCode kEsc = 900;  // Esc and Left arrow alike
constexpr ActionCode kTab = 999;
constexpr ActionCode kSpace = 1000;
}  // namespace action

// The code a key ends the selection with; 0 for Up, Down and every key that is ignored.
// Enter gives `row`.
ActionCode ActionForKey(DosKey key, int row);

// Draws the pointer (code 16) in `column` of firstRow and moves it between firstRow and
// lastRow with Up and Down, wrapping, until Enter or a command key. The pointer stays
// drawn on its last row; the colours are left at pointerColour on background.
ActionCode PointerSelect(int firstRow, int column, int lastRow, int pointerColour,
                         int background);
