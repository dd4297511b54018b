#include "exchange/contact_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "exchange/contact_store.h"
#include "platform/files.h"

namespace {

constexpr std::size_t kBlock = 32;  // records read at once when one is asked for
constexpr std::size_t kPass = 2048;  // records read at once on the way through

// Reads up to `count` records from record `first` on; gives how many whole ones came.
std::size_t ReadRecordsAt(int fd, const std::string& path, std::uint64_t first, std::size_t count, ContactRecord* to) {
  char* out = reinterpret_cast<char*>(to);
  const std::size_t want = count * kContactLength;
  std::size_t done = 0;
  while (done < want) {
    const ssize_t n = pread(fd, out + done, want - done, static_cast<off_t>(first * kContactLength + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(errno, path);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done / kContactLength;
}

}  // namespace

ContactSnapshot::ContactSnapshot(const std::string& dosPath) : path_(HostPath(dosPath)) {
  WhileShared([&] {
    hashes_.clear();
    places_.clear();
    // The program's own open takes the lock; the file it locked is read through a
    // descriptor of this reader's, which outlives the lock.
    struct Opened {
      FileNumber file;
      int fd = -1;
      ~Opened() {
        if (fd >= 0) close(fd);
        CloseFile(file);
      }
    } opened{OpenRandom(dosPath, kContactLength)};
    const FileIdentity locked = IdentityOf(opened.file);
    const auto count = static_cast<std::uint64_t>(RecordCount(opened.file));
    opened.fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (opened.fd < 0 || fstat(opened.fd, &st) != 0) ThrowErrno(errno, path_);
    if (st.st_dev != locked.device || st.st_ino != locked.inode)
      throw DosError(dos::kPermissionDenied, path_ + ": replaced while it was opened");
    std::vector<ContactRecord> pass(kPass);
    hashes_.reserve(count);
    places_.reserve(count);
    for (std::uint64_t first = 0; first < count;) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPass, count - first));
      const std::size_t got = ReadRecordsAt(opened.fd, path_, first, want, pass.data());
      for (std::size_t i = 0; i < got; ++i)
        if (IsValidCategory(pass[i].category[0])) {
          hashes_.push_back(RecordHash(pass[i]));
          places_.push_back(static_cast<std::uint32_t>(first + i));
        }
      if (got < want) break;  // cut short meanwhile: what is there is what counts
      first += got;
    }
    fd_ = opened.fd;
    opened.fd = -1;
  });
}

ContactSnapshot::~ContactSnapshot() {
  if (fd_ >= 0) close(fd_);
}

void ContactSnapshot::ReadBlock(std::uint64_t first) const {
  block_.resize(kBlock);
  block_.resize(ReadRecordsAt(fd_, path_, first, kBlock, block_.data()));
  blockFirst_ = first;
}

ContactRecord ContactSnapshot::At(std::size_t i) const {
  const std::uint64_t place = places_[i];
  if (place < blockFirst_ || place >= blockFirst_ + block_.size()) ReadBlock(place);
  if (place >= blockFirst_ + block_.size() || RecordHash(block_[place - blockFirst_]) != hashes_[i])
    throw DosError(dos::kPathFileAccessError, path_ + ": changed by another program while it was read");
  return block_[place - blockFirst_];
}
