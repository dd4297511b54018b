// The text viewer against a plain copy of the same text: loading a file of 1,000, 10,000,
// 100,000 and 1,000,000 lines (a screen report of that many contact lines) into its
// scratch file, going to the end and leaving. The reference reads the file and writes
// its lines as 80-byte records to another file. No terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/scratch_directory.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "viewer/text_viewer.h"

namespace {

BenchDirectory& Dir() {
  static BenchDirectory dir;
  return dir;
}

// report-N.txt in the bench directory: a title and N lines like a phone list's.
std::string ReportFile(long n) {
  const std::string path = Dir().Host() + "/report-" + std::to_string(n) + ".txt";
  std::ifstream exists(path);
  if (exists) return path;
  std::ofstream out(path, std::ios::binary);
  out << "Phone list\r\n";
  char line[96];
  for (long i = 1; i <= n; ++i) {
    std::snprintf(line, sizeof line, "  Contact %07ld         First %07ld           555-%04ld\r\n", i, i, i % 10000);
    out << line;
  }
  return path;
}

// End, then Esc: the last page drawn, then the scratch file closed and deleted.
class EndThenEsc : public KeySource {
 public:
  std::optional<DosKey> NextKey(int timeoutMs) override {
    if (timeoutMs == 0) return std::nullopt;
    return (next_++ % 2 == 0) ? keys::End : keys::Esc;
  }

 private:
  unsigned next_ = 0;
};

void BM_ViewToTheEnd(benchmark::State& state) {
  const std::string file = ReportFile(state.range(0));
  if (chdir(Dir().Host().c_str()) != 0) std::abort();
  ResetGlobals();
  ResetKeyboard();
  SetTerminal(nullptr);
  EndThenEsc keys;
  SetKeySource(&keys);
  for (auto _ : state) ViewTextFile(DosPathOf(file), 22);
  if (OpenFileCount() != 0) std::abort();
  SetKeySource(nullptr);
}

void BM_PlainCopyToRecords(benchmark::State& state) {
  const std::string file = ReportFile(state.range(0));
  const std::string copy = Dir().Host() + "/copy.tmp";
  for (auto _ : state) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    const int out = open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char line[4096];
    std::string records;
    while (std::fgets(line, sizeof line, in)) {
      std::string record(line);
      record.resize(80, ' ');
      records += record;
    }
    if (write(out, records.data(), records.size()) != static_cast<ssize_t>(records.size())) std::abort();
    close(out);
    std::fclose(in);
    unlink(copy.c_str());
  }
}

}  // namespace

BENCHMARK(BM_PlainCopyToRecords)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewToTheEnd)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
