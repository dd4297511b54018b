#include "platform/files/replace_together.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/files/host_files.h"

namespace {

constexpr std::string_view kIntentPrefix = ".rolvane-intent.";
constexpr std::string_view kIntentHeader = "rolvane intent 2";
constexpr std::string_view kFirstIntentHeader = "rolvane intent 1";  // no target states
unsigned long intentCounter = 0;
std::function<void(std::size_t)> renameHook;

std::string Joined(const std::string& dir, const std::string& name) { return (dir == "/" ? "" : dir) + "/" + name; }

// What stands at a target as the record is written: its size and time of last change to
// the nanosecond, which any later write changes ("-" for nothing there, "?" when that
// cannot be told: then it is not checked). Not which file it is: device and inode numbers
// of a network or FAT drive may differ once it is mounted again, before the next run.
std::string TargetState(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? "-" : "?";
  const FileIdentity id = IdentityFromStat(st);
  return std::to_string(id.size) + " " + std::to_string(id.modifiedSeconds) + " " +
         std::to_string(id.modifiedNanoseconds);
}

// A rename the record names, and the state its target was in then.
struct RecordedRename {
  PendingRename rename;
  std::string targetState;  // empty in a record of the first form
};

// The record: a header, then each rename's two paths and its target's state, every item
// ended by a zero byte (no path holds one), so no name can be taken for another.
std::string IntentBytes(const std::vector<PendingRename>& renames) {
  std::string bytes(kIntentHeader);
  bytes += '\0';
  for (const PendingRename& r : renames) {
    for (const std::string& item : {r.from, r.to, TargetState(r.to)}) {
      bytes += item;
      bytes += '\0';
    }
  }
  return bytes;
}

// Written whole under a name of its own and renamed in, so a record that is there is
// complete. Throws errno.
std::string PutIntent(const std::string& dir, const std::string& bytes, const std::string& name) {
  const std::string path = Joined(dir, name), partial = path + ".new";
  int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw errno;
  try {
    WriteAll(fd, bytes.data(), bytes.size());
    if (fsync(fd) != 0) throw errno;
    if (close(fd) != 0) {
      fd = -1;
      throw errno;
    }
    fd = -1;
    if (rename(partial.c_str(), path.c_str()) != 0) throw errno;
  } catch (int) {
    if (fd >= 0) close(fd);
    unlink(partial.c_str());
    throw;
  }
  SyncDirectory(dir);
  return path;
}

// Every directory a file of the set is in, its temporary's as well as its target's: the
// record goes in each, so whichever of them a later run comes to first finishes the set
// before it tidies away what looks left over there (a scratch file that is a source).
std::vector<std::string> RecordDirectories(const std::vector<PendingRename>& renames) {
  std::vector<std::string> dirs;
  for (const PendingRename& r : renames)
    for (const std::string* path : {&r.to, &r.from}) {
      std::string dir = HostDirectoryOf(*path);
      if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
    }
  return dirs;
}

std::vector<RecordedRename> ParseIntent(const std::string& bytes) {
  std::vector<std::string> items;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find('\0', at);
    if (end == std::string::npos) return {};
    items.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  if (items.empty()) return {};
  const std::size_t per = items[0] == kIntentHeader ? 3 : items[0] == kFirstIntentHeader ? 2 : 0;
  if (per == 0 || (items.size() - 1) % per != 0) return {};
  std::vector<RecordedRename> renames;
  for (std::size_t i = 1; i + per <= items.size(); i += per)
    renames.push_back({{items[i], items[i + 1]}, per == 3 ? items[i + 2] : std::string()});
  return renames;
}

bool ReadSmallFile(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return true;
}

bool ProcessEnded(std::string_view pidText) {
  if (pidText.empty() || pidText.size() > 9 ||
      !std::all_of(pidText.begin(), pidText.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const pid_t pid = static_cast<pid_t>(std::stol(std::string(pidText)));
  // Our own are never left between two activities: one with our number is an ended
  // process's whose number came round again.
  return pid == getpid() || (kill(pid, 0) != 0 && errno == ESRCH);
}

}  // namespace

// After each name "HOST.PID." (or the end), whether it is this host's and its process has
// ended: `rest` is what follows the prefix.
bool LeftByEndedProcess(std::string_view rest) {
  const std::string& host = ThisHost();
  if (!rest.starts_with(host) || rest.size() <= host.size() || rest[host.size()] != '.') return false;
  rest.remove_prefix(host.size() + 1);
  return ProcessEnded(rest.substr(0, rest.find('.')));
}

void RenameTogether(const std::vector<PendingRename>& renames) {
  if (renames.empty()) return;
  std::vector<std::string> intents;
  const std::vector<std::string> dirs = RecordDirectories(renames);
  if (renames.size() > 1) {
    const std::string bytes = IntentBytes(renames);
    const std::string name = std::string(kIntentPrefix) + ThisHost() + "." + std::to_string(getpid()) + "." +
                             std::to_string(++intentCounter);
    try {
      for (const std::string& dir : dirs) intents.push_back(PutIntent(dir, bytes, name));
    } catch (int) {
      for (const std::string& intent : intents) unlink(intent.c_str());
      throw;
    }
  }
  for (std::size_t i = 0; i < renames.size(); ++i) {
    if (rename(renames[i].from.c_str(), renames[i].to.c_str()) == 0) {
      if (renameHook) renameHook(i + 1);
      continue;
    }
    const int err = errno;
    // Before the first rename nothing has changed; after it the record stays, so the
    // next run finishes the rest.
    if (i == 0)
      for (const std::string& intent : intents) unlink(intent.c_str());
    throw err;
  }
  for (const std::string& dir : dirs) SyncDirectory(dir);
  for (const std::string& intent : intents) unlink(intent.c_str());
}

void SetRenameTogetherHookForTest(std::function<void(std::size_t)> hook) { renameHook = std::move(hook); }

void FinishInterruptedRenames(const std::string& dir) {
  std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(dir.c_str()), closedir);
  if (!entries) return;
  std::vector<std::string> found;
  while (const dirent* e = readdir(entries.get())) {
    std::string_view name = e->d_name;
    if (name.starts_with(kIntentPrefix) && LeftByEndedProcess(name.substr(kIntentPrefix.size())))
      found.emplace_back(name);
  }
  entries.reset();
  for (const std::string& name : found) {
    const std::string path = Joined(dir, name);
    if (name.ends_with(".new")) {  // never put in place: nothing was renamed
      unlink(path.c_str());
      continue;
    }
    std::string bytes;
    if (!ReadSmallFile(path, bytes)) continue;
    const std::vector<RecordedRename> recorded = ParseIntent(bytes);
    std::vector<PendingRename> renames;
    for (const RecordedRename& r : recorded) renames.push_back(r.rename);
    const std::vector<std::string> dirs = RecordDirectories(renames);
    // The renames start only once the record is in every directory of the set. One
    // missing from any of them (or naming none of this one's files) never got that far,
    // or was not written by us: a record planted in a shared directory must not move a
    // file anywhere else.
    const bool complete =
        std::find(dirs.begin(), dirs.end(), dir) != dirs.end() &&
        std::all_of(dirs.begin(), dirs.end(), [&](const std::string& d) {
          std::string there;
          return ReadSmallFile(Joined(d, name), there) && there == bytes;
        });
    // A temporary still there has not been renamed yet; one gone has. One goes in only
    // over what its target was when the record was written: a target written again since
    // (the run that failed went on, or another copy stored a change) keeps that change,
    // and the temporary is left to be tidied away.
    for (const RecordedRename& r : complete ? recorded : std::vector<RecordedRename>()) {
      struct stat st;
      if (lstat(r.rename.from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (r.targetState.empty() || r.targetState == "?" || TargetState(r.rename.to) == r.targetState)
        rename(r.rename.from.c_str(), r.rename.to.c_str());
    }
    if (complete) {
      for (const std::string& d : dirs) SyncDirectory(d);
      // The record was put in each directory of the set: all of them go.
      for (const std::string& d : dirs) unlink(Joined(d, name).c_str());
    }
    unlink(path.c_str());
  }
}
