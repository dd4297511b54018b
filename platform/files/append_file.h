// A file written by appending, each piece reaching the file at once: what was written
// before a kill is there after it.
#pragma once

#include <string>
#include <string_view>

class AppendFile {
 public:
  // Made anew and empty: a plain file of that name is removed first, and the new one is
  // created exclusively, following no link, and locked while it is written (one another
  // copy is writing is a sharing conflict, 70). Throws DosError.
  explicit AppendFile(const std::string& dosPath);
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  void Append(std::string_view bytes);
  // Flushes it to the disk and closes it, ready to be renamed into place.
  void Finish();

 private:
  std::string hostPath_;
  int fd_ = -1;
};
