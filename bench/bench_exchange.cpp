// Contacts out to vCard and back in through the command-line verbs, over CONTACT.DAT
// files of 1,000, 10,000 and 100,000 contacts, each reported as a ratio to a plain read
// and write of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/scratch_directory.h"
#include "exchange/exchange_verbs.h"
#include "records/contact_record.h"
#include "tests/support/peak_memory.h"

namespace {

BenchDirectory& Dir() {
  static BenchDirectory dir;
  return dir;
}

// Runs a verb in `dir` with its summary line thrown away.
void Verb(const std::string& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "rolvane");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  const std::string cwd = std::filesystem::current_path();
  Check(chdir(dir.c_str()) == 0);
  std::fflush(stdout);
  const int saved = dup(1), null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  const std::optional<int> status = RunExchangeVerb(static_cast<int>(argv.size()), argv.data());
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(null);
  Check(chdir(cwd.c_str()) == 0);
  Check(status == 0);
}

// The n contacts as one vCard file, made once.
const std::string& VCardFile(long n) {
  static std::map<long, std::string> files;
  auto it = files.find(n);
  if (it != files.end()) return it->second;
  const std::string file = Dir().ContactDirectory(n) + "/contacts.vcf";
  Verb(Dir().ContactDirectory(n), {"--export-vcard", file});
  return files.emplace(n, file).first->second;
}

// Times `activity` each iteration next to the reference, a plain read and write of the
// same CONTACT.DAT (read whole, written to a temporary, flushed, renamed over it);
// `prepare` runs first, untimed.
// The most resident memory the activity took is reported too, as a multiple of the
// largest of the files it reads or writes (`files`, looked at after it).
template <class Prepare, class Activity>
void Measure(benchmark::State& state, Prepare prepare, Activity activity, std::vector<std::string> files = {}) {
  const std::string contacts = Dir().ContactDirectory(state.range(0)) + "/CONTACT.DAT";
  double plain = 0, timed = 0;
  long long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    plain += PlainReadAndWrite(contacts);
    prepare();
    state.ResumeTiming();
    const double start = Now();
    peak = std::max(peak, PeakGrowth(activity));
    timed += Now() - start;
  }
  state.counters["plain_ms"] = plain / static_cast<double>(state.iterations()) * 1000;
  state.counters["ratio"] = timed / plain;
  std::uintmax_t largest = 0;
  for (const std::string& f : files)
    if (std::filesystem::exists(f)) largest = std::max(largest, std::filesystem::file_size(f));
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  if (largest > 0) state.counters["peak_x_file"] = static_cast<double>(peak) / static_cast<double>(largest);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ExportVCard(benchmark::State& state) {
  const std::string& dir = Dir().ContactDirectory(state.range(0));
  Measure(state, [] {}, [&] { Verb(dir, {"--export-vcard", dir + "/out.vcf"}); });
}

// `file` brought in by `verb` to an empty data directory of its own (`name`), each time:
// every contact new, each put in its place.
void IntoEmptyDirectory(benchmark::State& state, const std::string& name, const char* verb, const std::string& file) {
  const std::string dir = Dir().Host() + "/" + name + "-" + std::to_string(state.range(0));
  std::filesystem::create_directory(dir);
  Measure(
      state,
      [&] {
        std::filesystem::remove(dir + "/CONTACT.DAT");
        std::filesystem::remove(dir + "/KEYWORD.DAT");
      },
      [&] { Verb(dir, {verb, file}); }, {file, dir + "/CONTACT.DAT"});
}

void BM_ImportVCard(benchmark::State& state) {
  IntoEmptyDirectory(state, "import", "--import-vcard", VCardFile(state.range(0)));
}

