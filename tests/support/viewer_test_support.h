// Shared by the viewer and help tests: a test directory with environment variables set
// for one test, a bin/ directory of fake programs that is all of PATH (so what the
// machine has installed plays no part), and the viewer run until its script of keys
// runs out.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "tests/support/test_environment.h"
#include "tests/support/test_machine.h"
#include "viewer/text_viewer.h"

// A fake clock that keeps what row 12 showed from column 20 on during each pause.
class RowTwelveAtSleeps : public FakeClock {
 public:
  std::vector<std::string> rows;
  void Sleep(double s) override {
    std::string row = ScreenBytes(12, 20);
    row.erase(row.find_last_not_of(' ') + 1);
    if (rows.empty() || rows.back() != row) rows.push_back(row);
    FakeClock::Sleep(s);
  }
};

class ViewerTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::filesystem::create_directory(dir_.File("bin"));
    SetEnv("PATH", dir_.File("bin"));
    for (const char* name : {"ROLVANE_LPT1", "ROLVANE_LPT2", "ROLVANE_LPT3", "VISUAL", "EDITOR"})
      Unset(name);
  }
  void TearDown() override {
    MachineTest::TearDown();
    env_.Restore();
  }

  void SetEnv(const std::string& name, const std::string& value) { env_.Set(name, value); }
  void Unset(const std::string& name) { env_.Unset(name); }

  // A shell script in bin/ running `body` in the test directory with the system's PATH.
  void Program(const std::string& name, const std::string& body) const {
    dir_.Write("bin/" + name, "#!/bin/sh\nPATH=/usr/bin:/bin\n" + body + "\n");
    std::filesystem::permissions(dir_.File("bin/" + name), std::filesystem::perms::owner_all);
  }

  // Runs the viewer on the scripted keys and stops it where it waits for one more; false
  // if it returned instead.
  bool ViewUntilKeysRunOut(const std::string& fileName) {
    try {
      ViewTextFile(fileName, 22);
    } catch (const ScriptExhausted&) {
      return true;
    }
    return false;
  }

  // A row without the blanks at its end.
  static std::string Row(int row) {
    std::string text = ScreenRowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

 private:
  TestEnvironment env_;
};
