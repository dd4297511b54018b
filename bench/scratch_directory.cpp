#include "bench/scratch_directory.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "bench/contact_generator.h"

BenchDirectory::BenchDirectory() {
  char tmpl[] = "/tmp/rvbench.XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("cannot make a directory in /tmp");
  root_ = tmpl;
}

BenchDirectory::~BenchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

const std::string& BenchDirectory::ContactDirectory(long n) {
  auto it = contactDirectories_.find(n);
  if (it != contactDirectories_.end()) return it->second;
  const std::string dir = root_ + "/" + std::to_string(n);
  std::filesystem::create_directory(dir);
  WriteContactFile(dir + "/CONTACT.DAT", n, 1, true);
  return contactDirectories_.emplace(n, dir).first->second;
}
