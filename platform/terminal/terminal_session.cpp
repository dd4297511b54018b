/*
 * One CursesTerminal serves as both screen and key source; starting twice keeps the first, and
 * stopping unhooks both uses before deleting it, so neither is left dangling.
 */
#include "platform/terminal/terminal_session.h"

#include "platform/terminal/curses_terminal.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/terminal_guard.h"

namespace {

CursesTerminal* theCurses = nullptr;

}  // namespace

void StartTerminal() {
  InstallTerminalGuard();
  if (theCurses) return;
  theCurses = new CursesTerminal();
  SetTerminal(theCurses);
  SetKeySource(theCurses);
}

void StopTerminal() {
  if (!theCurses) return;
  SetTerminal(nullptr);
  SetKeySource(nullptr);
  delete theCurses;
  theCurses = nullptr;
}
