#include "platform/files/append_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/dos_error.h"
#include "platform/files/host_files.h"
#include "platform/files/paths.h"

// Locked for as long as it is written, so that another copy of the program making the
// same file meets a sharing conflict instead of removing this one part made; the name is
// taken only while it still leads to the file locked.
AppendFile::AppendFile(const std::string& dosPath) : hostPath_(HostPath(dosPath)) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    ClearNameForNewFile(hostPath_);
    fd_ = open(hostPath_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      if (errno == EEXIST) continue;
      ThrowErrno(errno, hostPath_, errno == ENOENT);
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      close(fd_);
      fd_ = -1;
      if (err == EWOULDBLOCK) continue;
      ThrowErrno(err, hostPath_);
    }
    struct stat made, now;
    if (fstat(fd_, &made) == 0 && lstat(hostPath_.c_str(), &now) == 0 && made.st_dev == now.st_dev &&
        made.st_ino == now.st_ino)
      return;
    close(fd_);
    fd_ = -1;
  }
  throw DosError(dos::kPermissionDenied, hostPath_ + ": keeps being replaced");
}

AppendFile::~AppendFile() {
  if (fd_ >= 0) close(fd_);
}

void AppendFile::Append(std::string_view bytes) {
  try {
    WriteAll(fd_, bytes.data(), bytes.size());
  } catch (int err) {
    ThrowErrno(err, hostPath_);
  }
}

void AppendFile::Finish() {
  const int fd = fd_;
  fd_ = -1;
  if (fsync(fd) != 0) {
    const int err = errno;
    close(fd);
    ThrowErrno(err, hostPath_);
  }
  if (close(fd) != 0) ThrowErrno(errno, hostPath_);
}
