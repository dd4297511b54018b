// Contacts out to vCard and back in through the command-line verbs, over CONTACT.DAT
// files of 1,000, 10,000 and 100,000 contacts, against a plain read and write of the
// same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/scratch_directory.h"
#include "exchange/exchange_verbs.h"
#include "records/contact_record.h"

namespace {

BenchDirectory& Dir() {
  static BenchDirectory dir;
  return dir;
}

void Check(bool ok) {
  if (!ok) std::abort();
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

void ReportContacts(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ExportVCard(benchmark::State& state) {
  const std::string& dir = Dir().ContactDirectory(state.range(0));
  for (auto _ : state) Verb(dir, {"--export-vcard", dir + "/out.vcf"});
  ReportContacts(state);
}

// Into an empty data directory: every contact new, each put in its place.
void BM_ImportVCard(benchmark::State& state) {
  const std::string& file = VCardFile(state.range(0));
  const std::string dir = Dir().Host() + "/import-" + std::to_string(state.range(0));
  std::filesystem::create_directory(dir);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(dir + "/CONTACT.DAT");
    std::filesystem::remove(dir + "/KEYWORD.DAT");
    state.ResumeTiming();
    Verb(dir, {"--import-vcard", file});
  }
  ReportContacts(state);
}

// Into the file the cards came from: every contact a duplicate, none newer.
void BM_ImportVCardAgain(benchmark::State& state) {
  const std::string& file = VCardFile(state.range(0));
  const std::string& dir = Dir().ContactDirectory(state.range(0));
  for (auto _ : state) Verb(dir, {"--import-vcard", file});
  ReportContacts(state);
}

// The reference: CONTACT.DAT read whole, written to a temporary, flushed and renamed
// over itself, as the file layer writes back.
void BM_RefReadWrite(benchmark::State& state) {
  const std::string path = Dir().ContactDirectory(state.range(0)) + "/CONTACT.DAT";
  const std::string temp = path + ".ref";
  std::string all(static_cast<std::size_t>(state.range(0)) * kContactLength, '\0');
  for (auto _ : state) {
    int in = open(path.c_str(), O_RDONLY);
    Check(read(in, all.data(), all.size()) == static_cast<ssize_t>(all.size()));
    close(in);
    int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Check(write(out, all.data(), all.size()) == static_cast<ssize_t>(all.size()));
    Check(fsync(out) == 0);
    close(out);
    Check(rename(temp.c_str(), path.c_str()) == 0);
  }
  ReportContacts(state);
}

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_RefReadWrite) SIZES;
BENCHMARK(BM_ExportVCard) SIZES;
BENCHMARK(BM_ImportVCard) SIZES;
BENCHMARK(BM_ImportVCardAgain) SIZES;

}  // namespace

BENCHMARK_MAIN();
