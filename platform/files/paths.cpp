#include "platform/files/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/files/dos_error.h"
#include "platform/files/host_files.h"
#include "platform/files/replace_together.h"
#include "platform/terminal/cp437.h"

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string HostCurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) ThrowErrno(errno, "current directory", true);
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::vector<std::string> SplitHost(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string JoinHost(const std::vector<std::string>& parts) {
  if (parts.empty()) return "/";
  std::string path;
  for (const std::string& p : parts) path += "/" + p;
  return path;
}

// Host names are UTF-8; the program's text is code page 437. ASCII stays as it is.
std::string HostName(const std::string& dosName) {
  std::string name;
  for (unsigned char c : dosName) {
    if (c < 128) name += static_cast<char>(c);
    else AppendUtf8(name, Cp437ToUnicode(c));
  }
  return name;
}

// A host name in the program's characters, or as it is when code page 437 cannot
// spell it (then only the exact bytes find it again).
std::string DosName(const std::string& hostName) {
  bool ascii = true;
  for (unsigned char c : hostName) ascii = ascii && c < 128;
  if (ascii) return hostName;
  std::string dos = Utf8ToCp437(hostName);
  return HostName(dos) == hostName ? dos : hostName;
}

// The host name of a new entry: the program's text in UTF-8, except a name DosName passed
// on as the host spells it because code page 437 cannot (a name from a command line).
std::string NewHostName(const std::string& dosName) {
  return ValidUtf8(dosName) && DosName(dosName) == dosName && Utf8ToCp437(dosName) != dosName ? dosName
                                                                                              : HostName(dosName);
}

struct Entry {
  std::string name;
  bool directory;
};

// The entry at `path`, if there is one; a link counts as what it points to.
std::optional<bool> IsDirectoryEntry(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    ThrowErrno(errno, path, true);
  }
  if (S_ISLNK(st.st_mode)) return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return S_ISDIR(st.st_mode);
}

// The entry of `dir` that `dosName` means: the exact name, else the first entry in
// byte order that differs only in letter case.
std::optional<Entry> MatchEntry(const std::string& dir, const std::string& dosName) {
  std::string prefix = dir == "/" ? "/" : dir + "/";
  std::string hostName = HostName(dosName);
  if (std::optional<bool> d = IsDirectoryEntry(prefix + dosName)) return Entry{dosName, *d};
  if (hostName != dosName)
    if (std::optional<bool> d = IsDirectoryEntry(prefix + hostName)) return Entry{hostName, *d};
  std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(dir.c_str()), closedir);
  if (!entries) ThrowErrno(errno, dir, true);
  std::optional<std::string> best;
  while (const dirent* e = readdir(entries.get())) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if ((EqualIgnoringCase(name, dosName) || EqualIgnoringCase(name, hostName)) &&
        (!best || name < *best))
      best = name;
  }
  if (!best) return std::nullopt;
  return Entry{*best, IsDirectoryEntry(prefix + *best).value_or(false)};
}

bool Holds(const std::string& root, const std::string& hostPath) {
  return root == "/" || hostPath == root ||
         (hostPath.size() > root.size() && hostPath.compare(0, root.size(), root) == 0 &&
          hostPath[root.size()] == '/');
}

struct DriveHit {
  char letter;
  std::string root;  // the form of the root that is a prefix of the path
};

// The drive whose root holds a host path: the longest mapped root, C: when none does.
DriveHit DriveHolding(const std::string& hostPath) {
  DriveHit hit{'C', "/"};
  std::size_t best = 0;
  bool found = false;
  for (char d = 'A'; d <= 'Z'; ++d) {
    std::optional<std::string> root = DriveRoot(d);
    if (!root) continue;
    std::vector<std::string> forms{*root};
    if (char* real = realpath(root->c_str(), nullptr)) {
      forms.push_back(real);
      std::free(real);
    }
    for (const std::string& form : forms) {
      std::size_t length = form == "/" ? 0 : form.size();
      if (Holds(form, hostPath) && (!found || length > best)) {
        hit = {d, form};
        best = length;
        found = true;
      }
    }
  }
  return hit;
}

}  // namespace

std::optional<std::string> DriveRoot(char drive) {
  if (drive >= 'a' && drive <= 'z') drive -= 32;
  if (drive < 'A' || drive > 'Z') return std::nullopt;
  std::string variable = std::string("ROLVANE_DRIVE_") + drive;
  const char* value = std::getenv(variable.c_str());
  std::string root;
  if (value && *value) root = value;
  else if (drive == 'C') root = "/";
  else return std::nullopt;
  if (root[0] == '~' && (root.size() == 1 || root[1] == '/')) root = HomeDirectory() + root.substr(1);
  if (root[0] != '/') root = HostCurrentDirectory() + "/" + root;
  return WithoutTrailingSlashes(root);
}

