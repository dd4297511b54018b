/*
 * Settles which data directory the exchange verbs work in, reads the record files there, and reads
 * or writes ordinary host files. WhileShared starts an operation over from its beginning after a
 * sharing conflict, so what it is given must be able to run more than once. The contact and
 * keyword file names are built from DataPath, which therefore has to be set before either is asked
 * for.
 */
#include "exchange/contact_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/files.h"
#include "platform/machine.h"
#include "records/globals.h"
#include "records/personal_settings.h"

void SetExchangeDataPath() {
  std::string path;
  if (FileExists(kPersonalFileName)) {
    WhileShared([&] {
      PersonalSettings settings;
      const FileNumber file = OpenRandom(kPersonalFileName, kPersonalSettingsLength);
      ReadRecord(file, 1, &settings);
      CloseFile(file);
      // Set last, once the file is closed, so a try that fails part way leaves the path empty for
      // the next one.
      path = settings.dataPath.Stripped();
    });
  }
  if (path.empty()) path = CurrentDosDirectory();
  if (path.back() != '\\') path += '\\';
  DataPath = path;
}

std::string ExchangeContactFile() { return DataPath + "CONTACT.DAT"; }
std::string ExchangeKeywordFile() { return DataPath + "KEYWORD.DAT"; }

void WhileShared(const std::function<void()>& op) {
  Clock& clock = TheClock();
  const double start = clock.Steady();
  bool told = false;
  for (;;) {
    try {
      op();
      return;
    } catch (const DosError& e) {
      AbandonAllFiles();
      // Other errors go on at once. The wait is measured only after a failed try, so one that
      // fails at 9.9 seconds is followed by another at about 10, and a conflict there goes to the
      // caller.
      if (e.number() != dos::kPermissionDenied || clock.Steady() - start >= kSharingWaitSeconds) throw;
    }
    if (!told) std::fputs("rolvane: Network file in use - please wait.\n", stderr);
    told = true;
    clock.Sleep(0.1);
  }
}

namespace {

template <class Record>
std::vector<Record> ReadAll(const std::string& dosPath, std::size_t length) {
  const FileNumber file = OpenRandom(dosPath, length);
  std::vector<Record> records(static_cast<std::size_t>(RecordCount(file)));
  if (!records.empty()) ReadRecords(file, 1, static_cast<long>(records.size()), records.data());
  CloseFile(file);
  return records;
}

}  // namespace

std::vector<ContactRecord> ReadContacts(const std::string& dosPath) {
  return ReadAll<ContactRecord>(dosPath, kContactLength);
}

void ForEachContact(const std::string& dosPath, const std::function<void(const ContactRecord&)>& each) {
  constexpr long kBlock = 4096;
  const FileNumber file = OpenRandom(dosPath, kContactLength);
  const long count = RecordCount(file);
  std::vector<ContactRecord> block(static_cast<std::size_t>(std::min(count, kBlock)));
  for (long first = 1; first <= count; first += kBlock) {
    // The last block is the remainder: of 5000 records the first pass takes 1 to 4096, the second
    // starts at 4097 and takes 5000 - 4097 + 1 = 904.
    const long n = std::min(kBlock, count - first + 1);
    ReadRecords(file, first, n, block.data());
    for (long i = 0; i < n; ++i) each(block[static_cast<std::size_t>(i)]);
  }
  CloseFile(file);
}

namespace {

template <class Bytes>
Bytes ReadWholeHostFile(const std::string& hostPath) {
  const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, hostPath);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    throw DosError(dos::kPathFileAccessError, hostPath + ": not a plain file");
  }
  // One byte more than the file holds, so that its end is seen without making room for
  // a growth that does not come (a vdir's thousands of cards are read one by one).
  Bytes bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t done = 0;
  for (;;) {
    // For a file of 100 bytes the buffer has 101: once 100 are in, the next read gives 0 and the
    // loop ends with no resize. Only when byte 101 comes too is room added.
    if (done == bytes.size()) bytes.resize(done + 65536);  // it grew meanwhile
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      close(fd);
      ThrowErrno(err, hostPath);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(done);
  return bytes;
}

}  // namespace

std::string ReadHostFile(const std::string& hostPath) { return ReadWholeHostFile<std::string>(hostPath); }


// The size is taken from the member, not the argument, which has been moved from by then; this
// relies on whole_ being declared before size_.
HostFileReader::HostFileReader(LargeText whole)
    : path_("-"), whole_(std::move(whole)), isWhole_(true), size_(whole_.size()) {}

HostFileReader::HostFileReader(const std::string& hostPath) : path_(hostPath) { Open(); }

HostFileReader::~HostFileReader() { Close(); }

void HostFileReader::Open() {
  fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) ThrowErrno(errno, path_);
  struct stat st;
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    // When the constructor called Open, throwing means the destructor does not run, so the
    // descriptor has to be closed here.
    Close();
    throw DosError(dos::kPathFileAccessError, path_ + ": not a plain file");
  }
  size_ = static_cast<std::size_t>(st.st_size);
}

void HostFileReader::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void HostFileReader::Rewind() {
  at_ = 0;
  if (isWhole_) return;
  if (fd_ < 0) Open();
  else if (lseek(fd_, 0, SEEK_SET) != 0) ThrowErrno(errno, path_);
}

// The two kinds end differently. A text in memory says so with its last bytes, while a file says
// so only when a read comes up short: 200 bytes asked for by 100 give true twice, then 0 bytes and
// false.
std::size_t HostFileReader::Read(char* to, std::size_t bytes, bool& more) {
  if (isWhole_) {
    const std::size_t n = std::min(bytes, whole_.size() - at_);
    std::memcpy(to, whole_.data() + at_, n);
    at_ += n;
    more = at_ < whole_.size();
    return n;
  }
  more = false;
  if (fd_ < 0) return 0;
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t n = read(fd_, to + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(errno, path_);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  // A file read to its end is closed, so that many files brought in at once hold no
  // descriptor each; Rewind opens it again.
  if (done < bytes) Close();
  more = done == bytes;
  return done;
}

void WriteHostFile(const std::string& hostPath, const std::string& bytes) {
  // A new file is put in place whole, so that a crash never leaves an empty or
  // half-written file where a card or a sync state is looked for.
  struct stat st;
  if (lstat(hostPath.c_str(), &st) != 0) {
    PutFileInPlace(hostPath, bytes);
    SyncDirectoryOf(hostPath);
    return;
  }
  // With records of one byte, the record count is the byte count and a text of any length fits.
  const FileNumber file = OpenRandom(DosPathOf(hostPath), 1);
  ReplaceAllRecords(file, bytes.data(), static_cast<long>(bytes.size()));
  CloseFile(file);
}
