// The machine as tests see it: a scripted keyboard, a fake clock, no terminal, and a
// temporary directory that is the current directory and the root of drives C: and D:.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/terminal.h"
#include "tests/support/test_environment.h"

// Keys fed from a list. A key may be held back until a number of polls have looked at
// the keyboard (to press Esc "during pass 3"). A wait for a key the script does not
// have fails the test instead of hanging.
class ScriptedKeyboard : public KeySource {
 public:
  struct Entry {
    DosKey key;
    int pollsBefore = 0;  // polls that see no key before this one shows up
  };

  void Add(DosKey key, int pollsBefore = 0) { script_.push_back({key, pollsBefore}); }
  void Add(std::initializer_list<DosKey> keys) {
    for (DosKey k : keys) Add(k);
  }
  // Each byte of `text` as an ordinary key.
  void Type(const std::string& text) {
    for (unsigned char c : text) Add(keys::Char(c));
  }
  std::size_t Remaining() const { return script_.size(); }
  int Polls() const { return polls_; }

  std::optional<DosKey> NextKey(int timeoutMs) override;

 private:
  std::deque<Entry> script_;
  int polls_ = 0;
};

// Thrown when the program waits for a key the script lacks; fails the test with the
// screen at that moment.
struct ScriptExhausted {
  std::string screen;
};

class FakeClock : public Clock {
 public:
  std::string date = "12-24-2026";
  double seconds = 36000.0;  // 10:00:00
  double steady = 0.0;
  // How far the clock moves each time it is read (0: only Sleep and Advance move it).
  double stepPerRead = 0.0;
  // How far the steady clock moves each time it is read: long work reads it between its
  // units, so 0.001 makes every unit a millisecond of work (0: long work takes no time).
  double steadyStepPerRead = 0.0;

  std::string Today() override { return date; }
  double SecondsSinceMidnight() override {
    double now = ToWholeTicks(seconds);
    Advance(stepPerRead);
    return now;
  }
  double Steady() override {
    steady += steadyStepPerRead;
    return steady;
  }
  void Sleep(double s) override { Advance(s); }
  void Advance(double s) {
    seconds += s;
    steady += s;
  }
};

// A temporary directory, made current for the test and mapped as drive D:; C: stays "/".
class TestDirectory {
 public:
  TestDirectory();
  ~TestDirectory();
  const std::string& path() const { return path_; }  // host path
  std::string Dos() const;                            // as C:\...\ with a trailing "\"
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
  std::string oldCwd_;
};

// The base fixture: fresh program-wide state, a blank screen, the script and the clock.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ScriptedKeyboard keys_;
  FakeClock clock_;
  TestDirectory dir_;

 private:
  TestEnvironment machineEnv_;  // reports in the PC's bytes, whatever the locale
};

// Runs `body` and reports a ScriptExhausted as a test failure with the screen.
#define RUN_SCRIPT(body)                                                  \
  do {                                                                    \
    try {                                                                 \
      body;                                                               \
    } catch (const ScriptExhausted& e) {                                  \
      ADD_FAILURE() << "waited for a key the script lacks; screen:\n" << e.screen; \
    }                                                                     \
  } while (0)
