// Files tests that run host programs: a directory of fake programs that is all of PATH.
#pragma once

#include <filesystem>

#include "tests/platform/files_fixture.h"

class ProgramsTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    MakeDir("bin");
    SetEnv("PATH", Host("bin"));
    Unset("VISUAL");
    Unset("EDITOR");
  }

  // A shell script in bin/ (the test's PATH) running `body` with the system's PATH.
  void Program(const std::string& name, const std::string& body) const {
    Write("bin/" + name, "#!/bin/sh\nPATH=/usr/bin:/bin\n" + body + "\n");
    std::filesystem::permissions(Host("bin/" + name), std::filesystem::perms::owner_all);
  }
  // A program that writes its arguments, one a line, to `record`.
  void Recorder(const std::string& name, const std::string& record = "args.txt") const {
    Program(name, "printf '%s\\n' \"$0\" \"$@\" > '" + Host(record) + "'");
  }
};
