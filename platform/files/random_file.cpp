#include "platform/files/random_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/files/dos_error.h"
#include "platform/files/file_image.h"
#include "platform/files/host_files.h"
#include "platform/files/paths.h"
#include "platform/files/replace_together.h"
#include "platform/machine/printer.h"

namespace {

constexpr int kBadRecordNumber = 63;
// DOS numbers records from 1 to 2^31 - 1; the limit also keeps every offset in range.
constexpr long kMostRecordNumber = 2147483647L;
constexpr std::size_t kMostReadAhead = 256 * 1024;
constexpr std::size_t kLeastReadAhead = 16 * 1024;

// One per host file, however many file numbers use it. Until the first write, reads go
// to the disk as asked (reading further ahead only while the reads are sequential);
// from then on the whole file lives in `image` until the last user closes it.
struct OpenFile {
  std::string hostPath;
  dev_t device = 0;
  ino_t inode = 0;
  int fd = -1;
  bool writable = true;
  bool fresh = false;  // made by CreateRandom: its own entry, never a link's target
  bool absent = false;  // not there yet (OpenCopyTarget): made by the write-back's rename
  int users = 0;
  long long diskLength = 0;
  bool loaded = false;
  bool changed = false;
  FileImage image;
  std::string window;  // bytes read ahead, from windowStart on
  long long windowStart = 0;
  std::size_t readAhead = 0;
  std::string createdPath;  // the file this open made, empty (where a link points, for one)
  int preparedFd = -1;   // the new content, written and locked, not yet in place
  std::string preparedTemp, preparedTarget;
};

struct Channel {
  OpenFile* file;
  std::size_t recordLength;
};

std::vector<std::unique_ptr<OpenFile>> openFiles;
std::map<FileNumber, Channel> channels;
std::function<void()> beforeLockHook;
std::function<void()> writeBackHook;
unsigned long tempCounter = 0;

OpenFile* FindOpen(dev_t device, ino_t inode) {
  for (auto& f : openFiles)
    if (f->device == device && f->inode == inode) return f.get();
  return nullptr;
}

Channel& ChannelOf(FileNumber file) {
  auto it = channels.find(file);
  if (it == channels.end())
    throw DosError(dos::kBadFileNameOrNumber, "file number " + std::to_string(file) + " is not open");
  return it->second;
}

long long Length(const OpenFile& f) {
  return f.loaded ? static_cast<long long>(f.image.size) : f.diskLength;
}

void CheckRecordNumber(long n) {
  if (n < 1 || n > kMostRecordNumber) throw DosError(kBadRecordNumber, "record number " + std::to_string(n));
}

// Reads up to `size` bytes at `offset`; returns how many there were.
std::size_t ReadAt(const OpenFile& f, char* buffer, std::size_t size, long long offset) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = pread(f.fd, buffer + done, size - done, offset + static_cast<long long>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, f.hostPath);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// Reads from the disk, through a window that doubles while reads follow one another,
// up to an eighth of the file (a small file is not held again beside what it is read
// into) and 256 KB. A read larger than the window could be goes straight to the caller,
// so that a large file is never held twice.
std::size_t ReadThroughWindow(OpenFile& f, char* out, std::size_t bytes, long long offset) {
  const std::size_t most =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::max(f.diskLength, 0LL)) / 8, kLeastReadAhead, kMostReadAhead);
  if (bytes > most) return ReadAt(f, out, bytes, offset);
  long long windowEnd = f.windowStart + static_cast<long long>(f.window.size());
  if (offset < f.windowStart || offset + static_cast<long long>(bytes) > windowEnd) {
    f.readAhead = offset == windowEnd ? std::min(std::max(2 * f.readAhead, 2 * bytes), most) : 0;
    std::size_t wanted = std::max(bytes, f.readAhead);
    f.window.resize(std::min<long long>(wanted, std::max(f.diskLength - offset, 0LL)));
    f.window.resize(ReadAt(f, f.window.data(), f.window.size(), offset));
    f.windowStart = offset;
  }
  std::size_t available = std::min<std::size_t>(bytes, f.window.size() - (offset - f.windowStart));
  std::memcpy(out, f.window.data() + (offset - f.windowStart), available);
  return available;
}

