// The frame of every full screen: the function bar on row 1, the status or help line on
// row 24 and the title on row 25.
#pragma once

// The column where a text of `length` characters starts when centred on the screen:
// 40 - length / 2, an exact half going to the even column (21 characters start at 30).
int CentredColumn(int length);

// Paints rows 1, 24 and 25 as bands of bg, writes the title and the bar of `mode` in fg
// (a mode without a bar leaves the bands empty) and leaves the colours at fg on bg.
void DrawBars(int mode, int fg, int bg);
