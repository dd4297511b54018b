// Crash tests: an activity run in a child process that is killed at a chosen moment.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/files/host_files.h"

// Runs `activity` in a child process killed with SIGKILL after `delay` seconds (not at
// all when negative); returns how long the child ran.
template <class Activity>
double RunInChildKilledAfter(Activity activity, double delay) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    try {
      activity();
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  if (child < 0) return 0;
  if (delay >= 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    kill(child, SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the next run that comes to a directory does first: an interrupted set of files
// put in place together is finished. Done in a child, as a new run, on `dosFile`.
inline void StartAgainIn(const std::string& dosFile) {
  RunInChildKilledAfter(
      [&] {
        ForgetTidiedDirectoriesForTest();
        CloseFile(OpenRandom(dosFile, 1));
      },
      -1);
}