// Whole records from `first` on, zero bytes where the file has none.
void ReadWholeRecords(OpenFile& f, std::size_t length, long first, long count, void* buffer) {
  char* out = static_cast<char*>(buffer);
  long available = Length(f) / static_cast<long long>(length) - (first - 1);
  long present = std::clamp(available, 0L, count);
  std::size_t bytes = static_cast<std::size_t>(present) * length;
  long long offset = static_cast<long long>(first - 1) * static_cast<long long>(length);
  if (bytes > 0) {
    if (f.loaded) std::memcpy(out, f.image.data + offset, bytes);
    else bytes = ReadThroughWindow(f, out, bytes, offset);
  }
  std::memset(out + bytes, 0, static_cast<std::size_t>(count) * length - bytes);
}

void Load(OpenFile& f) {
  if (f.loaded) return;
  ResizeImage(f.image, static_cast<std::size_t>(f.diskLength), false);
  ResizeImage(f.image, ReadAt(f, f.image.data, f.image.size, 0));
  f.loaded = true;
  f.window = std::string();
}

void CheckWritable(const OpenFile& f) {
  if (!f.writable) throw DosError(dos::kPathFileAccessError, f.hostPath + ": read-only file");
}

// Adds `bytes` bytes of `source` from `offset` on to the end of `target`, read from the
// disk (or the source's memory) straight into the target's.
void AppendBytes(Channel& source, long long offset, long long bytes, Channel& target) {
  if (bytes <= 0) return;
  OpenFile& t = *target.file;
  CheckWritable(t);
  Load(t);
  const std::size_t end = t.image.size;
  ResizeImage(t.image, end + static_cast<std::size_t>(bytes), false);
  OpenFile& s = *source.file;
  if (s.loaded) std::memcpy(t.image.data + end, s.image.data + offset, static_cast<std::size_t>(bytes));
  else ResizeImage(t.image, end + ReadThroughWindow(s, t.image.data + end, static_cast<std::size_t>(bytes), offset));
  t.changed = true;
}

}  // namespace

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

int CreateTemporaryBeside(const std::string& target, mode_t mode, std::string& temp) {
  const std::string dir = HostDirectoryOf(target);
  const std::string prefix = "." + target.substr(target.rfind('/') + 1) + ".rvtmp." + ThisHost() + ".";
  for (;;) {
    temp = (dir == "/" ? "" : dir) + "/" + prefix + std::to_string(getpid()) + "." + std::to_string(++tempCounter);
    const int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) ThrowErrno(errno, temp, errno == ENOENT);
  }
}

namespace {

void DiscardPrepared(OpenFile& f) {
  if (f.preparedFd < 0) return;
  close(f.preparedFd);
  if (!f.preparedTemp.empty()) unlink(f.preparedTemp.c_str());
  f.preparedFd = -1;
  f.preparedTemp.clear();
}

// Writes the image to a temporary in the target's directory, flushed and locked, to be
// renamed into place (PutInPlace). The lock is taken before the file can become visible,
// so another copy of the program cannot slip in before we close. Throws DosError; then
// no temporary is left.
void Prepare(OpenFile& f) {
  DiscardPrepared(f);
  std::string target = f.fresh ? f.hostPath : FollowLinks(f.hostPath);
  TidyDirectoryOnce(HostDirectoryOf(target));
  std::string temp;
  // A file not there yet gets what a file made there would (0666 less the umask).
  const int fd = CreateTemporaryBeside(target, f.absent ? 0666 : 0600, temp);
  try {
    WriteAll(fd, f.image.data, f.image.size);
    if (!f.absent) {
      struct stat old;
      if (fstat(f.fd, &old) != 0) throw errno;
      // Another user's file in a shared directory cannot keep its owner without
      // privileges, but keeps its group, through which the others reach it.
      if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      }
      if (fchmod(fd, old.st_mode & 07777) != 0) throw errno;
    }
    if (fsync(fd) != 0) throw errno;
    if (writeBackHook) writeBackHook();
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) throw errno;
  } catch (int err) {
    close(fd);
    unlink(temp.c_str());
    ThrowErrno(err, temp);
  }
  f.preparedFd = fd;
  f.preparedTemp = temp;
  f.preparedTarget = target;
  f.changed = false;
}

bool IsPrepared(const OpenFile& f) { return f.preparedFd >= 0; }

