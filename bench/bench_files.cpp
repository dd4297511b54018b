// Random-access files against the plain system calls doing the same transfer, over
// CONTACT.DAT files of 1,000, 10,000 and 100,000 contacts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench/scratch_directory.h"
#include "platform/files.h"
#include "records/contact_record.h"

namespace {

// One generated file per size: its host path, and the same file as the program names it.
struct BenchFiles {
  // Declared first, as both path helpers below build on the directory it hands out for n contacts.
  BenchDirectory dir;
  std::string Host(long n) { return dir.ContactDirectory(n) + "/CONTACT.DAT"; }
  std::string Dos(long n) { return DosPathOf(Host(n)); }
};

// Built on the first call and shared by the benchmarks here, so each must leave the contact files
// as it found them: the writing ones put back the bytes they read.
BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

// Belongs after the timing loop, when iterations() holds the final count.
void ReportBytes(benchmark::State& state, long long bytesPerIteration) {
  state.SetBytesProcessed(state.iterations() * bytesPerIteration);
}

// --- the program's file layer ---

void BM_OpenClose(benchmark::State& state) {
  std::string path = Files().Dos(state.range(0));
  for (auto _ : state) {
    FileNumber f = OpenRandom(path, kContactLength);
    benchmark::DoNotOptimize(RecordCount(f));
    CloseFile(f);
  }
}

void BM_ReadPage(benchmark::State& state) {
  long n = state.range(0);
  std::string path = Files().Dos(n);
  ContactRecord record;
  // Record numbers start at 1, so for n = 1000 this reads records 501 to 520, the same ones
  // BM_RefReadPage reaches by skipping 500.
  long first = n / 2 + 1;
  for (auto _ : state) {
    FileNumber f = OpenRandom(path, kContactLength);
    for (long r = first; r < first + 20; ++r) {
      GetRecord(f, r, record);
      benchmark::DoNotOptimize(record);
    }
    CloseFile(f);
  }
  ReportBytes(state, 20LL * kContactLength);
}

void BM_ReadAll(benchmark::State& state) {
  long n = state.range(0);
  std::string path = Files().Dos(n);
  ContactRecord record;
  for (auto _ : state) {
    FileNumber f = OpenRandom(path, kContactLength);
    // The loop follows the file's own count while the bytes are reported from n, so the rate is
    // right only if the file holds exactly n records.
    long count = RecordCount(f);
    for (long r = 1; r <= count; ++r) {
      GetRecord(f, r, record);
      benchmark::DoNotOptimize(record);
    }
    CloseFile(f);
  }
  ReportBytes(state, n * static_cast<long long>(kContactLength));
}

void BM_WriteOne(benchmark::State& state) {
  long n = state.range(0);
  std::string path = Files().Dos(n);
  ContactRecord record;
  for (auto _ : state) {
    FileNumber f = OpenRandom(path, kContactLength);
    // The record goes back unchanged, which keeps the shared file the same for later benchmarks.
    GetRecord(f, n / 2, record);
    PutRecord(f, n / 2, record);
    CloseFile(f);
  }
  // Counted as the whole file although one record is put, so the rate compares with RefWriteAll,
  // which reports the same bytes.
  ReportBytes(state, n * static_cast<long long>(kContactLength));
}

// --- references: the same transfers as plain system calls ---

void BM_RefOpenClose(benchmark::State& state) {
  std::string path = Files().Host(state.range(0));
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDWR);
    Check(fd >= 0);
    close(fd);
  }
}

void BM_RefReadPage(benchmark::State& state) {
  long n = state.range(0);
  std::string path = Files().Host(n);
  std::string page(20 * kContactLength, '\0');
  // A byte offset counts from 0: n = 1000 skips 500 records and starts at record 501.
  off_t offset = static_cast<off_t>(n / 2) * kContactLength;
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDWR);
    Check(pread(fd, page.data(), page.size(), offset) == static_cast<ssize_t>(page.size()));
    benchmark::DoNotOptimize(page.data());
    close(fd);
  }
  ReportBytes(state, 20LL * kContactLength);
}

void BM_RefReadAll(benchmark::State& state) {
  long n = state.range(0);
  std::string path = Files().Host(n);
  // Allocated outside the loop, so the timing covers the system calls and not the buffer.
  std::string all(n * kContactLength, '\0');
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDWR);
    Check(read(fd, all.data(), all.size()) == static_cast<ssize_t>(all.size()));
    benchmark::DoNotOptimize(all.data());
    close(fd);
  }
  ReportBytes(state, n * static_cast<long long>(kContactLength));
}

// How much each rewrite waits for: nothing, the file's data, or the data and then the directory
// entry.
enum class Sync { kNone, kFile, kFileAndDirectory };

// Reads the file once untimed, then each iteration writes those bytes to a temporary beside it and
// renames that over the original, so the contents never change.
void RefWriteAll(benchmark::State& state, Sync sync) {
  long n = state.range(0);
  std::string path = Files().Host(n);
  std::string temp = path + ".ref";
  std::string all(n * kContactLength, '\0');
  int fd = open(path.c_str(), O_RDONLY);
  Check(read(fd, all.data(), all.size()) == static_cast<ssize_t>(all.size()));
  close(fd);
  for (auto _ : state) {
    int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Check(write(out, all.data(), all.size()) == static_cast<ssize_t>(all.size()));
    // Flushed before the rename, so the name does not move to a file whose data is still
    // unwritten.
    if (sync != Sync::kNone) Check(fsync(out) == 0);
    close(out);
    Check(rename(temp.c_str(), path.c_str()) == 0);
    if (sync == Sync::kFileAndDirectory) {
      // The rename changes the directory, not the file, so making it durable takes an fsync of the
      // directory itself.
      int dir = open(Files().dir.ContactDirectory(n).c_str(), O_RDONLY | O_DIRECTORY);
      Check(fsync(dir) == 0);
      close(dir);
    }
  }
  ReportBytes(state, n * static_cast<long long>(kContactLength));
}

void BM_RefWriteAll(benchmark::State& state) { RefWriteAll(state, Sync::kFile); }
void BM_RefWriteAllNoSync(benchmark::State& state) { RefWriteAll(state, Sync::kNone); }
void BM_RefWriteAllDirSync(benchmark::State& state) { RefWriteAll(state, Sync::kFileAndDirectory); }

// Chained onto what BENCHMARK returns; each Arg becomes state.range(0), the number of contacts.
#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_OpenClose) SIZES;
BENCHMARK(BM_RefOpenClose) SIZES;
BENCHMARK(BM_ReadPage) SIZES;
BENCHMARK(BM_RefReadPage) SIZES;
BENCHMARK(BM_ReadAll) SIZES;
BENCHMARK(BM_RefReadAll) SIZES;
BENCHMARK(BM_WriteOne) SIZES;
BENCHMARK(BM_RefWriteAll) SIZES;
BENCHMARK(BM_RefWriteAllNoSync) SIZES;
BENCHMARK(BM_RefWriteAllDirSync) SIZES;

}  // namespace

BENCHMARK_MAIN();
