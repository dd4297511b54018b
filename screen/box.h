#pragma once

// Draws a box over whatever is on the screen: the frame on rows top and bottom and
// columns left and right, `fill` inside, style 0 (no frame: fill everywhere), 1 (single
// line) or 2 (double line), in fg on bg; shadow = 1 adds a shadow when it fits on the
// screen. Leaves the colours at fg on bg.
void DrawBox(int top, int left, int bottom, int right, int fill, int style, int fg, int bg,
             int shadow);
