// Every long activity driven through the real screen code, with a terminal stand-in
// that counts the looks at the keyboard (polls) and the frames sent (writes), on the
// machine's own clock: the re-sort (F5), the text search finding nothing (F6), the merge
// with its re-sorts, a keyword replaced and removed in every contact, the list of the
// contacts that carry a keyword, a phone list of every contact, and the converter's wait
// for the clock. Each reports polls and writes per second of its running time and the
// ratio of that time to the same activity with no terminal at all (its own work, as the
// other benchmarks measure it); F5 and F6 also to a plain read and write of the file (F6:
// a plain read, and the matching --query does, in memory).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/contact_generator.h"
#include "bench/scratch_directory.h"
#include "browser/keyword_search.h"
#include "browser/text_search.h"
#include "contact_file/sort.h"
#include "convert/convert_files.h"
#include "convert/legacy_contact_record.h"
#include "disk/merge.h"
#include "keywords/keyword_panel.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "reports/print_utility.h"
#include "tests/support/terminal_stand_in.h"

namespace {

// The machine's clock, except that pauses (the merge's counts line, the keyword list's
// notice) pass at once: they are no work.
class PauselessClock : public Clock {
 public:
  explicit PauselessClock(Clock& machine) : machine_(machine) {}
  std::string Today() override { return machine_.Today(); }
  double SecondsSinceMidnight() override { return machine_.SecondsSinceMidnight(); }
  double Steady() override { return machine_.Steady() + skipped_; }
  void Sleep(double seconds) override { skipped_ += seconds; }

