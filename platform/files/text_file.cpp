/*
 * Reads a text file through a buffered stream that lives as long as its TextReader, while
 * AppendLine opens, writes and closes a raw descriptor within one call.
 */
#include "platform/files/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/dos_error.h"
#include "platform/files/paths.h"

TextReader::TextReader(const std::string& dosPath) {
  std::string host = HostPath(dosPath);
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, host);
  struct stat st;
  // Opening a directory with O_RDONLY succeeds, so without this check the failure would come only
  // at the first read.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    throw DosError(dos::kPathFileAccessError, host + ": is a directory");
  }
  file_ = fdopen(fd, "rb");
  if (!file_) {
    int err = errno;
    close(fd);
    ThrowErrno(err, host);
  }
}

TextReader::~TextReader() {
  if (file_) std::fclose(file_);
}

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  int c;
  while ((c = getc_unlocked(file_)) != EOF) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line += static_cast<char>(c);
  }
  // getc_unlocked gives EOF for a read error too; unchecked, a failing disk would look like a
  // shorter file.
  if (std::ferror(file_)) throw DosError(dos::kDeviceIoError, "reading a text file");
  return !line.empty();
}

void AppendLine(const std::string& dosPath, const std::string& line) {
  std::string host = HostPath(dosPath);
  int fd = open(host.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) ThrowErrno(errno, host, errno == ENOENT);
  std::string bytes = line + "\r\n";
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  // write may take fewer bytes than asked, so the loop resumes after those taken; a signal before
  // any were taken just repeats the call.
  while (left > 0) {
    ssize_t n = write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      close(fd);
      ThrowErrno(err, host);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) ThrowErrno(errno, host);
}
