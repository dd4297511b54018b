// The 80x25 text screen the whole program draws on, and the few drawing primitives
// every activity uses. Rows and columns count from 1. Text is code page 437 bytes.
// Nothing ever scrolls: text past column 80 is cut, a new line on row 25 stays on row 25.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/screen_model.h"

// The one screen of the program.
ScreenModel& Screen();

// Primitives. Colours are PC colours: foreground 0-15, background 0-15 (above 7 is shown
// as the bright colour where the terminal can, otherwise as its dark half).
void SetColour(int fg, int bg);
void SetForeground(int fg);
void Locate(int row, int col);
// Writes at the cursor in the current colours and moves the cursor right; cut at column 80.
void Print(std::string_view text);
void PrintAt(int row, int col, std::string_view text);
void PutChar(int row, int col, std::uint8_t ch);
// Moves the cursor to column 1 of the next row (row 25 stays on row 25).
void NewLine();
// Print, then NewLine.
void PrintLine(std::string_view text);
// Fills the screen with blanks in the current colours and puts the cursor home.
void ClearScreen();
void ShowCursor(bool visible);
void SetCursorTall(bool tall);
void Beep();

// Dumps for tests and golden screens: one row as UTF-8 (CP437 glyphs, code 0 as a blank),
// the whole screen as 25 such lines joined with '\n', and the colours of a row as
// two hex digits per cell (foreground, background).
std::string ScreenRowText(int row);
std::string ScreenText();
std::string ScreenRowColours(int row);
// The bytes of columns first..last of a row, as stored.
std::string ScreenBytes(int row, int first = 1, int last = kScreenCols);

// Puts the model on the terminal now (only changed cells are sent). `throttled` limits
// this to about 30 frames a second for progress lines during long work.
void PresentScreen(bool throttled = false);
// Whether a throttled PresentScreen would send a frame now: a terminal shows the model
// and the last frame is a frame time old. Long work writes its progress line only then.
bool FrameDue();
