// The re-sort (F5), the ordered insert, the delete, a keyword replaced in every contact
// that carries it and the two searches, over CONTACT.DAT files of 1,000 to 100,000
// contacts. Each benchmark also times a plain read and write of the same file (read it
// whole, write it to a temporary file, flush, rename over it), or a plain read for the
// text search, which writes nothing, and reports the ratio, and the peak resident memory
// the activity took.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "bench/contact_generator.h"
#include "bench/scratch_directory.h"
#include "browser/keyword_search.h"
#include "browser/record_view.h"
#include "browser/text_search.h"
#include "contact_file/sort.h"
#include "keywords/keyword_panel.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "tests/support/peak_memory.h"

namespace {

// No key during the passes; the closing "any key" (or the key a benchmark sets) is there
// at once.
class BenchKeys : public KeySource {
 public:
  DosKey waitedFor = keys::Enter;
  std::optional<DosKey> NextKey(int timeoutMs) override {
    if (timeoutMs == 0) return std::nullopt;
    return waitedFor;
  }
};

// Pauses pass in no time: the insert's one-second notice is not work.
class BenchClock : public Clock {
 public:
  std::string Today() override { return "12-24-2026"; }
  double SecondsSinceMidnight() override { return 36000; }
  double Steady() override { return steady_; }
  void Sleep(double seconds) override { steady_ += seconds; }

 private:
  double steady_ = 0;
};

struct BenchDir {
  BenchDirectory dir;
  BenchKeys keys;
  BenchDir() {
    DataPath = DosPathOf(dir.Host()) + "\\";
    ScratchPath = DataPath;
    static BenchClock clock;
    SetKeySource(&keys);
    SetClock(&clock);
  }
  std::string Contacts() const { return dir.Host() + "/CONTACT.DAT"; }
};

BenchDir& Dir() {
  static BenchDir dir;
  return dir;
}

void Store(const std::string& bytes) {
  std::ofstream out(Dir().Contacts(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(out.good());
}

// Times `activity` on a fresh copy of `file` each iteration, next to the reference, and
// reports the most resident memory it took (peak_MB, and as a multiple of the file's size).
template <class Activity>
void Measure(benchmark::State& state, const std::string& file, Activity activity,
             double (*reference)(const std::string&) = PlainReadAndWrite) {
  double plain = 0, timed = 0;
  long long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Store(file);
    plain += reference(Dir().Contacts());
    Store(file);
    state.ResumeTiming();
    const double start = Now();
    peak = std::max(peak, PeakGrowth(activity));
    timed += Now() - start;
    Check(OpenFileCount() == 0);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plain / iterations * 1000;
  state.counters["ratio"] = timed / plain;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_x_file"] = static_cast<double>(peak) / static_cast<double>(file.size());
}

ContactRecord RecordOf(const std::string& file, long n) {
  ContactRecord record;
  std::memcpy(&record, file.data() + (n - 1) * kContactLength, sizeof record);
  return record;
}

std::string RandomOrder(long n) { return GenerateContacts(n, 7, false); }

// A sorted file with its first record moved to the end, the one record an exchange sort
// needs the most passes for.
std::string OneOutOfPlace(long n) {
  std::string file = GenerateContacts(n, 7, true);
  std::string first = file.substr(0, kContactLength);
  file.erase(0, kContactLength);
  return file + first;
}

void BM_SortRandomOrder(benchmark::State& state) {
  Measure(state, RandomOrder(state.range(0)), [] { SortContacts(); });
}

void BM_SortOneOutOfPlace(benchmark::State& state) {
  Measure(state, OneOutOfPlace(state.range(0)), [] { SortContacts(); });
}

void BM_InsertInOrder(benchmark::State& state) {
  const std::string file = GenerateContacts(state.range(0), 7, true);
  const ContactRecord middle = RecordOf(file, static_cast<long>(file.size() / kContactLength / 2) + 1);
  Measure(state, file, [&middle] {
    CurrentContact = middle;
    InsertInOrder();
  });
}

void BM_DeleteRecord(benchmark::State& state) {
  const std::string file = GenerateContacts(state.range(0), 7, true);
  const long middle = state.range(0) / 2;
  const ContactRecord shown = RecordOf(file, middle);
  Measure(state, file, [&] { DeleteRecord(middle, shown); });
}

// About one contact in four carries CLIENT in one of its slots.
void BM_ReplaceKeywordInRecords(benchmark::State& state) {
  Measure(state, GenerateContacts(state.range(0), 7, true),
          [] { ReplaceKeywordInRecords("CLIENT", "CUSTOMER"); });
}

// Every record looked at, none found.
void BM_TextSearchNoMatch(benchmark::State& state) {
  Measure(
      state, GenerateContacts(state.range(0), 7, true),
      [] {
        SearchText = "QQXQQ";  // offered, then taken with Enter
        TextSearch(DataPath + "CONTACT.DAT");
      },
      PlainRead);
}

// The list of the contacts that carry CLIENT (about one in four) made, shown and left.
void BM_KeywordSearchList(benchmark::State& state) {
  Dir().keys.waitedFor = keys::Esc;
  Measure(state, GenerateContacts(state.range(0), 7, true), [] { KeywordSearch("CLIENT"); });
  Dir().keys.waitedFor = keys::Enter;
}

BENCHMARK(BM_SortRandomOrder)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortOneOutOfPlace)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeleteRecord)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertInOrder)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplaceKeywordInRecords)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextSearchNoMatch)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeywordSearchList)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
