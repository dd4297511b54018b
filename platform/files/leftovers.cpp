/*
 * Clears away files that ended runs left in a directory, and keeps the descriptors that mark this
 * process's own scratch files as in use. TidyDirectoryOnce first finishes interrupted renames,
 * then scans the directory and removes temporaries of ended processes and scratch files that
 * nobody has locked. HoldScratchFile and TakeScratchHold share one list of holds, which the scan
 * consults so that it passes over this process's files.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/files/host_files.h"
#include "platform/files/replace_together.h"

namespace {

// The list owns the descriptor, and keeping it open is what keeps a lock on the file alive.
struct ScratchHold {
  dev_t device;
  ino_t inode;
  int fd;
};

std::vector<ScratchHold> holds;
std::set<std::string> tidied;

constexpr std::string_view kTemporaryMark = ".rvtmp.";

// The names the program's scratch files take, in any case, and a copy's own form of them
// with its process number ("tempcont.4711.$$$"). Another program's file that merely ends
// in ".$$$" is no leftover of ours.
bool IsScratchName(std::string_view name) {
  // "TEMPCONT.4711.$$$" loses its extension, is lowered to "tempcont.4711", passes the digit test
  // on "4711" and is looked up as "tempcont". With "temp.1.2.$$$" the part after the first dot is
  // "1.2", which is not all digits, so the name is refused.
  constexpr std::string_view kExtension = ".$$$";
  if (!name.ends_with(kExtension)) return false;
  std::string base(name.substr(0, name.size() - kExtension.size()));
  for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (const std::size_t dot = base.find('.'); dot != std::string::npos) {
    const std::string_view number = std::string_view(base).substr(dot + 1);
    if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    base.resize(dot);
  }
  constexpr std::string_view kNames[] = {"temp", "tempkey", "tempkeys", "tempmerg", "tempcont", "temptext", "deleteme"};
  return std::find(std::begin(kNames), std::end(kNames), base) != std::end(kNames);
}

bool HeldHere(dev_t device, ino_t inode) {
  return std::any_of(holds.begin(), holds.end(),
                     [&](const ScratchHold& h) { return h.device == device && h.inode == inode; });
}

// A scratch file nobody holds locked belongs to no running copy: taken under its lock,
// and only while the name still leads to the file locked.
void RemoveUnheldScratch(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (HeldHere(st.st_dev, st.st_ino) || IsOpenHere(st.st_dev, st.st_ino)) return;
  // If the name has changed since the lstat, O_NOFOLLOW refuses a link and O_NONBLOCK keeps a FIFO
  // from stalling the open.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  struct stat now;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev &&
      now.st_ino == st.st_ino)
    unlink(path.c_str());
  close(fd);
}

}  // namespace

const std::string& ThisHost() {
  static const std::string host = [] {
    char buffer[256] = {};
    std::string name = gethostname(buffer, sizeof buffer - 1) == 0 ? buffer : "";
    // A slash would split a file name built from the host name into directories.
    std::replace(name.begin(), name.end(), '/', '_');
    return name.empty() ? std::string("localhost") : name;
  }();
  return host;
}

// Takes ownership of the descriptor. A file with no name left needs no protection, so its
// descriptor is closed at once.
void HoldScratchFile(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_nlink == 0) {
    close(fd);
    return;
  }
  // Holds of files gone meanwhile (a test's directory removed) are let go.
  std::erase_if(holds, [](const ScratchHold& h) {
    struct stat held;
    if (fstat(h.fd, &held) == 0 && held.st_nlink > 0) return false;
    close(h.fd);
    return true;
  });
  holds.push_back({st.st_dev, st.st_ino, fd});
}

// On true the entry leaves the list with its descriptor still open: the lock carries on without a
// gap and the caller must close it. On false fd is not set.
bool TakeScratchHold(dev_t device, ino_t inode, int& fd) {
  for (auto it = holds.begin(); it != holds.end(); ++it) {
    if (it->device != device || it->inode != inode) continue;
    fd = it->fd;
    holds.erase(it);
    return true;
  }
  return false;
}

void ForgetTidiedDirectoriesForTest() { tidied.clear(); }

void TidyDirectoryOnce(const std::string& dir) {
  // Marked before the work starts, so a directory that cannot be opened is not tried again in this
  // run.
  if (!tidied.insert(dir).second) return;
  // Must precede the removals below, which could otherwise take a temporary that an unfinished set
  // of renames still needs.
  FinishInterruptedRenames(dir);
  std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(dir.c_str()), closedir);
  if (!entries) return;
  std::vector<std::string> temporaries, scratch;
  while (const dirent* e = readdir(entries.get())) {
    std::string_view name = e->d_name;
    if (const std::size_t mark = name.find(kTemporaryMark); name.starts_with('.') && mark != std::string_view::npos) {
      // For ".A.DAT.rvtmp.host.12.3" the part tested is "host.12.3".
      if (LeftByEndedProcess(name.substr(mark + kTemporaryMark.size()))) temporaries.emplace_back(name);
    } else if (IsScratchName(name)) {
      scratch.emplace_back(name);
    }
  }
  // Names are gathered first and removed only after the directory is closed, so the listing does
  // not change under readdir.
  entries.reset();
  const std::string prefix = dir == "/" ? "/" : dir + "/";
  for (const std::string& name : temporaries) unlink((prefix + name).c_str());
  for (const std::string& name : scratch) RemoveUnheldScratch(prefix + name);
}