std::string HostPath(const std::string& dosPath) {
  if (dosPath.empty() || dosPath.find('\0') != std::string::npos)
    throw DosError(dos::kBadFileName, "no usable file name in \"" + dosPath + "\"");
  std::string rest = dosPath;
  std::optional<char> drive;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = rest[0];
    rest.erase(0, 2);
  }
  const bool absolute = !rest.empty() && IsSeparator(rest[0]);
  std::vector<std::string> components;
  bool upward = false;
  std::string component;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || IsSeparator(rest[i])) {
      if (!component.empty() && component != ".") components.push_back(component);
      upward = upward || component == "..";
      component.clear();
    } else {
      component += rest[i];
    }
  }

  std::string root, cwd;
  bool fromRoot = absolute;
  if (drive) {
    std::optional<std::string> mapped = DriveRoot(*drive);
    if (!mapped) throw DosError(dos::kDeviceUnavailable, std::string("drive ") + *drive + ": is not mapped");
    root = *mapped;
    // "D:NAME" is taken from the current directory when it lies on D:, else from D:'s root.
    if (!fromRoot) {
      cwd = HostCurrentDirectory();
      if (!Holds(root, cwd)) {
        char* real = realpath(root.c_str(), nullptr);
        if (real && Holds(real, cwd)) root = real;
        else fromRoot = true;
        std::free(real);
      }
    }
  } else {
    cwd = HostCurrentDirectory();
    if (fromRoot || upward) root = DriveHolding(cwd).root;  // the current drive's
  }
  std::vector<std::string> parts = SplitHost(fromRoot ? root : cwd);

  // Most paths name an existing file exactly as written: one look settles them.
  if (!upward && !components.empty()) {
    std::vector<std::string> exact = parts;
    exact.insert(exact.end(), components.begin(), components.end());
    std::string path = JoinHost(exact);
    struct stat st;
    bool directoryWanted = IsSeparator(rest.back());
    if (lstat(path.c_str(), &st) == 0 && (!directoryWanted || S_ISDIR(st.st_mode))) return path;
  }

  if (drive) {
    struct stat st;
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      throw DosError(dos::kDiskNotReady, root + ": drive directory is missing");
  }
  const std::size_t floor = SplitHost(root).size();  // ".." stops at the drive's root
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string& name = components[i];
    if (name == "..") {
      if (parts.size() > floor) parts.pop_back();
      continue;
    }
    std::optional<Entry> match = MatchEntry(JoinHost(parts), name);
    if (i + 1 == components.size()) {
      parts.push_back(match ? match->name : NewHostName(name));
      break;
    }
    parts.push_back(match ? match->name : NewHostName(name));
    if (!match || !match->directory) throw DosError(dos::kPathNotFound, JoinHost(parts) + ": no such directory");
  }
  return JoinHost(parts);
}

std::string CurrentDosDirectory() { return DosPathOf(HostCurrentDirectory()); }

std::string DosPathOf(const std::string& hostPath) {
  std::string absolute = hostPath;
  if (absolute.empty() || absolute[0] != '/') absolute = HostCurrentDirectory() + "/" + absolute;
  DriveHit drive = DriveHolding(absolute);
  std::string inside = drive.root == "/" ? absolute : absolute.substr(drive.root.size());
  std::string dos = std::string(1, drive.letter) + ":";
  for (const std::string& part : SplitHost(inside)) {
    dos += '\\';
    dos += DosName(part);
  }
  return dos.size() == 2 ? dos + "\\" : dos;
}

bool FileExists(const std::string& dosPath) {
  std::string host;
  try {
    host = HostPath(dosPath);
  } catch (const DosError& e) {
    if (e.number() == dos::kPathNotFound) return false;
    throw;
  }
  struct stat st;
  if (stat(host.c_str(), &st) == 0) return S_ISREG(st.st_mode);
  if (errno == ENOENT || errno == ENOTDIR) return false;
  ThrowErrno(errno, host);
}

namespace {

struct stat StatExisting(const std::string& host) {
  struct stat st;
  if (stat(host.c_str(), &st) != 0) ThrowErrno(errno, host);
  return st;
}

}  // namespace

FileIdentity IdentityFromStat(const struct stat& st) {
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
          static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
          static_cast<long long>(st.st_mtim.tv_nsec)};
}

