/*
 * Holds the program's one screen as a grid of cells in memory, with the cursor and current colours
 * beside it. Drawing calls change only that model, so they work with no terminal set;
 * PresentScreen is the step that passes the model on to be shown. Beep rings at once instead of
 * waiting for a frame. FrameDue and PresentScreen share the time of the last frame, which paces
 * progress output.
 */
#include "platform/terminal/console.h"

#include <algorithm>
#include <chrono>

#include "platform/terminal/cp437.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/terminal_guard.h"

namespace {
ScreenModel theScreen;
// Borrowed, not owned: nothing here deletes it, so whoever sets it must replace or clear it before
// that terminal is destroyed.
Terminal* theTerminal = nullptr;
}  // namespace

ScreenModel& Screen() { return theScreen; }

void SetTerminal(Terminal* terminal) { theTerminal = terminal; }
Terminal* CurrentTerminal() { return theTerminal; }

void SetColour(int fg, int bg) {
  theScreen.fg = fg & 15;
  theScreen.bg = bg & 15;
}

void SetForeground(int fg) { theScreen.fg = fg & 15; }

void Locate(int row, int col) {
  theScreen.row = std::clamp(row, 1, kScreenRows);
  // One column past the edge is allowed: Print leaves the cursor there after filling column 80,
  // and further text is then cut.
  theScreen.col = std::clamp(col, 1, kScreenCols + 1);
}

void Print(std::string_view text) {
  ScreenModel& s = theScreen;
  for (char c : text) {
    if (s.col > kScreenCols) break;
    s.At(s.row, s.col) = Cell{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(s.fg),
                              static_cast<std::uint8_t>(s.bg)};
    ++s.col;
  }
}

void PrintAt(int row, int col, std::string_view text) {
  Locate(row, col);
  Print(text);
}

void PutChar(int row, int col, std::uint8_t ch) {
  // A position off the screen is ignored, not clamped as in Locate, and the cursor stays where it
  // was.
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return;
  theScreen.At(row, col) = Cell{ch, static_cast<std::uint8_t>(theScreen.fg),
                                static_cast<std::uint8_t>(theScreen.bg)};
}

void NewLine() {
  theScreen.col = 1;
  if (theScreen.row < kScreenRows) ++theScreen.row;
}

void PrintLine(std::string_view text) {
  Print(text);
  NewLine();
}

void ClearScreen() {
  Cell blank{' ', static_cast<std::uint8_t>(theScreen.fg), static_cast<std::uint8_t>(theScreen.bg)};
  for (auto& row : theScreen.cells) row.fill(blank);
  theScreen.row = 1;
  theScreen.col = 1;
}

void ShowCursor(bool visible) { theScreen.cursorVisible = visible; }
void SetCursorTall(bool tall) { theScreen.cursorTall = tall; }

void Beep() {
  // Counted even when no terminal is set.
  ++theScreen.beeps;
  if (theTerminal) theTerminal->Bell();
}

std::string ScreenRowText(int row) {
  std::string out;
  for (int c = 1; c <= kScreenCols; ++c) AppendUtf8(out, Cp437ToUnicode(theScreen.At(row, c).ch));
  return out;
}

std::string ScreenText() {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) {
    out += ScreenRowText(r);
    if (r < kScreenRows) out += '\n';
  }
  return out;
}

std::string ScreenRowColours(int row) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (int c = 1; c <= kScreenCols; ++c) {
    const Cell& cell = theScreen.At(row, c);
    out += hex[cell.fg & 15];
    out += hex[cell.bg & 15];
  }
  return out;
}

std::string ScreenBytes(int row, int first, int last) {
  std::string out;
  for (int c = first; c <= last; ++c) out += static_cast<char>(theScreen.At(row, c).ch);
  return out;
}

namespace {
// During long work a frame every 33 ms is enough for progress lines to move.
constexpr auto kFrameTime = std::chrono::milliseconds(33);
std::chrono::steady_clock::time_point lastFrame{};
}  // namespace

bool FrameDue() {
  return theTerminal && std::chrono::steady_clock::now() - lastFrame >= kFrameTime;
}

void PresentScreen(bool throttled) {
  // Long work shows its progress here, so a termination signal is acted on here too.
  ExitOnPendingSignal();
  if (!theTerminal) return;
  auto now = std::chrono::steady_clock::now();
  // A skipped frame loses nothing, since the model keeps the change, but it shows only at a later
  // call; the final state of some work needs an unthrottled one.
  if (throttled && now - lastFrame < kFrameTime) return;
  lastFrame = now;
  theTerminal->Present(theScreen);
}
