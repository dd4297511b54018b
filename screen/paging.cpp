/*
 * Moves the inclusive window first to last over a numbered list, beeping and pulling it back when
 * a step overshoots either end.
 */
#include "screen/paging.h"

#include <algorithm>

#include "platform/terminal.h"

void PageForward(long& first, long& last, long step, long size, long count) {
  first += step;
  last += step;
  if (last > count) {
    Beep();
    last = count;
    // With size 10 and count 25, 21 to 30 becomes 16 to 25; a list shorter than a page starts at
    // 1.
    first = std::max(1L, count - size + 1);
  }
}

void PageBack(long& first, long& last, long step, long size) {
  first -= step;
  last -= step;
  if (first < 1) {
    Beep();
    first = 1;
    last = size;
  }
}
