// Files put in place as one, and the tidying of a directory a run finds things left in.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

// A finished temporary (host path) and the file it is to become.
struct PendingRename {
  std::string from, to;
};

// Renames every `from` onto its `to`. With more than one, an intent record naming them
// all is put in the directory of each file named (temporaries and targets) first and taken
// away once all are done, so a run killed part way through is finished by the next one
// that comes to any of those directories.
// Throws errno (an int) when a rename fails; when the first one does nothing changed.
void RenameTogether(const std::vector<PendingRename>& renames);

// Finishes what the intent records of ended processes of this host in `hostDir` name; a
// record that is not in every directory it names files in is removed and moves nothing.
void FinishInterruptedRenames(const std::string& hostDir);
// Whether a name's part after its prefix, "HOST.PID" and maybe more after a ".", is this
// host's and names a process that has ended.
bool LeftByEndedProcess(std::string_view rest);

// The first time this run comes to a directory: renames an ended process's intent
// record names are finished, then what ended processes of this host left is removed:
// write-back temporaries (the process is in their name) and the program's scratch files
// (temp.$$$, tempcont.$$$ and the others of ours, never another program's "*.$$$") that no
// running copy holds locked.
void TidyDirectoryOnce(const std::string& hostDir);

// The name this host's temporaries carry, so that a copy on another machine sharing the
// directory never takes one of them for its own.
const std::string& ThisHost();

// A scratch file made here stays locked for as long as it exists and this process runs,
// so that another copy's tidying knows it is in use; `fd` (a descriptor of it, which is
// taken over) holds the lock.
void HoldScratchFile(int fd);
// Gives back the descriptor holding the scratch file (device, inode), if this process
// holds it; the caller then owns it (and the lock).
bool TakeScratchHold(dev_t device, ino_t inode, int& fd);
