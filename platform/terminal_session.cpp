#include "platform/terminal_session.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/curses_terminal.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace {

volatile std::sig_atomic_t pendingSignal = 0;
CursesTerminal* theCurses = nullptr;
bool guardInstalled = false;
std::terminate_handler previousTerminate = nullptr;

extern "C" void NoteSignalHandler(int signal) { pendingSignal = signal; }

[[noreturn]] void RestoreThenTerminate() {
  RestoreTerminal();
  if (previousTerminate) previousTerminate();
  std::abort();
}

}  // namespace

void InstallTerminalGuard() {
  if (guardInstalled) return;
  guardInstalled = true;
  struct sigaction note {};
  note.sa_handler = NoteSignalHandler;
  sigemptyset(&note.sa_mask);
  note.sa_flags = 0;  // no SA_RESTART: a blocked read returns and sees the flag
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // as nohup or a background start asked
    sigaction(signal, &note, nullptr);
  }
  std::atexit(RestoreTerminal);
  previousTerminate = std::set_terminate(RestoreThenTerminate);
}

void NoteSignal(int signal) { pendingSignal = signal; }

void ForgetPendingInterrupt() {
  if (pendingSignal == SIGINT) pendingSignal = 0;
}

void ExitOnPendingSignal() {
  int signal = pendingSignal;
  if (signal == 0) return;
  RestoreTerminal();
  std::fflush(nullptr);
  // Files reach the disk only when an activity closes them, so leaving without running
  // anything else keeps each one as it was or as the last activity left it.
  std::_Exit(128 + signal);
}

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

void RestoreTerminal() {
  if (theCurses) theCurses->Restore();
}
