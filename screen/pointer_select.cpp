/*
 * Runs a menu pointer and turns the key that ends the selection into one number. PointerSelect
 * handles Up and Down itself and passes every other key to ActionForKey, where 0 means ignored and
 * keeps the loop waiting. Rows must therefore be 1 or more, since Enter returns the row itself.
 */
#include "screen/pointer_select.h"

#include <cstdint>

#include "platform/terminal.h"

namespace {
constexpr std::uint8_t kPointer = 16;
}  // namespace

ActionCode ActionForKey(DosKey key, int row) {
  if (!key.Extended()) {
    switch (key.code) {
      case 13: return row;
      case 27: return action::kEsc;
      case 9: return action::kTab;
      case 32: return action::kSpace;
      default: return 0;
    }
  }
  switch (key.scan) {
    case 81: return action::kPgDn;
    case 73: return action::kPgUp;
    case 77: return action::kRight;
    case 82: return action::kIns;
    case 83: return action::kDel;
    case 79: return action::kEnd;
    case 71: return action::kHome;
    case 75: return action::kEsc;
    default:
      // Scan codes 59 to 68 run in step with the action codes, so 62 gives 601 + 3 = 604, kF4.
      if (key.scan >= 59 && key.scan <= 68) return action::kF1 + (key.scan - 59);
      return 0;
  }
}

ActionCode PointerSelect(int firstRow, int column, int lastRow, int pointerColour,
                         int background) {
  SetColour(pointerColour, background);
  int row = firstRow;
  PutChar(row, column, kPointer);
  for (;;) {
    const DosKey key = WaitKey();
    if (key == keys::Up || key == keys::Down) {
      // The old cell is cleared before row changes, or a second pointer would stay behind.
      PutChar(row, column, 0);
      row += key == keys::Up ? -1 : 1;
      if (row < firstRow) row = lastRow;
      if (row > lastRow) row = firstRow;
      PutChar(row, column, kPointer);
      continue;
    }
    if (ActionCode code = ActionForKey(key, row)) return code;
  }
}