// Every changed file written to its temporary, then all renamed into place as one
// (RenameTogether): a kill or a failure at any moment leaves all of them old or all new.
// When one cannot be written, none is put in place.
void PutInPlace(const std::vector<OpenFile*>& files) {
  try {
    for (OpenFile* f : files)
      if (f->changed) Prepare(*f);
  } catch (...) {
    for (OpenFile* f : files) DiscardPrepared(*f);
    throw;
  }
  std::vector<PendingRename> renames;
  std::vector<OpenFile*> prepared;
  for (OpenFile* f : files) {
    if (!IsPrepared(*f)) continue;
    renames.push_back({f->preparedTemp, f->preparedTarget});
    prepared.push_back(f);
  }
  if (prepared.empty()) return;
  try {
    RenameTogether(renames);
  } catch (int err) {
    // Once one went in, the intent record finishes the rest at the next run: the
    // temporaries stay for it, and so does a target this open made, which the record
    // names as it is.
    const bool partly = std::any_of(prepared.begin(), prepared.end(), [](OpenFile* f) {
      struct stat st;
      return lstat(f->preparedTemp.c_str(), &st) != 0;
    });
    for (OpenFile* f : prepared) {
      if (partly) {
        f->preparedTemp.clear();
        f->createdPath.clear();
      }
      DiscardPrepared(*f);
    }
    ThrowErrno(err, renames.front().from + " -> " + renames.front().to);
  }
  for (OpenFile* f : prepared) {
    if (f->fd >= 0) close(f->fd);
    f->fd = f->preparedFd;
    f->preparedFd = -1;
    f->preparedTemp.clear();
    f->createdPath.clear();
  }
}

// Closes a file and forgets it. A failed or abandoned one leaves nothing of its own: its
// temporary goes, and so does a file its open made, still empty. A scratch file made here
// stays locked for as long as it exists (HoldScratchFile).
void Release(OpenFile* f, bool failed) {
  DiscardPrepared(*f);
  if (failed && !f->createdPath.empty()) {
    struct stat now;
    if (lstat(f->createdPath.c_str(), &now) == 0 && now.st_dev == f->device && now.st_ino == f->inode &&
        now.st_size == 0)
      unlink(f->createdPath.c_str());
  }
  if (f->fresh) HoldScratchFile(f->fd);
  else if (f->fd >= 0) close(f->fd);
  std::erase_if(openFiles, [f](const std::unique_ptr<OpenFile>& p) { return p.get() == f; });
}

// Writes the changed files back as one (PutInPlace) and closes them all. Each descriptor
// is closed and its entry gone even when the write-back fails; that failure is returned.
std::exception_ptr PutInPlaceAndRelease(const std::vector<OpenFile*>& files) {
  std::exception_ptr failure;
  try {
    PutInPlace(files);
  } catch (...) {
    failure = std::current_exception();
  }
  for (OpenFile* f : files) Release(f, failure != nullptr);
  return failure;
}

// While files are written together, a close only writes the temporary (so a full disk
// shows at once); the file stays here, locked, until the group is put in place.
void KeepForGroup(OpenFile* f) {
  if (!f->changed) return;
  try {
    Prepare(*f);
  } catch (...) {
    Release(f, true);
    throw;
  }
}

int writingTogether = 0;

OpenFile* Register(const std::string& host, int fd, const struct stat& st, bool writable) {
  auto f = std::make_unique<OpenFile>();
  f->hostPath = host;
  f->device = st.st_dev;
  f->inode = st.st_ino;
  f->fd = fd;
  f->writable = writable;
  f->diskLength = st.st_size;
  openFiles.push_back(std::move(f));
  return openFiles.back().get();
}

