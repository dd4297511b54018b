// What shows the screen model: the real terminal, or nothing (tests look at the model).
#pragma once

#include "platform/terminal/screen_model.h"

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Makes the terminal show `screen` (cells, cursor position, visibility and shape).
  virtual void Present(const ScreenModel& screen) = 0;
  virtual void Bell() = 0;
  // Gives the terminal back to the shell while an external program runs, and takes
  // it again afterwards, repainting everything.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // Gives the terminal back for good, at once (an exit, a fatal error, a signal); safe
  // at any time, also when done already.
  virtual void Restore() {}
};

void SetTerminal(Terminal* terminal);  // nullptr: nothing is shown
Terminal* CurrentTerminal();
