// What the path operations and the random-access files share on the host side.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

#include "platform/files/file_identity.h"

struct stat;

// The file a host path finally names once symbolic links are followed (the path itself
// when it is no link). A dangling link gives the path it points to.
std::string FollowLinks(const std::string& hostPath);
// The directory part of a host path ("/" for a file in the root).
std::string HostDirectoryOf(const std::string& hostPath);
// Makes a rename or create in a directory survive a crash; failures are ignored
// because the change itself has already happened.
void SyncDirectory(const std::string& hostDir);

// The identity (see file_identity.h) of the file a stat describes.
FileIdentity IdentityFromStat(const struct stat& st);

// Held while a file is deleted, renamed or replaced.
struct ChangeLock {
  int fd = -1;
  ChangeLock() = default;
  ChangeLock(const ChangeLock&) = delete;
  ChangeLock& operator=(const ChangeLock&) = delete;
  ~ChangeLock();
};
// A copy of the program that has the file open keeps its own view and writes it back
// when it closes, so removing or renaming the file underneath would lose one side's
// changes: this process's own open files refuse (55), another copy's are in use (70)
// and stay locked against it until the change is made. As with an open, the lock only
// counts when the path still names the locked file: a write-back may have renamed a
// new file, still held by its writer, over it meanwhile.
void LockForChange(const std::string& hostPath, ChangeLock& lock);

// Removes whatever holds a name a new file is to be made under (a file left over, or a
// link or FIFO planted there); a file another copy of the program is using is a sharing
// conflict (70), one open here refused (55). A directory there is refused (75).
void ClearNameForNewFile(const std::string& hostPath);

// Writes every byte to `fd`, going on after an interrupted write. Throws errno (an int).
void WriteAll(int fd, const char* data, std::size_t size);

// A new hidden temporary beside `target` (".NAME.rvtmp.HOST.PID.N": the tidying of a
// later run takes it away once this process has ended), opened for reading and writing
// with `mode`; its path in `temp`. Throws DosError.
int CreateTemporaryBeside(const std::string& target, mode_t mode, std::string& temp);

// Whether this process has the host file (device, inode) open for random access.
bool IsOpenHere(dev_t device, ino_t inode);
// Its length as this process sees it (the in-memory image may be ahead of the disk),
// or -1 when it is not open here.
long long OpenLengthHere(dev_t device, ino_t inode);

// Tests only: runs between opening a file and locking it (to open it, or to delete,
// rename or replace it), so a test can replace the file in that window.
void SetBeforeLockHookForTest(std::function<void()> hook);
void RunBeforeLockHookForTest();
// Tests only: runs in a write-back once the temporary file holds the new content, just
// before it is renamed into place.
void SetWriteBackHookForTest(std::function<void()> hook);
// Tests only: as in a new run, every directory is tidied again the next time it is come to.
void ForgetTidiedDirectoriesForTest();
// Tests only: runs after each rename of a set put in place together, given how many of
// them are done.
void SetRenameTogetherHookForTest(std::function<void(std::size_t)> hook);
