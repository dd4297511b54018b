// Another copy of the program, as far as the lock goes, for the sharing-conflict tests.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "platform/terminal.h"
#include "tests/support/test_machine.h"

// A child process holding flock on a file until told to let go.
class LockHolder {
 public:
  explicit LockHolder(const std::string& hostPath) {
    if (pipe(ready_) != 0 || pipe(release_) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      char c = 1;
      const int fd = open(hostPath.c_str(), O_RDWR | O_CREAT, 0644);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
      if (write(ready_[1], &c, 1) != 1) _exit(1);
      if (read(release_[0], &c, 1) < 0) _exit(1);
      _exit(0);
    }
    char c;
    if (read(ready_[0], &c, 1) != 1) throw std::runtime_error("lock holder did not start");
  }
  ~LockHolder() {
    Release();
    for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) close(fd);
  }
  void Release() {
    if (pid_ <= 0) return;
    char c = 1;
    if (write(release_[1], &c, 1) != 1) kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  int ready_[2]{-1, -1}, release_[2]{-1, -1};
  pid_t pid_ = -1;
};

// Lets the other copy go at the first pause, keeping the screen of that moment.
class ReleaseAtFirstSleep : public FakeClock {
 public:
  LockHolder* holder = nullptr;
  std::string screen;
  void Sleep(double s) override {
    if (holder) {
      screen = ScreenText();
      holder->Release();
      holder = nullptr;
    }
    FakeClock::Sleep(s);
  }
};