OpenFile* Acquire(const std::string& host, bool madeLate = false) {
  // A second descriptor is never opened for a file open here: on a network file system
  // closing it could drop the lock the first one holds.
  struct stat st;
  TidyDirectoryOnce(HostDirectoryOf(host));
  // Through a link, the file's own directory is where a pair written through it was put
  // in place: one a kill left half done there is finished before the file is read.
  if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) TidyDirectoryOnce(HostDirectoryOf(FollowLinks(host)));
  if (stat(host.c_str(), &st) == 0) {
    if (OpenFile* f = FindOpen(st.st_dev, st.st_ino)) return f;
    // A scratch file this process made and still holds is taken up again as it is.
    if (int held; TakeScratchHold(st.st_dev, st.st_ino, held)) {
      OpenFile* f = Register(host, held, st, true);
      f->fresh = true;
      return f;
    }
  }
  for (int attempt = 0;; ++attempt) {
    bool writable = true;
    std::string created;
    int fd = open(host.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && madeLate) {
      struct stat none{};
      OpenFile* f = Register(host, -1, none, true);
      f->absent = true;
      f->loaded = true;
      return f;
    }
    if (fd < 0 && errno == ENOENT) {
      // A link that leads nowhere yet: the file is made where it points.
      const std::string made = FollowLinks(host);
      fd = open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) created = made;
      else if (errno == EEXIST && attempt < 100) continue;  // made meanwhile: opened as it is
    }
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
      int refused = errno;
      fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) ThrowErrno(refused, host);
      writable = false;
    }
    if (fd < 0) ThrowErrno(errno, host, errno == ENOENT);
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      close(fd);
      throw DosError(dos::kPathFileAccessError, host + ": not a plain file");
    }
    if (OpenFile* f = FindOpen(opened.st_dev, opened.st_ino)) {
      close(fd);
      return f;
    }
    RunBeforeLockHookForTest();
    // NFS emulates flock with whole-file record locks, where an exclusive lock needs
    // write access: a read-only opener takes a shared one, which keeps writers out too.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && !(errno == EBADF && !writable && flock(fd, LOCK_SH | LOCK_NB) == 0)) {
      int err = errno;
      close(fd);
      if (err == EWOULDBLOCK) throw DosError(dos::kPermissionDenied, host + ": in use by another program");
      ThrowErrno(err, host);
    }
    // The holder we waited for may have renamed a new file over the path.
    struct stat now;
    if (stat(host.c_str(), &now) == 0 && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino) {
      OpenFile* f = Register(host, fd, now, writable);
      if (now.st_size == 0) f->createdPath = created;
      return f;
    }
    close(fd);
    if (attempt >= 100) throw DosError(dos::kPermissionDenied, host + ": keeps being replaced");
  }
}

// A scratch file is made anew, never opened where it stands: whatever holds the name (a
// file left over, or a link or FIFO planted there) is removed, and the new file is
// created exclusively, so that nothing written to it can land anywhere else. A leftover
// that another copy of the program is using is a sharing conflict, as an open is.
OpenFile* CreateFresh(const std::string& host) {
  TidyDirectoryOnce(HostDirectoryOf(host));
  for (int attempt = 0; attempt < 100; ++attempt) {
    ClearNameForNewFile(host);
    int fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      ThrowErrno(errno, host, errno == ENOENT);
    }
    struct stat made;
    if (fstat(fd, &made) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int err = errno;
      close(fd);
      unlink(host.c_str());
      ThrowErrno(err, host);
    }
    OpenFile* f = Register(host, fd, made, true);
    f->fresh = true;
    f->loaded = true;
    return f;
  }
  throw DosError(dos::kPermissionDenied, host + ": keeps being replaced");
}

FileNumber NewChannel(OpenFile* f, std::size_t recordLength) {
  FileNumber n = 1;
  while (channels.count(n)) ++n;
  channels[n] = Channel{f, recordLength};
  ++f->users;
  return n;
}

}  // namespace

FileNumber OpenRandom(const std::string& dosPath, std::size_t recordLength) {
  if (recordLength == 0) throw DosError(dos::kBadFileNameOrNumber, "record length 0");
  return NewChannel(Acquire(HostPath(dosPath)), recordLength);
}

FileNumber OpenCopyTarget(const std::string& dosPath, std::size_t recordLength) {
  if (recordLength == 0) throw DosError(dos::kBadFileNameOrNumber, "record length 0");
  return NewChannel(Acquire(HostPath(dosPath), true), recordLength);
}

FileNumber CreateRandom(const std::string& dosPath, std::size_t recordLength) {
  if (recordLength == 0) throw DosError(dos::kBadFileNameOrNumber, "record length 0");
  std::string host = HostPath(dosPath);
  struct stat st;
  OpenFile* f = nullptr;
  if (lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) f = FindOpen(st.st_dev, st.st_ino);
  if (!f) return NewChannel(CreateFresh(host), recordLength);
  // Already open here: every user now sees it empty.
  CheckWritable(*f);
  f->changed = f->changed || Length(*f) > 0;
  ResizeImage(f->image, 0);
  f->loaded = true;
  return NewChannel(f, recordLength);
}

