// The main screen against a plain read of the 20 records it shows: start-up to the
// first screen, and one page change, over CONTACT.DAT files of 1,000, 10,000 and 100,000
// contacts. No terminal: what is measured is the program's own work.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench/scratch_directory.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "program/main_loop.h"
#include "program/startup.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "records/personal_settings.h"
#include "screen/colours.h"
#include "session/data_path.h"
#include "settings/settings_file.h"

namespace {

// One directory per size holding its CONTACT.DAT.
struct BenchDirs {
  BenchDirectory dir;
  // Makes the directory of n contacts current and returns it.
  const std::string& Enter(long n) {
    const std::string& path = dir.ContactDirectory(n);
    if (chdir(path.c_str()) != 0) std::abort();
    return path;
  }
};

BenchDirs& Dirs() {
  static BenchDirs dirs;
  return dirs;
}

struct ScreenShown {};  // the program waits for its first key

class StopAtFirstWait : public KeySource {
 public:
  std::optional<DosKey> NextKey(int timeoutMs) override {
    if (timeoutMs == 0) return std::nullopt;
    throw ScreenShown{};
  }
};

// Page keys one after another, each key one iteration of the benchmark.
class PageKeys : public KeySource {
 public:
  explicit PageKeys(benchmark::State& state) : state_(state) {}
  std::optional<DosKey> NextKey(int timeoutMs) override {
    if (timeoutMs == 0) return std::nullopt;
    if (!state_.KeepRunning()) throw ScreenShown{};
    static constexpr DosKey cycle[] = {keys::PgDn, keys::PgUp, keys::End, keys::Home};
    return cycle[next_++ % 4];
  }

 private:
  benchmark::State& state_;
  unsigned next_ = 0;
};

void FreshProgram() {
  ResetGlobals();
  ResetKeyboard();
  Screen() = ScreenModel{};
  SetTerminal(nullptr);
}

// PERSONAL.DAT of a user who started today already, without reminders: start-up goes
// straight to the main screen.
void WriteSettledSettings() {
  PersonalSettings settings = NewPersonalSettings();
  SetDefaultColours();
  StoreColours(settings);
  settings.reminderOption.Set(reminder_option::kNever);
  settings.lastStartDate.Set(TheClock().Today());
  WriteSettings(settings);
}

void BM_StartUpToFirstScreen(benchmark::State& state) {
  Dirs().Enter(state.range(0));
  WriteSettledSettings();
  StopAtFirstWait keys;
  SetKeySource(&keys);
  for (auto _ : state) {
    FreshProgram();
    try {
      StartUp();
      MainLoop();
    } catch (const ScreenShown&) {
    }
    CloseAllFiles();
  }
  if (ScreenBytes(3, 5, 5) == " ") std::abort();  // the list was shown
  SetKeySource(nullptr);
}

// PgDn, PgUp, End and Home in turn: each a page redraw, reading the file again.
void BM_PageChange(benchmark::State& state) {
  Dirs().Enter(state.range(0));
  FreshProgram();
  DataPath = CurrentDirectoryPath();
  PageKeys keys(state);
  SetKeySource(&keys);
  try {
    MainLoop();
  } catch (const ScreenShown&) {
  }
  CloseAllFiles();
  SetKeySource(nullptr);
}

// The reference: open the file, read 20 records from its middle, close it.
void BM_PlainReadOf20Records(benchmark::State& state) {
  const long n = state.range(0);
  const std::string path = Dirs().Enter(n) + "/CONTACT.DAT";
  char buffer[20 * kContactLength];
  const off_t offset = static_cast<off_t>(n / 2) * static_cast<off_t>(kContactLength);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || pread(fd, buffer, sizeof buffer, offset) != static_cast<ssize_t>(sizeof buffer)) {
      std::abort();
    }
    benchmark::DoNotOptimize(buffer);
    close(fd);
  }
}

}  // namespace

BENCHMARK(BM_PlainReadOf20Records)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_StartUpToFirstScreen)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_PageChange)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK_MAIN();
