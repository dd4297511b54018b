// Shared by the main screen tests: a data file in the test directory, the main loop run
// until its script of keys runs out, and which contacts the list rows show.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal.h"
#include "program/main_loop.h"
#include "records/globals.h"
#include "tests/support/contact_fixtures.h"
#include "tests/support/test_machine.h"

class MainScreenTest : public ContactFileTest {
 protected:
  // The test directory is the root of drive D:, so that is where the program sees the
  // current directory.
  static constexpr const char* kHere = "D:\\";

  // Runs the main loop on the scripted keys and stops it where it waits for one more;
  // the screen then shows what the last key led to. False if the loop ended instead.
  bool RunUntilKeysRunOut() {
    try {
      MainLoop();
    } catch (const ScriptExhausted&) {
      return true;
    }
    return false;
  }

  // The numbers of the NumberedContacts shown on rows 3 to 22, in row order.
  static std::vector<int> ShownNumbers() {
    std::vector<int> numbers;
    for (int row = 3; row <= 22; ++row) {
      const std::string name = ScreenBytes(row, 5, 16);
      if (name.rfind("Contact ", 0) == 0) numbers.push_back(std::stoi(name.substr(8)));
    }
    return numbers;
  }

  static std::vector<int> Range(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
  }
};

// A fake clock that keeps the screen as it was when the program first paused.
class ScreenAtFirstSleep : public FakeClock {
 public:
  std::string screen;
  void Sleep(double s) override {
    if (screen.empty()) screen = ScreenText();
    FakeClock::Sleep(s);
  }
};

// The lines of a ScreenText dump.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') lines.emplace_back();
    else lines.back() += c;
  }
  return lines;
}