// Cards as other address books write them, names in several scripts (each word spelt in
// Latin letters through ICU), countries and states by name, extensions in the text. The
// names are put together from syllables, some thousands of different ones a script, as
// a large address book has them.
const std::string& ForeignVCardFile(long n) {
  static std::map<long, std::string> files;
  auto it = files.find(n);
  if (it != files.end()) return it->second;
  struct Script {
    const char* syllables[8];
    const char* country;
  };
  static const Script kScripts[] = {
      {{"Żó", "łć", "Wą", "ś", "Krę", "ż", "ńo", "Ła"}, "Poland"},
      {{"Ив", "ан", "ова", "Пет", "ро", "ски", "Сми", "рн"}, "Russia"},
      {{"Στα", "μα", "τά", "κη", "Πα", "πα", "δό", "που"}, "Greece"},
      {{"张", "王", "李", "伟", "芳", "娜", "强", "磊"}, "China"},
      {{"Sø", "ren", "Kier", "ke", "gå", "rd", "Bøg", "ø"}, "Denmark"},
      {{"Mü", "ller", "Schrö", "der", "Jür", "gen", "Kö", "nig"}, "Germany"},
      {{"Smi", "th", "Jo", "nes", "Wil", "li", "ams", "Brown"}, "United States"},
      {{"Ni", "co", "la", "Rós", "sa", "Fer", "ná", "ndez"}, "ES"},
  };
  std::string text;
  text.reserve(static_cast<std::size_t>(n) * 330);
  unsigned seed = 12345;
  auto next = [&seed](unsigned range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  for (long i = 0; i < n; ++i) {
    const Script& script = kScripts[i % 8];
    std::string family, given;
    for (int k = 0; k < 4; ++k) family += script.syllables[next(8)];
    for (int k = 0; k < 2; ++k) given += script.syllables[next(8)];
    text += "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:foreign-" + std::to_string(i) + "\r\nFN:" + given + " " + family +
            "\r\nN:" + family + ";" + given + ";;;\r\nTEL;TYPE=work:+1 312 555 " + std::to_string(1000 + i % 9000) +
            " ext. " + std::to_string(i % 100) + "\r\nEMAIL:user" + std::to_string(i) + "@example.com\r\nADR:;;" +
            std::to_string(i % 500) + " Main St.;Springfield;Illinois;62701;" + script.country +
            "\r\nCATEGORIES:myContacts,Friends\r\nREV:20261224T100000Z\r\nEND:VCARD\r\n";
  }
  const std::string file = Dir().Host() + "/foreign-" + std::to_string(n) + ".vcf";
  FILE* out = std::fopen(file.c_str(), "wb");
  Check(out && std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fclose(out) == 0);
  return files.emplace(n, file).first->second;
}

// Through ICU for every name.
void BM_ImportForeignVCard(benchmark::State& state) {
  IntoEmptyDirectory(state, "foreign-import", "--import-vcard", ForeignVCardFile(state.range(0)));
}

// Into the file the cards came from: every contact there already.
void BM_ImportVCardAgain(benchmark::State& state) {
  const std::string& file = VCardFile(state.range(0));
  const std::string& dir = Dir().ContactDirectory(state.range(0));
  Measure(state, [] {}, [&] { Verb(dir, {"--import-vcard", file}); }, {file, dir + "/CONTACT.DAT"});
}

// The n contacts as a CSV file, exported once.
void BM_ImportCsv(benchmark::State& state) {
  const std::string& data = Dir().ContactDirectory(state.range(0));
  const std::string file = data + "/contacts.csv";
  if (!std::filesystem::exists(file)) Verb(data, {"--export-csv", file});
  IntoEmptyDirectory(state, "csv-import", "--import-csv", file);
}

// The reference of a vdir export: the same files (names and bytes of the cards the
// export wrote) written plainly, each to a hidden name and renamed, and the file system
// synced once. Returns the seconds.
double PlainCardsAndOneSync(const std::string& exported, const std::string& to) {
  std::vector<std::pair<std::string, std::string>> cards;
  for (const auto& e : std::filesystem::directory_iterator(exported))
    if (e.path().extension() == ".vcf") {
      std::ifstream in(e.path(), std::ios::binary);
      cards.emplace_back(e.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
  std::filesystem::remove_all(to);
  std::filesystem::create_directory(to);
  const double start = Now();
  for (const auto& [name, bytes] : cards) {
    const std::string temp = to + "/." + name + ".new", path = to + "/" + name;
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    Check(fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    close(fd);
    Check(rename(temp.c_str(), path.c_str()) == 0);
  }
  const int dir = open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(dir >= 0 && syncfs(dir) == 0);
  close(dir);
  return Now() - start;
}

// A first export of every contact to an empty vdir, next to writing the same card files
// plainly with one sync; and its peak memory against the largest file it reads or writes.
void BM_ExportVdirFirst(benchmark::State& state) {
  const std::string& data = Dir().ContactDirectory(state.range(0));
  const std::string vdir = data + "/cards", plainDir = data + "/plain";
  double plain = 0, timed = 0;
  long long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(vdir);
    state.ResumeTiming();
    const double start = Now();
    peak = std::max(peak, PeakGrowth([&] { Verb(data, {"--export-vcard", vdir}); }));
    timed += Now() - start;
    state.PauseTiming();
    plain += PlainCardsAndOneSync(vdir, plainDir);
    state.ResumeTiming();
  }
  std::uintmax_t largest = std::filesystem::file_size(data + "/CONTACT.DAT");
  for (const auto& e : std::filesystem::directory_iterator(vdir))
    if (e.is_regular_file()) largest = std::max(largest, e.file_size());
  state.counters["plain_ms"] = plain / static_cast<double>(state.iterations()) * 1000;
  state.counters["ratio"] = timed / plain;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_x_file"] = static_cast<double>(peak) / static_cast<double>(largest);
}

// The export again with nothing changed: it reads the state and writes nothing.
void BM_ExportVdirUnchanged(benchmark::State& state) {
  const std::string& data = Dir().ContactDirectory(state.range(0));
  const std::string vdir = data + "/cards";
  std::filesystem::remove_all(vdir);
  Verb(data, {"--export-vcard", vdir});
  const auto stateTime = std::filesystem::last_write_time(vdir + "/.rolvane-state");
  long long peak = 0;
  for (auto _ : state) peak = std::max(peak, PeakGrowth([&] { Verb(data, {"--export-vcard", vdir}); }));
  Check(std::filesystem::last_write_time(vdir + "/.rolvane-state") == stateTime);
  std::uintmax_t largest = std::filesystem::file_size(data + "/CONTACT.DAT");
  largest = std::max(largest, std::filesystem::file_size(vdir + "/.rolvane-state"));
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_x_file"] = static_cast<double>(peak) / static_cast<double>(largest);
}

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ExportVCard) SIZES;
BENCHMARK(BM_ExportVdirFirst)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ExportVdirUnchanged)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportVCard) SIZES;
BENCHMARK(BM_ImportVCardAgain) SIZES;
BENCHMARK(BM_ImportForeignVCard) SIZES;
BENCHMARK(BM_ImportCsv) SIZES;

}  // namespace

BENCHMARK_MAIN();
