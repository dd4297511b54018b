// The merge (F7, 3) of 100,000 contacts, half of them duplicates and some of those newer,
// into a file of 100,000; and the same at 1,000 and 10,000. Reports the time to the
// counts line and to the end of the re-sort, each as a ratio to a plain read and write of
// the two contact files (read both whole, write both to temporary files, flush, rename).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bench/contact_generator.h"
#include "bench/scratch_directory.h"
#include "disk/merge.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "tests/support/peak_memory.h"

namespace {

// The answers: continue, drive A, backups, replace newer ones; then the re-sort's
// closing key. Polls see no key, so nothing stops the sort.
class MergeKeys : public KeySource {
 public:
  void Script() { keys_ = {'y', 'a', 'b', 'y', 13}; }
  std::optional<DosKey> NextKey(int timeoutMs) override {
    if (timeoutMs == 0 || keys_.empty()) return std::nullopt;
    const DosKey key = keys::Char(keys_.front());
    keys_.pop_front();
    return key;
  }

 private:
  std::deque<char> keys_;
};

// Pauses take no time; the first one is the counts line's, so its moment is noted.
class MergeClock : public Clock {
 public:
  double firstSleep = 0;
  std::string Today() override { return "12-24-2026"; }
  double SecondsSinceMidnight() override { return 36000; }
  double Steady() override { return steady_; }
  void Sleep(double seconds) override {
    if (firstSleep == 0) firstSleep = Now();
    steady_ += seconds;
  }

 private:
  double steady_ = 0;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(out.good());
}

struct MergeBench {
  BenchDirectory dir;
  std::string data, floppy;
  MergeKeys keys;
  MergeClock clock;
  MergeBench() {
    data = dir.Host() + "/data";
    floppy = dir.Host() + "/floppy";
    std::filesystem::create_directory(data);
    std::filesystem::create_directory(floppy);
    setenv("ROLVANE_DRIVE_A", floppy.c_str(), 1);
    DataPath = DosPathOf(data) + "\\";
    SetKeySource(&keys);
    SetClock(&clock);
  }
};

MergeBench& Bench() {
  static MergeBench bench;
  return bench;
}

// The current file in filing order, and a source of as many records: every other one a
// copy of a current record (every fourth of those with a later stamp), the rest new.
struct MergeFiles {
  std::string current, source, keywords;
};

MergeFiles MakeFiles(long n) {
  MergeFiles files;
  files.current = GenerateContacts(n, 1, true);
  const std::string fresh = GenerateContacts(n, 2, false);
  files.source.reserve(files.current.size());
  for (long i = 0; i < n; ++i) {
    if (i % 2 == 0) {
      files.source.append(fresh, static_cast<std::size_t>(i) * kContactLength, kContactLength);
      continue;
    }
    std::string record = files.current.substr(static_cast<std::size_t>(i) * kContactLength, kContactLength);
    if (i % 4 == 1) record.replace(kContactLength - 19, 19, "12-24-2030 3600    ");
    files.source += record;
  }
  for (const char* k : {"Clients", "Family", "Golf", "Suppliers", "~Private"}) {
    std::string text = k;
    text.resize(kKeywordLength, ' ');
    files.keywords += text;
  }
  return files;
}

void BM_MergeBackup(benchmark::State& state) {
  MergeBench& b = Bench();
  const MergeFiles files = MakeFiles(state.range(0));
  const std::string contacts = b.data + "/CONTACT.DAT", backup = b.floppy + "/CONTACT.BAK";
  double plain = 0, toCounts = 0, whole = 0;
  long long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WriteFile(contacts, files.current);
    WriteFile(backup, files.source);
    plain += PlainReadAndWrite(contacts) + PlainReadAndWrite(backup);
    WriteFile(b.data + "/KEYWORD.DAT", files.keywords);
    WriteFile(b.floppy + "/KEYWORD.BAK", files.keywords);
    b.keys.Script();
    b.clock.firstSleep = 0;
    state.ResumeTiming();
    const double start = Now();
    peak = std::max(peak, PeakGrowth([] { MergeFromFloppy(); }));
    const double end = Now();
    toCounts += b.clock.firstSleep - start;
    whole += end - start;
    Check(OpenFileCount() == 0);
    Check(std::filesystem::file_size(contacts) > files.current.size());
    Check(!std::filesystem::exists(b.data + "/contacts.old"));
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plain / iterations * 1000;
  state.counters["counts_ms"] = toCounts / iterations * 1000;
  state.counters["counts_ratio"] = toCounts / plain;
  state.counters["whole_ratio"] = whole / plain;
  // The most resident memory the merge took, as a multiple of the largest file it reads
  // or writes (the merged CONTACT.DAT).
  const double largest = static_cast<double>(std::filesystem::file_size(contacts));
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_x_file"] = static_cast<double>(peak) / largest;
}

BENCHMARK(BM_MergeBackup)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
