// The real terminal: shows the screen model through ncursesw and reads the keys.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/screen_model.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/key_decode.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"

struct screen;  // ncurses' SCREEN

// The request shown on a terminal smaller than the screen, as lines that fit it (each
// shorter than `cols`, no more than `rows`), always naming its current size; from the
// whole sentence down to the size alone.
std::vector<std::string> EnlargeRequestLines(int cols, int rows);

class CursesTerminal : public Terminal, public KeySource {
 public:
  // Takes the terminal on stdin/stdout; throws std::runtime_error when it cannot.
  CursesTerminal();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void Present(const ScreenModel& screen) override;
  void Bell() override;
  void Suspend() override;
  void Resume() override;
  std::optional<DosKey> NextKey(int timeoutMs) override;

  // Gives the terminal back as it was found. Safe to call more than once.
  void Restore() override;

 private:
  enum class CursorShape { Unknown, Thin, Tall };

  bool LargeEnough() const;
  void ShowEnlargeRequest();
  void DrawCells(const ScreenModel& screen);
  void PlaceCursor(const ScreenModel& screen);
  void SetCursorShape(CursorShape shape);
  void Repaint();
  struct Look {
    int pair = 0;
    bool bold = false;
    bool reverse = false;
  };
  Look LookOf(const Cell& cell);
  bool TerminalGone(int stepMs, int waitedMs);

  screen* screen_ = nullptr;
  bool active_ = false;     // curses owns the terminal
  bool suspended_ = false;
  bool shownValid_ = false; // shown_ matches the terminal
  std::array<std::array<Cell, kScreenCols>, kScreenRows> shown_{};
  ScreenModel last_{};      // the last model presented, for repaints
  bool havePresented_ = false;
  int requestCols_ = -1, requestRows_ = -1;  // the size the enlarge request names
  int cursorVisibility_ = -1;
  CursorShape shape_ = CursorShape::Unknown;
  bool shapeChanged_ = false;  // we sent a shape, so the default must come back at the end
  bool shapesSupported_ = false;
  int colours_ = 0;
  std::array<int, 256> pairs_{};  // colour pair per terminal (fg, bg), 0 until made
  int nextPair_ = 1;
  int earlyErrors_ = 0;     // reads that failed at once: the terminal may be gone
  InputDecoder decoder_;
  bool utf8_ = true;        // the terminal's characters are UTF-8
  std::array<NarrowCell, 256> narrowCells_{};  // what each byte shows as otherwise
};