ChangeLock::~ChangeLock() {
  if (fd >= 0) close(fd);
}

void LockForChange(const std::string& host, ChangeLock& lock) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return;
    if (IsOpenHere(st.st_dev, st.st_ino)) throw DosError(dos::kFileAlreadyOpen, host + ": file is open");
    if (!S_ISREG(st.st_mode)) return;
    // A scratch file of ours is locked already: that lock serves.
    if (int held; TakeScratchHold(st.st_dev, st.st_ino, held)) {
      lock.fd = held;
      return;
    }
    // Open for writing where allowed: on NFS an exclusive lock needs it.
    int fd = open(host.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat opened;
    if (fstat(fd, &opened) != 0) {
      close(fd);
      return;
    }
    RunBeforeLockHookForTest();
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int err = errno;
      close(fd);
      if (err == EWOULDBLOCK) throw DosError(dos::kPermissionDenied, host + ": in use by another program");
      return;
    }
    struct stat now;
    if (stat(host.c_str(), &now) != 0 || (now.st_dev == opened.st_dev && now.st_ino == opened.st_ino)) {
      lock.fd = fd;
      return;
    }
    close(fd);
  }
  throw DosError(dos::kPermissionDenied, host + ": keeps being replaced");
}

void ClearNameForNewFile(const std::string& host) {
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) throw DosError(dos::kPathFileAccessError, host + ": is a directory");
  ChangeLock lock;
  if (S_ISREG(st.st_mode)) LockForChange(host, lock);
  if (unlink(host.c_str()) != 0 && errno != ENOENT) ThrowErrno(errno, host);
}

void DeleteFile(const std::string& dosPath) {
  std::string host = HostPath(dosPath);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) ThrowErrno(errno, host);
  if (S_ISDIR(st.st_mode)) throw DosError(dos::kPathFileAccessError, host + ": is a directory");
  ChangeLock lock;
  LockForChange(host, lock);
  if (unlink(host.c_str()) != 0) ThrowErrno(errno, host);
}

void RemovePlantedEntry(const std::string& dosPath) {
  std::string host = HostPath(dosPath);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) {
    if (errno == ENOENT) return;
    ThrowErrno(errno, host);
  }
  if (S_ISREG(st.st_mode) && st.st_nlink == 1) return;
  if (S_ISDIR(st.st_mode)) throw DosError(dos::kPathFileAccessError, host + ": is a directory");
  if (unlink(host.c_str()) != 0 && errno != ENOENT) ThrowErrno(errno, host);
}

namespace {

struct Locked {
  std::string source, target;
  struct stat sourceStat;
  ChangeLock sourceLock, targetLock;
  std::string copy;  // the source copied beside a target on another file system
};

// Copies `in` to `out` from where each stands; 0 or the errno of the failure.
int CopyBytes(int in, int out) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : 0;
    try {
      WriteAll(out, buffer.data(), static_cast<std::size_t>(n));
    } catch (int err) {
      return err;
    }
  }
}

// Copies `in` into the new file `out` (made at `made`), flushed, unless `err` says a
// step before failed; both are closed. On a failure the new file goes and DosError is
// thrown.
void FillNewFile(int in, int out, const std::string& source, const std::string& made, int err = 0) {
  if (err == 0) err = CopyBytes(in, out);
  if (err == 0 && fsync(out) != 0) err = errno;
  close(in);
  if (close(out) != 0 && err == 0) err = errno;
  if (err != 0) {
    unlink(made.c_str());
    ThrowErrno(err, source + " -> " + made);
  }
}

// A rename cannot cross file systems (a data file that is a link to another disk): the
// replacement is copied into a temporary beside its target, flushed, with the owner and
// mode it was given. Returns the copy's path; throws DosError, leaving no copy.
std::string CopyBeside(const std::string& source, const std::string& target, const struct stat& as) {
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) ThrowErrno(errno, source);
  std::string copy;
  int out = -1;
  try {
    out = CreateTemporaryBeside(target, 0600, copy);
  } catch (...) {
    close(in);
    throw;
  }
  if (fchown(out, as.st_uid, as.st_gid) != 0 && fchown(out, static_cast<uid_t>(-1), as.st_gid) != 0) {
  }
  FillNewFile(in, out, source, copy, fchmod(out, as.st_mode & 07777) != 0 ? errno : 0);
  return copy;
}

