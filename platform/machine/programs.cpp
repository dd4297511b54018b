/*
 * Splits a command line into words, finds the executable a name stands for, and runs it to its
 * end, without a shell. RunProgram searches no PATH: it takes its first word as a path, so a bare
 * name has to go through FindProgram first.
 */
#include "platform/machine/programs.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/files/paths.h"

extern char** environ;

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// An exact name wins; otherwise the directory is scanned ignoring case. Taking the smallest match
// in byte order keeps the result independent of readdir's order: for "LP", "Lp" is chosen over
// "lp".
std::optional<std::string> FindInDirectory(const std::string& dir, const std::string& name) {
  const std::string prefix = dir.empty() ? "./" : dir.back() == '/' ? dir : dir + "/";
  if (IsExecutableFile(prefix + name)) return prefix + name;
  std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(prefix.c_str()), closedir);
  if (!entries) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = readdir(entries.get())) {
    const std::string entry = e->d_name;
    if (EqualIgnoringCase(entry, name) && (!best || entry < *best) && IsExecutableFile(prefix + entry))
      best = entry;
  }
  if (!best) return std::nullopt;
  return prefix + *best;
}

}  // namespace

std::vector<std::string> CommandWords(const std::string& commandLine) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (char c : commandLine) {
    if (quote) {
      if (c == quote) quote = 0;
      else word += c;
    } else if (c == '"' || c == '\'') {
      // Marking the word as begun here lets "" give an empty argument. Quotes may also open inside
      // a word: a"b c"d is the one word ab cd.
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::optional<std::string> FindProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (IsExecutableFile(name)) return name;
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = dirs.find(':', start);
    // An empty entry, as in "/bin::/usr/bin" or after a last colon, means the current directory,
    // which FindInDirectory turns into "./".
    const std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (std::optional<std::string> found = FindInDirectory(dir, name)) return found;
    if (colon == std::string::npos) return std::nullopt;
    start = colon + 1;
  }
}

int RunProgram(const std::vector<std::string>& argv, ProgramInput input) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate in the child lacks close-on-exec, so even a descriptor opened with that flag
  // reaches the program as its input.
  if (input.fd >= 0) posix_spawn_file_actions_adddup2(&actions, input.fd, STDIN_FILENO);
  if (input.quiet) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Actions run in the order added: standard output must already be /dev/null when standard
    // error is copied from it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  } else if (input.errorFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, input.errorFd, STDERR_FILENO);
  }
  pid_t pid;
  const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // As shells do, a death by signal is reported above 128: SIGKILL (9) gives 137. It stays
  // non-zero and apart from the -1 of a failed start.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}
