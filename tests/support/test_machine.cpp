/*
 * Feeds the program scripted keys and gives each test a temporary directory and freshly reset
 * global state. The fixture's members are built before SetUp hooks the keyboard and clock into the
 * program, and TearDown unhooks them before those members are destroyed. The directory goes last,
 * with the fixture itself.
 */
#include "tests/support/test_machine.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "records/globals.h"

// With pollsBefore at 2, two polls see nothing and the third gets the key, leaving Polls() at 3.
// Waits are not counted.
std::optional<DosKey> ScriptedKeyboard::NextKey(int timeoutMs) {
  if (!script_.empty() && script_.front().pollsBefore > 0) {
    if (timeoutMs == 0) {
      ++polls_;
      --script_.front().pollsBefore;
      return std::nullopt;
    }
    script_.front().pollsBefore = 0;  // a wait lets the held key arrive
  }
  if (script_.empty()) {
    if (timeoutMs == 0) {
      ++polls_;
      return std::nullopt;
    }
    // Only a wait ends the script this way; polls on an empty script just see no key.
    throw ScriptExhausted{ScreenText()};
  }
  if (timeoutMs == 0) ++polls_;
  DosKey k = script_.front().key;
  script_.pop_front();
  return k;
}

TestDirectory::TestDirectory() {
  // mkdtemp fills in the X's in place, so this must be a writable array.
  char tmpl[] = "/tmp/rvtest.XXXXXX";
  char* made = mkdtemp(tmpl);
  if (!made) throw std::runtime_error("mkdtemp failed");
  path_ = made;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) oldCwd_ = cwd;
  if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
  setenv("ROLVANE_DRIVE_D", path_.c_str(), 1);
}

TestDirectory::~TestDirectory() {
  if (!oldCwd_.empty() && chdir(oldCwd_.c_str()) != 0) {
  }
  unsetenv("ROLVANE_DRIVE_D");
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// "/tmp/rvtest.Ab12Cd" becomes "C:\tmp\rvtest.Ab12Cd\".
std::string TestDirectory::Dos() const {
  std::string dos = "C:";
  for (char c : path_) dos += c == '/' ? '\\' : c;
  return dos + "\\";
}

void TestDirectory::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A file that cannot be opened reads as an empty string, just like an empty one; Exists tells them
// apart.
std::string TestDirectory::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TestDirectory::Exists(const std::string& name) const {
  return std::filesystem::exists(File(name));
}

void MachineTest::SetUp() {
  SetTerminal(nullptr);
  SetKeySource(&keys_);
  SetClock(&clock_);
  Screen() = ScreenModel{};
  AbandonPrinterChannel();
  SetPrinterDestination("");
  // The reports are laid out in the PC's bytes, and tested so; the host's character set
  // is tested where it is asked for.
  machineEnv_.Set("ROLVANE_PRINT_CHARSET", "cp437");
  ResetGlobals();
  ResetKeyboard();
}

void MachineTest::TearDown() {
  CloseAllFiles();
  machineEnv_.Restore();
  SetKeySource(nullptr);
  SetClock(nullptr);
}