 private:
  Clock& machine_;
  double skipped_ = 0;
};

struct Bench {
  BenchDirectory dir;
  std::string data, floppy;
  TerminalStandIn terminal;
  PauselessClock clock{TheClock()};
  Bench() {
    data = dir.Host() + "/data";
    floppy = dir.Host() + "/floppy";
    std::filesystem::create_directory(data);
    std::filesystem::create_directory(floppy);
    setenv("ROLVANE_DRIVE_A", floppy.c_str(), 1);
    setenv("ROLVANE_LPT1", (dir.Host() + "/lpt1.txt").c_str(), 1);
    DataPath = DosPathOf(data) + "\\";
    ScratchPath = DataPath;
    Check(chdir(data.c_str()) == 0);
    SetClock(&clock);
    terminal.Install();
  }
  std::string Contacts() const { return data + "/CONTACT.DAT"; }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(out.good());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Activity {
  std::function<void()> prepare;  // the files as the activity finds them, untimed
  std::function<void()> answers;  // the keys it will wait for
  std::function<void()> run;
};

// Runs the activity through the stand-in terminal, then again with none, each on files
// made afresh, and reports the counts and the ratio; `reference` (seconds, untimed by
// the benchmark) is what ratio_plain compares with, when given.
void Measure(benchmark::State& state, const Activity& a,
             const std::function<double()>& reference = {}) {
  Bench& b = TheBench();
  double shown = 0, bare = 0, plain = 0;
  long polls = 0, writes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    a.prepare();
    if (reference) {
      plain += reference();
      a.prepare();
    }
    a.answers();
    b.terminal.Reset();
    Screen() = ScreenModel{};
    state.ResumeTiming();
    const double start = Now();
    a.run();
    shown += Now() - start;
    state.PauseTiming();
    polls += b.terminal.polls;
    writes += b.terminal.writes;
    Check(OpenFileCount() == 0);

    a.prepare();
    a.answers();
    SetTerminal(nullptr);
    const double bareStart = Now();
    a.run();
    bare += Now() - bareStart;
    SetTerminal(&b.terminal);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms"] = shown / n * 1000;
  state.counters["polls"] = static_cast<double>(polls) / n;
  state.counters["polls_per_s"] = static_cast<double>(polls) / shown;
  state.counters["writes_per_s"] = static_cast<double>(writes) / shown;
  state.counters["ratio_work"] = shown / bare;
  if (reference) {
    state.counters["plain_ms"] = plain / n * 1000;
    state.counters["ratio_plain"] = shown / plain;
  }
}

// The contact file `bytes` as CONTACT.DAT, with no keyword file.
std::function<void()> Contacts(const std::string& bytes) {
  return [&bytes] {
    WriteFile(TheBench().Contacts(), bytes);
    std::filesystem::remove(TheBench().data + "/KEYWORD.DAT");
  };
}

const std::string& RandomOrder(long n) {
  static std::string file;
  static long made = -1;
  if (made != n) file = GenerateContacts(n, 7, false), made = n;
  return file;
}

const std::string& FilingOrder(long n) {
  static std::string file;
  static long made = -1;
  if (made != n) file = GenerateContacts(n, 7, true), made = n;
  return file;
}

void Answer(std::initializer_list<DosKey> keys) { TheBench().terminal.Answer(keys); }

void BM_F5Sort(benchmark::State& state) {
  const std::string& file = RandomOrder(state.range(0));
  Measure(state, {Contacts(file), [] { Answer({}); }, [] { SortContacts(); }},
          [] { return PlainReadAndWrite(TheBench().Contacts()); });
}

void BM_F6SearchNoMatch(benchmark::State& state) {
  const std::string& file = FilingOrder(state.range(0));
  Measure(
      state,
      {Contacts(file), [] { Answer({}); },
       [] {
         SearchText = "QQXQQ";  // offered, then taken with Enter
         TextSearch(DataPath + "CONTACT.DAT");
       }},
      [] { return PlainRead(TheBench().Contacts()); });
}

// What --query does with a text that matches nothing, without a terminal: every contact
// read and its searched text matched.
void BM_F6ReferenceQueryMatching(benchmark::State& state) {
  WriteFile(TheBench().Contacts(), FilingOrder(state.range(0)));
  for (auto _ : state) {
    const std::string all = ReadFile(TheBench().Contacts());
    long found = 0;
    for (std::size_t at = 0; at + kContactLength <= all.size(); at += kContactLength) {
      ContactRecord record;
      std::memcpy(&record, all.data() + at, sizeof record);
      found += TextFound(SearchedText(record), "QQXQQ") ? 1 : 0;
    }
    Check(found == 0);
  }
}

// Half the source duplicates the current file, so the merge adds the other half and
// re-sorts the result.
void BM_MergeWithItsSorts(benchmark::State& state) {
  const long n = state.range(0);
  static std::string current, source;
  current = GenerateContacts(n, 1, true);
  source = GenerateContacts(n / 2, 2, false) + current.substr(0, static_cast<std::size_t>(n / 2) * kContactLength);
  Measure(state,
          {[] {
             WriteFile(TheBench().Contacts(), current);
             WriteFile(TheBench().floppy + "/CONTACT.BAK", source);
             WriteFile(TheBench().data + "/KEYWORD.DAT", "Clients       ");
             WriteFile(TheBench().floppy + "/KEYWORD.BAK", "Suppliers     ");
           },
           [] { Answer({keys::Char('y'), keys::Char('a'), keys::Char('b'), keys::Char('n')}); },
           [] { MergeFromFloppy(); }});
}

// About one contact in four carries CLIENT in one of its slots.
void BM_KeywordReplace(benchmark::State& state) {
  const std::string& file = FilingOrder(state.range(0));
  Measure(state, {Contacts(file), [] { Answer({}); }, [] { ReplaceKeywordInRecords("CLIENT", "CUSTOMER"); }});
}

void BM_KeywordRemove(benchmark::State& state) {
  const std::string& file = FilingOrder(state.range(0));
  Measure(state, {Contacts(file), [] { Answer({}); }, [] { ReplaceKeywordInRecords("CLIENT", ""); }});
}

// The list of the contacts that carry CLIENT made, shown and left.
void BM_KeywordSearchList(benchmark::State& state) {
  const std::string& file = FilingOrder(state.range(0));
  Measure(state, {Contacts(file), [] { Answer({keys::Esc}); }, [] { KeywordSearch("CLIENT"); }});
}

// A phone list of every contact, public and personal, to LPT1 (a file here).
void BM_PrintPhoneList(benchmark::State& state) {
  const std::string& file = FilingOrder(state.range(0));
  Measure(state,
          {[&file] {
             Contacts(file)();
             std::filesystem::remove(TheBench().dir.Host() + "/lpt1.txt");
           },
           [] {
             Answer({keys::Down, keys::Down, keys::Enter, keys::Char('n'), keys::Char('b'), keys::Char('p'),
                     keys::Enter});
           },
           [] { PrintUtility(DataPath + "CONTACT.DAT", ""); }});
}

// The converter waits for the clock to move on before each record (about 18 a second).
void BM_ConvertWait(benchmark::State& state) {
  const long n = state.range(0);
  Measure(state, {[n] {
                    WriteFile(TheBench().data + "/contacts.dat", std::string(static_cast<std::size_t>(n) * kLegacyContactLength, ' '));
                    WriteFile(TheBench().data + "/keywords.dat", "");
                  },
                  [] { Answer({}); }, [] { ConvertFileSet(*FileSetFor(keys::Char('d'))); }});
}

BENCHMARK(BM_F5Sort)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_F6SearchNoMatch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_F6ReferenceQueryMatching)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergeWithItsSorts)->Arg(100000)->MinTime(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeywordReplace)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeywordRemove)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeywordSearchList)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintPhoneList)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertWait)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