std::string ScratchNameOfThisCopy(const std::string& dosPath) {
  const std::string host = HostPath(dosPath);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || FindOpen(st.st_dev, st.st_ino)) return dosPath;
  int held;
  if (TakeScratchHold(st.st_dev, st.st_ino, held)) {
    HoldScratchFile(held);
    return dosPath;
  }
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return dosPath;
  const bool inUse = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  if (!inUse) return dosPath;
  const std::size_t dot = dosPath.rfind('.');
  const std::size_t cut = dot == std::string::npos || dosPath.find_first_of("\\/:", dot) != std::string::npos
                              ? dosPath.size()
                              : dot;
  return dosPath.substr(0, cut) + "." + std::to_string(getpid()) + dosPath.substr(cut);
}

long RecordCount(FileNumber file) {
  Channel& c = ChannelOf(file);
  return static_cast<long>(Length(*c.file) / static_cast<long long>(c.recordLength));
}

long RecordsAtOnce(FileNumber file) { return std::clamp(RecordCount(file) / 16, 16L, 4096L); }

void ReadRecord(FileNumber file, long n, void* buffer) { ReadRecords(file, n, 1, buffer); }

void ReadRecords(FileNumber file, long first, long count, void* buffer) {
  Channel& c = ChannelOf(file);
  CheckRecordNumber(first);
  if (count <= 0) return;
  ReadWholeRecords(*c.file, c.recordLength, first, count, buffer);
}

void WriteRecord(FileNumber file, long n, const void* buffer) {
  Channel& c = ChannelOf(file);
  CheckRecordNumber(n);
  OpenFile& f = *c.file;
  CheckWritable(f);
  Load(f);
  std::size_t offset = static_cast<std::size_t>(n - 1) * c.recordLength;
  if (f.image.size < offset + c.recordLength) ResizeImage(f.image, offset + c.recordLength);
  std::memcpy(f.image.data + offset, buffer, c.recordLength);
  f.changed = true;
}

void ReplaceAllRecords(FileNumber file, const void* buffer, long count) {
  Channel& c = ChannelOf(file);
  OpenFile& f = *c.file;
  CheckWritable(f);
  std::size_t bytes = static_cast<std::size_t>(std::max(count, 0L)) * c.recordLength;
  ResizeImage(f.image, bytes, false);
  if (bytes > 0) std::memcpy(f.image.data, buffer, bytes);
  f.loaded = true;
  f.changed = true;
}

void InsertRecord(FileNumber file, long n, const void* buffer) {
  Channel& c = ChannelOf(file);
  OpenFile& f = *c.file;
  CheckRecordNumber(n);
  if (n > RecordCount(file) + 1) throw DosError(kBadRecordNumber, "record number " + std::to_string(n));
  CheckWritable(f);
  Load(f);
  const std::size_t offset = static_cast<std::size_t>(n - 1) * c.recordLength;
  const std::size_t after = f.image.size - offset;
  ResizeImage(f.image, f.image.size + c.recordLength, false);
  std::memmove(f.image.data + offset + c.recordLength, f.image.data + offset, after);
  std::memcpy(f.image.data + offset, buffer, c.recordLength);
  f.changed = true;
}

void RemoveRecord(FileNumber file, long n) {
  Channel& c = ChannelOf(file);
  OpenFile& f = *c.file;
  CheckRecordNumber(n);
  if (n > RecordCount(file)) throw DosError(kBadRecordNumber, "record number " + std::to_string(n));
  CheckWritable(f);
  Load(f);
  const std::size_t offset = static_cast<std::size_t>(n - 1) * c.recordLength;
  std::memmove(f.image.data + offset, f.image.data + offset + c.recordLength, f.image.size - offset - c.recordLength);
  ResizeImage(f.image, f.image.size - c.recordLength);
  f.changed = true;
}

