// A temporary directory made current, with no drive mapped but C:, for the file tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/dos_error.h"
#include "platform/files/host_files.h"
#include "platform/files/random_file.h"
#include "tests/support/test_environment.h"

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/rvfiles.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    for (char d = 'A'; d <= 'Z'; ++d) Unset(std::string("ROLVANE_DRIVE_") + d);
    Unset("HOME");
    SetEnv("ROLVANE_PRINT_CHARSET", "cp437");  // printed lines in the PC's bytes, as DOS wrote them
  }

  void TearDown() override {
    AbandonAllFiles();
    SetBeforeLockHookForTest(nullptr);
    env_.Restore();
    EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }

  // Sets an environment variable for this test only.
  void SetEnv(const std::string& name, const std::string& value) { env_.Set(name, value); }
  void Unset(const std::string& name) { env_.Unset(name); }

  std::string Host(const std::string& name) const { return dir_ + "/" + name; }
  // The DOS form of a host path under the test directory, on drive C:.
  std::string Dos(const std::string& name = "") const {
    std::string dos = "C:";
    for (char c : Host(name)) dos += c == '/' ? '\\' : c;
    return dos;
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(Host(name), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Host(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void MakeDir(const std::string& name) const { std::filesystem::create_directories(Host(name)); }
  std::vector<std::string> Names(const std::string& sub = "") const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Host(sub)))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir_;

 private:
  std::string oldCwd_;
  TestEnvironment env_;
};

// Runs `call` and gives the DOS error number it throws, or 0 when it throws none.
template <class F>
int DosErrorOf(F&& call) {
  try {
    call();
  } catch (const DosError& e) {
    return e.number();
  }
  return 0;
}
