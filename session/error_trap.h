// The program-wide error trap: a sharing conflict waits and retries, anything else ends
// the program with the system's message.
#pragma once

#include <exception>

#include "platform/files.h"

// One round of waiting out a sharing conflict: the network notice, six looks at the
// keyboard, the files of the failed operation dropped unwritten, and on Esc DataPath
// switched to the current directory; otherwise a short pause before the retry.
void ErrorTrap();

// While one lives, Trapped passes sharing conflicts on like any other failure: the
// activity that made it (the merge) has a handler of its own that takes them all.
class OwnErrorHandler {
 public:
  OwnErrorHandler() { ++depth_; }
  ~OwnErrorHandler() { --depth_; }
  OwnErrorHandler(const OwnErrorHandler&) = delete;
  OwnErrorHandler& operator=(const OwnErrorHandler&) = delete;
  static bool Active() { return depth_ > 0; }

 private:
  static inline int depth_ = 0;
};

// Runs `op`, and again after each sharing conflict until it succeeds; `op` must take
// its file names from DataPath each time, since Esc moves it. Only a run that started
// with no file open retries: dropping the files is then exactly undoing `op`. Inside
// such a run, and for every other error, the failure goes on to the caller.
template <class Op>
void Trapped(Op&& op) {
  const bool retryable = OpenFileCount() == 0 && !OwnErrorHandler::Active();
  for (;;) {
    try {
      op();
      return;
    } catch (const DosError& e) {
      if (e.number() != dos::kPermissionDenied || !retryable) throw;
    }
    ErrorTrap();
  }
}

// The end for a failure no handler took: the files keep what they held before the
// failed activity, the terminal is given back, and the message goes to standard error
// as "rolvane: MESSAGE (DOS error N)". Returns the exit status.
int FatalError(const DosError& error);
int FatalError(const std::exception& error);