void ReorderRecords(FileNumber file, const std::vector<long>& order) {
  Channel& c = ChannelOf(file);
  OpenFile& f = *c.file;
  const std::size_t n = std::min(order.size(), static_cast<std::size_t>(Length(f) / static_cast<long long>(c.recordLength)));
  std::size_t first = 0;
  while (first < n && order[first] == static_cast<long>(first)) ++first;
  if (first == n) return;
  CheckWritable(f);
  Load(f);
  // Each cycle of the permutation moves round through one spare record.
  const std::size_t length = c.recordLength;
  auto at = [&](std::size_t i) { return f.image.data + i * length; };
  std::vector<bool> placed(n);
  std::string spare(length, '\0');
  for (std::size_t start = first; start < n; ++start) {
    if (placed[start] || order[start] == static_cast<long>(start)) continue;
    std::memcpy(spare.data(), at(start), length);
    std::size_t to = start;
    for (;;) {
      placed[to] = true;
      const std::size_t from = static_cast<std::size_t>(order[to]);
      if (from == start) break;
      std::memcpy(at(to), at(from), length);
      to = from;
    }
    std::memcpy(at(to), spare.data(), length);
  }
  f.changed = true;
}

void CopyRecords(FileNumber from, long first, long last, FileNumber to) {
  Channel& source = ChannelOf(from);
  const long long length = static_cast<long long>(source.recordLength);
  first = std::max(first, 1L);
  last = std::min(last, static_cast<long>(Length(*source.file) / length));
  if (last < first) return;
  AppendBytes(source, (first - 1) * length, (last - first + 1) * length, ChannelOf(to));
}

void CopyTail(FileNumber from, FileNumber to) {
  Channel& source = ChannelOf(from);
  const long long length = static_cast<long long>(source.recordLength);
  const long long size = Length(*source.file);
  AppendBytes(source, size / length * length, size % length, ChannelOf(to));
}

FileIdentity IdentityOf(FileNumber file) {
  const OpenFile& f = *ChannelOf(file).file;
  struct stat st;
  if (fstat(f.fd, &st) != 0) ThrowErrno(errno, f.hostPath);
  return IdentityFromStat(st);
}

void CloseFile(FileNumber file) {
  OpenFile* f = ChannelOf(file).file;
  channels.erase(file);
  if (--f->users > 0) return;
  if (writingTogether > 0) KeepForGroup(f);
  else if (const std::exception_ptr failure = PutInPlaceAndRelease({f})) std::rethrow_exception(failure);
}

void CloseAllFiles() {
  channels.clear();
  std::vector<OpenFile*> files;
  for (auto& f : openFiles) {
    f->users = 0;
    files.push_back(f.get());
  }
  std::exception_ptr first;
  if (writingTogether > 0) {
    for (OpenFile* f : files) {
      try {
        KeepForGroup(f);
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
  } else {
    first = PutInPlaceAndRelease(files);
  }
  try {
    ClosePrinterChannel();
  } catch (...) {
    if (!first) first = std::current_exception();
  }
  if (first) std::rethrow_exception(first);
}

void AbandonAllFiles() {
  AbandonPrinterChannel();
  channels.clear();
  while (!openFiles.empty()) Release(openFiles.back().get(), true);
}

namespace {

// The files closed while a group is written, kept open until it is put in place.
std::vector<OpenFile*> KeptForGroup() {
  std::vector<OpenFile*> kept;
  for (auto& f : openFiles)
    if (f->users == 0) kept.push_back(f.get());
  return kept;
}

}  // namespace

WritingTogether::WritingTogether() { ++writingTogether; }

WritingTogether::~WritingTogether() {
  if (committed_) return;
  --writingTogether;
  for (OpenFile* f : KeptForGroup()) Release(f, true);
}

void WritingTogether::Commit() {
  committed_ = true;
  --writingTogether;
  if (const std::exception_ptr failure = PutInPlaceAndRelease(KeptForGroup())) std::rethrow_exception(failure);
}

int OpenFileCount() { return static_cast<int>(channels.size()); }

bool IsOpenHere(dev_t device, ino_t inode) { return FindOpen(device, inode) != nullptr; }

long long OpenLengthHere(dev_t device, ino_t inode) {
  OpenFile* f = FindOpen(device, inode);
  return f ? Length(*f) : -1;
}

void SetBeforeLockHookForTest(std::function<void()> hook) { beforeLockHook = std::move(hook); }

void SetWriteBackHookForTest(std::function<void()> hook) { writeBackHook = std::move(hook); }

void RunBeforeLockHookForTest() {
  if (beforeLockHook) beforeLockHook();
}
