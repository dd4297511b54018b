#include "platform/terminal/terminal_guard.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/terminal/terminal_backend.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

volatile std::sig_atomic_t pendingSignal = 0;
bool guardInstalled = false;
std::terminate_handler previousTerminate = nullptr;

// Read by the crash handlers, so set up beforehand and touched only with plain stores.
struct termios savedModes;
volatile std::sig_atomic_t haveSavedModes = 0;
char restoreBytes[512];
volatile std::sig_atomic_t restoreLength = 0;
volatile std::sig_atomic_t screenTaken = 0;

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};
struct sigaction previousCrashAction[NSIG];

extern "C" void NoteSignalHandler(int signal) { pendingSignal = signal; }
// A handler rather than SIG_IGN, so that programs the user starts get the default back.
extern "C" void IgnoreSignalHandler(int) {}

// Only async-signal-safe calls: write(2) and tcsetattr.
void RestoreAfterCrash() {
  if (!screenTaken) return;
  screenTaken = 0;
  WriteBytesToTerminal(restoreBytes, static_cast<std::size_t>(restoreLength));
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}

extern "C" void CrashHandler(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  RestoreAfterCrash();
  errno = savedErrno;
  // A handler that was there before (a sanitizer's) reports the crash its own way.
  const struct sigaction& previous = previousCrashAction[signal];
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  }
  // Then the default action: a fault happens again on return, a sent signal is sent again
  // and arrives once the handler returns.
  std::signal(signal, SIG_DFL);
  raise(signal);
}

#if defined(__SANITIZE_ADDRESS__)
// A sanitizer that finds a fault ends the program with _exit, past every other restore.
extern "C" void RestoreOnSanitizerDeath() { RestoreAfterCrash(); }
#endif

// A stack overflow leaves no stack to run the handler on.
void EnsureSignalStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  static char stack[64 * 1024];
  stack_t mine{};
  mine.ss_sp = stack;
  mine.ss_size = sizeof stack;
  sigaltstack(&mine, nullptr);
}

[[noreturn]] void RestoreThenTerminate() {
  RestoreTerminal();
  if (previousTerminate) previousTerminate();
  std::abort();
}

bool IgnoredAtStart(int signal) {
  struct sigaction old {};
  sigaction(signal, nullptr, &old);
  return !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
}

}  // namespace

void InstallTerminalGuard() {
  if (guardInstalled) return;
  guardInstalled = true;
  struct sigaction note {};
  note.sa_handler = NoteSignalHandler;
  sigemptyset(&note.sa_mask);
  note.sa_flags = 0;  // no SA_RESTART: a blocked read returns and sees the flag
  for (int signal : kTerminationSignals) {
    if (IgnoredAtStart(signal)) continue;  // as nohup or a background start asked
    sigaction(signal, &note, nullptr);
  }

  struct sigaction ignore {};
  ignore.sa_handler = IgnoreSignalHandler;
  sigemptyset(&ignore.sa_mask);
  ignore.sa_flags = SA_RESTART;
  if (!IgnoredAtStart(SIGPIPE)) sigaction(SIGPIPE, &ignore, nullptr);

  EnsureSignalStack();
  struct sigaction crash {};
  crash.sa_sigaction = CrashHandler;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (int signal : kCrashSignals) sigaction(signal, &crash, &previousCrashAction[signal]);
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(RestoreOnSanitizerDeath);
#endif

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

void WriteBytesToTerminal(const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(STDOUT_FILENO, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

void SaveTerminalModes() {
  haveSavedModes = 0;
  if (tcgetattr(STDIN_FILENO, &savedModes) == 0) haveSavedModes = 1;
}

void SetScreenRestoreBytes(std::string_view bytes) {
  restoreLength = 0;
  const std::size_t n = std::min(bytes.size(), sizeof restoreBytes);
  std::memcpy(restoreBytes, bytes.data(), n);
  restoreLength = static_cast<std::sig_atomic_t>(n);
}

void SetScreenTaken(bool taken) { screenTaken = taken ? 1 : 0; }

void RestoreTerminal() {
  if (Terminal* terminal = CurrentTerminal()) terminal->Restore();
}
