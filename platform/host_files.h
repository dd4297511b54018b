// What the path operations and the random-access files share on the host side.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

// The file a host path finally names once symbolic links are followed (the path itself
// when it is no link). A dangling link gives the path it points to.
std::string FollowLinks(const std::string& hostPath);
// The directory part of a host path ("/" for a file in the root).
std::string HostDirectoryOf(const std::string& hostPath);
// Makes a rename or create in a directory survive a crash; failures are ignored
// because the change itself has already happened.
void SyncDirectory(const std::string& hostDir);

// Whether this process has the host file (device, inode) open for random access.
bool IsOpenHere(dev_t device, ino_t inode);
// Its length as this process sees it (the in-memory image may be ahead of the disk),
// or -1 when it is not open here.
long long OpenLengthHere(dev_t device, ino_t inode);

// Tests only: runs between opening a file and locking it (to open it, or to delete,
// rename or replace it), so a test can replace the file in that window.
void SetBeforeLockHookForTest(std::function<void()> hook);
void RunBeforeLockHookForTest();