// Checks a locked replacement and readies it: the rename that puts it in place, from a
// copy beside the target when that is on another disk. Throws DosError.
PendingRename ReadyToRename(Locked& l, const std::optional<FileIdentity>& expected) {
  // What is put in place is a plain file: moving a link there would leave the data
  // file naming whatever the link points to.
  struct stat now;
  if (!S_ISREG(l.sourceStat.st_mode) || lstat(l.source.c_str(), &now) != 0 || now.st_dev != l.sourceStat.st_dev ||
      now.st_ino != l.sourceStat.st_ino)
    throw DosError(dos::kPathFileAccessError, l.source + ": not a plain file");
  struct stat targetStat;
  const bool targetThere = stat(l.target.c_str(), &targetStat) == 0;
  // Locked, the target can change no more: if it is not the file the replacement was
  // made from, putting the replacement in would lose what another copy stored meanwhile.
  if (expected && (!targetThere || IdentityFromStat(targetStat) != *expected))
    throw DosError(dos::kPermissionDenied, l.target + ": changed by another program since it was read");
  if (targetThere) {
    // The replacement takes over the old file's owner (or at least its group) and
    // permissions, as a write-back does.
    if (targetStat.st_uid != l.sourceStat.st_uid || targetStat.st_gid != l.sourceStat.st_gid) {
      if (lchown(l.source.c_str(), targetStat.st_uid, targetStat.st_gid) != 0 &&
          lchown(l.source.c_str(), static_cast<uid_t>(-1), targetStat.st_gid) != 0) {
      }
    }
    if (chmod(l.source.c_str(), targetStat.st_mode & 07777) != 0) ThrowErrno(errno, l.source);
  }
  struct stat targetDir;
  if (stat(HostDirectoryOf(l.target).c_str(), &targetDir) == 0 && targetDir.st_dev != l.sourceStat.st_dev) {
    struct stat made;
    if (stat(l.source.c_str(), &made) != 0) ThrowErrno(errno, l.source);
    l.copy = CopyBeside(l.source, l.target, made);
    return {l.copy, l.target};
  }
  return {l.source, l.target};
}

void Replace(const std::vector<FileReplacement>& replacements) {
  std::vector<std::unique_ptr<Locked>> all;
  for (const FileReplacement& r : replacements) {
    auto l = std::make_unique<Locked>();
    l->source = HostPath(r.from);
    if (lstat(l->source.c_str(), &l->sourceStat) != 0) ThrowErrno(errno, l->source);
    l->target = FollowLinks(HostPath(r.to));
    TidyDirectoryOnce(HostDirectoryOf(l->target));
    LockForChange(l->source, l->sourceLock);
    LockForChange(l->target, l->targetLock);
    all.push_back(std::move(l));
  }
  std::vector<PendingRename> renames;
  try {
    for (std::size_t i = 0; i < all.size(); ++i) renames.push_back(ReadyToRename(*all[i], replacements[i].expected));
  } catch (...) {
    // Nothing has gone in: the copies made across for the ones readied before go.
    for (const auto& l : all)
      if (!l->copy.empty()) unlink(l->copy.c_str());
    throw;
  }
  try {
    RenameTogether(renames);
  } catch (int err) {
    // A copy not renamed goes; one an intent record names is the next run's to finish.
    if (renames.size() == 1)
      for (const auto& l : all)
        if (!l->copy.empty()) unlink(l->copy.c_str());
    ThrowErrno(err, renames.front().from + " -> " + renames.front().to);
  }
  for (const auto& l : all) {
    // A source copied across is taken away as a rename would have (one that stays is a
    // scratch file, made anew when next needed).
    if (!l->copy.empty()) unlink(l->source.c_str());
    if (HostDirectoryOf(l->source) != HostDirectoryOf(l->target)) SyncDirectory(HostDirectoryOf(l->source));
  }
}

}  // namespace

void ReplaceFile(const std::string& from, const std::string& to) { Replace({{from, to, std::nullopt}}); }

void ReplaceFile(const std::string& from, const std::string& to, const FileIdentity& expected) {
  Replace({{from, to, expected}});
}

void ReplaceFiles(const std::vector<FileReplacement>& replacements) {
  if (!replacements.empty()) Replace(replacements);
}

void RenameFile(const std::string& from, const std::string& to) {
  std::string source = HostPath(from);
  struct stat st;
  if (lstat(source.c_str(), &st) != 0) ThrowErrno(errno, source);
  std::string target = HostPath(to);
  ChangeLock lock;
  LockForChange(source, lock);
  int rc = renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without no-replace renames: check, then rename.
    if (lstat(target.c_str(), &st) == 0) errno = EEXIST;
    else rc = rename(source.c_str(), target.c_str());
  }
  if (rc != 0) ThrowErrno(errno, source + " -> " + target);
  SyncDirectory(HostDirectoryOf(target));
}

