// DOS paths on a Linux machine. A path is an optional drive letter and colon, then
// components separated by "\" (or "/"). C: is the host root "/" (ROLVANE_DRIVE_C may move
// it); another drive X: is the directory named by ROLVANE_DRIVE_X; an unmapped drive does
// not exist. Names match without regard to case: an exact match wins, otherwise the
// first case-insensitive match in byte order.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_identity.h"

// Whether two names are the same but for the case of the letters a to z.
bool EqualIgnoringCase(const std::string& a, const std::string& b);

// The host directory behind a drive letter, or none when the drive is not mapped.
std::optional<std::string> DriveRoot(char drive);

// The host path for a DOS path. Every component but the last must exist (matched
// without regard to case); the last is matched too when it exists, and otherwise kept
// as written, so that a created file takes the name as typed. A relative path is taken
// from the current directory. Throws DosError 68 for an unmapped drive, 76 for a missing
// directory, 64 for a name that cannot be a file name.
std::string HostPath(const std::string& dosPath);

// The current directory in DOS form on the drive whose root holds it, keeping the host's
// letter case: /home/ann/contacts is C:\home\ann\contacts, and "/" is C:\.
std::string CurrentDosDirectory();
// A host path in DOS form, in the same way; a relative one is taken from the current
// directory (as the file names a Linux command line gives are).
std::string DosPathOf(const std::string& hostPath);

// The host directory of the running program (from /proc/self/exe), so that files
// installed beside it are found wherever it was installed or moved; empty if unknown.
std::string ProgramDirectory();

// Whether a file (not a directory) of that DOS name exists; a missing directory gives
// false, an unmapped drive still throws 68.
bool FileExists(const std::string& dosPath);
// Deleting, renaming or replacing a file that this process has open for random access
// fails with 55 ("File already open"), as DOS refuses it: its image would otherwise be
// written back over the change when it is closed. A file another copy of the program
// has open fails the same way with 70 ("Permission denied"), a sharing conflict.
// Removes a file. Throws 53 when it does not exist.
void DeleteFile(const std::string& dosPath);
// Renames `from` onto `to` in one atomic step, replacing `to` if it exists (a link at
// `to` is followed; the new file takes over the old one's permissions). `from` must be
// a plain file: a link or anything else there is refused with 75.
void ReplaceFile(const std::string& from, const std::string& to);
// The same, for a replacement made from what `to` held when it was read: only while `to`
// is still that file (`expected`, see IdentityOf). Once `to` is locked, a file changed or
// gone since (another copy stored a change meanwhile, which the replacement would lose)
// is a sharing conflict, 70, and nothing is renamed.
void ReplaceFile(const std::string& from, const std::string& to, const FileIdentity& expected);
// For a scratch file that is written by appending: removes whatever stands at the name
// unless it is a plain file with no other name (a leftover of the program's own), so
// that a link, a FIFO or a second name of another file planted there never gets the
// text. Nothing there is no error.
void RemovePlantedEntry(const std::string& dosPath);
// Several replacements as one (a pair of data files that must agree): all are checked
// and locked first, then put in place together, so that a kill at any moment leaves
// every `to` old or every one new (an interrupted set is finished by the next run).
struct FileReplacement {
  std::string from, to;
  std::optional<FileIdentity> expected;  // as ReplaceFile's `expected`
};
void ReplaceFiles(const std::vector<FileReplacement>& replacements);
// Renames `from` to `to`; throws 58 when `to` exists already.
void RenameFile(const std::string& from, const std::string& to);
// Gives the file `from` a second name `to` (a hard link; a copy where the file system
// has none), so that `from` can then be replaced while `to` keeps what it held. Throws
// 58 when `to` exists already.
void LinkFile(const std::string& from, const std::string& to);
// Takes back the second name LinkFile gave. The file stays under its first name, where
// another copy may have it open, so this needs no change lock: only this process having
// it open refuses (55). Throws 53 when the name does not exist.
void RemoveSecondName(const std::string& dosPath);
// Puts a whole file in place by host path: written under a hidden name beside it (a
// write-back temporary's, which a later run removes when a kill left it), flushed, and
// renamed over it, a link followed and an existing file's permissions kept, so that a
// kill leaves the old content or the new, never a part and never an empty new file.
// The directory's entry is not flushed; SyncDirectoryOf does that once for many files.
// Many files written at once (a vdir's cards) go unflushed (`flush` false), made durable
// together by one SyncFileSystemOf at the end. `placed`, when given, gets the file's
// status once in place (all zero when another file took the name meanwhile).
void PutFileInPlace(const std::string& hostPath, const std::string& bytes, bool flush = true,
                    struct stat* placed = nullptr);
// The same for a file made piece by piece, never held whole: `next` gives the next piece
// (valid until it is called again), an empty one at the end.
void PutFileInPlace(const std::string& hostPath, const std::function<std::string_view()>& next, bool flush = true,
                    struct stat* placed = nullptr);
void SyncDirectoryOf(const std::string& hostPath);
// Everything written to the file system that holds the file reaches the disk (syncfs).
void SyncFileSystemOf(const std::string& hostPath);
// Size of a file in bytes (as this process sees it when it has the file open); throws
// 53 when it does not exist.
long long FileLength(const std::string& dosPath);
