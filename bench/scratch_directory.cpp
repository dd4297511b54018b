/*
 * Keeps generated contact files in a temporary directory for as long as a BenchDirectory lives,
 * and times plain system calls on a file as the yardstick. Each size asked for is generated once
 * and then found again in a map. The timed functions share ReadWhole, and a failed step in them
 * aborts the program.
 */
#include "bench/scratch_directory.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include <filesystem>
#include <stdexcept>

#include "bench/contact_generator.h"

BenchDirectory::BenchDirectory() {
  char tmpl[] = "/tmp/rvbench.XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("cannot make a directory in /tmp");
  root_ = tmpl;
}

BenchDirectory::~BenchDirectory() {
  // With an error_code the removal reports failure here instead of throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

const std::string& BenchDirectory::ContactDirectory(long n) {
  auto it = contactDirectories_.find(n);
  if (it != contactDirectories_.end()) return it->second;
  const std::string dir = root_ + "/" + std::to_string(n);
  std::filesystem::create_directory(dir);
  WriteContactFile(dir + "/CONTACT.DAT", n, 1, true);
  // The returned reference stays good when later sizes are added, because a std::map does not move
  // its elements.
  return contactDirectories_.emplace(n, dir).first->second;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Check(bool ok) {
  if (!ok) std::abort();
}

namespace {
std::string ReadWhole(const std::string& path) {
  const int in = open(path.c_str(), O_RDONLY);
  Check(in >= 0);
  // The offset of the end is the file's size; pread then reads from offset 0 whatever the file
  // position is.
  std::string all(static_cast<std::size_t>(lseek(in, 0, SEEK_END)), '\0');
  Check(pread(in, all.data(), all.size(), 0) == static_cast<ssize_t>(all.size()));
  close(in);
  return all;
}
}  // namespace

double PlainRead(const std::string& path) {
  const double start = Now();
  ReadWhole(path);
  return Now() - start;
}

double PlainReadAndWrite(const std::string& path) {
  const std::string temp = path + ".ref";
  const double start = Now();
  const std::string all = ReadWhole(path);
  const int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Check(write(out, all.data(), all.size()) == static_cast<ssize_t>(all.size()));
  Check(fsync(out) == 0);
  close(out);
  Check(rename(temp.c_str(), path.c_str()) == 0);
  return Now() - start;
}