namespace {

// Where the file system keeps no second names: a copy made under the new name, which
// never replaces anything.
void CopyAsNewFile(const std::string& source, const std::string& target) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) ThrowErrno(errno, source);
  struct stat st;
  if (fstat(in, &st) != 0) {
    int err = errno;
    close(in);
    ThrowErrno(err, source);
  }
  int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    int err = errno;
    close(in);
    ThrowErrno(err, target);
  }
  FillNewFile(in, out, source, target);
}

}  // namespace

void LinkFile(const std::string& from, const std::string& to) {
  std::string source = FollowLinks(HostPath(from));
  std::string target = HostPath(to);
  if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), 0) != 0) {
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS)
      ThrowErrno(errno, source + " -> " + target);
    CopyAsNewFile(source, target);
  }
  SyncDirectory(HostDirectoryOf(target));
}

void RemoveSecondName(const std::string& dosPath) {
  std::string host = HostPath(dosPath);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) ThrowErrno(errno, host);
  if (S_ISDIR(st.st_mode)) throw DosError(dos::kPathFileAccessError, host + ": is a directory");
  if (IsOpenHere(st.st_dev, st.st_ino)) throw DosError(dos::kFileAlreadyOpen, host + ": file is open");
  if (unlink(host.c_str()) != 0) ThrowErrno(errno, host);
}

long long FileLength(const std::string& dosPath) {
  std::string host = HostPath(dosPath);
  struct stat st = StatExisting(host);
  if (S_ISDIR(st.st_mode)) throw DosError(dos::kPathFileAccessError, host + ": is a directory");
  long long open = OpenLengthHere(st.st_dev, st.st_ino);
  return open >= 0 ? open : static_cast<long long>(st.st_size);
}

std::string FollowLinks(const std::string& hostPath) {
  std::string path = hostPath;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> buffer(st.st_size > 0 ? st.st_size + 1 : PATH_MAX);
    ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) ThrowErrno(errno, path, true);
    std::string link(buffer.data(), static_cast<std::size_t>(n));
    path = link[0] == '/' ? link : JoinHost(SplitHost(HostDirectoryOf(path))) + "/" + link;
    if (path.compare(0, 2, "//") == 0) path.erase(0, 1);
  }
  ThrowErrno(ELOOP, hostPath, true);
}

std::string HostDirectoryOf(const std::string& hostPath) {
  std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

void SyncDirectory(const std::string& hostDir) {
  int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

void PutFileInPlace(const std::string& hostPath, const std::string& bytes, bool flush, struct stat* placed) {
  bool given = false;
  PutFileInPlace(
      hostPath,
      [&] {
        const std::string_view piece = given ? std::string_view() : std::string_view(bytes);
        given = true;
        return piece;
      },
      flush, placed);
}

void PutFileInPlace(const std::string& hostPath, const std::function<std::string_view()>& next, bool flush,
                    struct stat* placed) {
  const std::string target = FollowLinks(hostPath);
  const std::string dir = HostDirectoryOf(target);
  TidyDirectoryOnce(dir);
  struct stat old;
  const bool existed = stat(target.c_str(), &old) == 0;
  std::string temp;
  const int fd = CreateTemporaryBeside(target, 0666, temp);
  int err = 0;
  try {
    for (std::string_view bytes; !(bytes = next()).empty();) WriteAll(fd, bytes.data(), bytes.size());
  } catch (int e) {
    err = e;
  } catch (...) {
    close(fd);
    unlink(temp.c_str());
    throw;
  }
  if (err == 0 && existed && fchmod(fd, old.st_mode & 07777) != 0) err = errno;
  if (err == 0 && flush && fsync(fd) != 0) err = errno;
  struct stat written;
  if (err == 0 && placed && fstat(fd, &written) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temp.c_str());
    ThrowErrno(err, target);
  }
  // Looked at by name after the rename (which may change the file's times), and taken
  // only when it is still the file written.
  if (placed && (stat(target.c_str(), placed) != 0 || placed->st_ino != written.st_ino || placed->st_dev != written.st_dev))
    *placed = {};
}

void SyncFileSystemOf(const std::string& hostPath) {
  const int fd = open(HostDirectoryOf(FollowLinks(hostPath)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, hostPath, true);
  const int rc = syncfs(fd);
  const int err = errno;
  close(fd);
  if (rc != 0) ThrowErrno(err, hostPath);
}

void SyncDirectoryOf(const std::string& hostPath) { SyncDirectory(HostDirectoryOf(FollowLinks(hostPath))); }

std::string ProgramDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.parent_path().string();
}
