#include "platform/machine/shell.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/files/dos_error.h"
#include "platform/files/paths.h"
#include "platform/files/random_file.h"
#include "platform/machine/programs.h"
#include "platform/terminal/console.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/terminal_backend.h"

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string Uppercased(std::string text) {
  for (char& c : text) c = Upper(c);
  return text;
}

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' && Upper(path[0]) >= 'A' && Upper(path[0]) <= 'Z';
}

bool LooksLikeDosPath(const std::string& word) {
  return HasDrive(word) || word.find('\\') != std::string::npos;
}

char DriveLetterOf(const std::string& path) {
  return HasDrive(path) ? Upper(path[0]) : CurrentDosDirectory()[0];
}

// Output as DOS's teletype writes it: at the cursor, in the colours already on the
// screen there, then on to the next line.
void ShellSays(const std::string& text) {
  ScreenModel& s = Screen();
  for (char c : text) {
    if (s.col > kScreenCols) break;
    s.At(s.row, s.col).ch = static_cast<std::uint8_t>(c);
    ++s.col;
  }
  NewLine();
}

CopyResult Failed(std::string message) { return {false, std::move(message)}; }

// What COPY says of a drive letter that names no drive.
constexpr const char* kInvalidDrive = "Invalid drive letter";

// What COPY says when a file cannot be written.
std::string WriteFailure(int number, const std::string& target) {
  switch (number) {
    case dos::kDeviceUnavailable: return kInvalidDrive;
    case dos::kDiskNotReady: return std::string("Not ready writing drive ") + DriveLetterOf(target);
    case dos::kPathNotFound: return "Path not found";
    case dos::kPathFileAccessError: return "Access denied";
    case dos::kDiskFull: return "Insufficient disk space";
    case dos::kFileAlreadyOpen:
    case dos::kPermissionDenied: return "Sharing violation";
    default: return DosErrorMessage(number);
  }
}

bool ReadWhole(int fd, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// The last component of a DOS path.
std::string BaseName(const std::string& dosPath) {
  std::size_t cut = dosPath.find_last_of("\\/:");
  return cut == std::string::npos ? dosPath : dosPath.substr(cut + 1);
}

bool IsDirectory(const std::string& dosPath) {
  try {
    struct stat st;
    return stat(HostPath(dosPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  } catch (const DosError&) {
    return false;
  }
}

CopyResult CopyWords(const std::vector<std::string>& words) {
  std::vector<std::string> names;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string switchName = Uppercased(words[i]);
    if (switchName == "/A" || switchName == "/B" || switchName == "/V" || switchName == "/Y" ||
        switchName == "/-Y")
      continue;
    names.push_back(words[i]);
  }
  if (names.empty()) return Failed("Required parameter missing");
  if (names.size() > 2) return Failed("Too many parameters - " + names[2]);
  return CopyOneFile(names[0], names.size() == 2 ? names[1] : CurrentDosDirectory());
}

// Debian's run-mailcap answers to the name edit too (it opens a file by its type): a
// link to it, or a copy of it (a script that talks of mailcap), is no editor.
bool IsRunMailcap(const std::string& program) {
  char* real = realpath(program.c_str(), nullptr);
  const std::string resolved = real ? real : program;
  std::free(real);
  if (resolved.substr(resolved.find_last_of('/') + 1) == "run-mailcap") return true;
  const int fd = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string head(1 << 16, '\0');
  const ssize_t n = read(fd, head.data(), head.size());
  close(fd);
  head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return head.starts_with("#!") && head.find("mailcap") != std::string::npos;
}

// An edit on PATH that is an editor.
std::optional<std::string> FindEdit() {
  std::optional<std::string> edit = FindProgram("edit");
  if (edit && IsRunMailcap(*edit)) return std::nullopt;
  return edit;
}

// The editor the user has chosen for the terminal, its words: $VISUAL, then $EDITOR
// (each a command line of its own), then sensible-editor, then an edit that is an
// editor (unless `withEdit` is false: EDIT was looked for already), then vi.
std::optional<std::vector<std::string>> UsersEditor(bool withEdit) {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    std::vector<std::string> editor = CommandWords(value ? value : "");
    if (editor.empty()) continue;
    if (std::optional<std::string> program = FindProgram(editor[0])) {
      editor[0] = *program;
      return editor;
    }
  }
  std::optional<std::string> program = FindProgram("sensible-editor");
  if (!program && withEdit) program = FindEdit();
  if (!program) program = FindProgram("vi");
  if (!program) return std::nullopt;
  return std::vector<std::string>{*program};
}

// A program's words with the program found and the DOS paths among its arguments made
// host paths; none when the program is not there.
std::optional<std::vector<std::string>> ProgramLine(const std::vector<std::string>& words) {
  const std::string& name = words[0];
  std::optional<std::vector<std::string>> argv;
  if (LooksLikeDosPath(name)) {
    try {
      if (std::optional<std::string> program = FindProgram(HostPath(name))) argv = {{*program}};
    } catch (const DosError&) {
    }
  } else {
    std::string stem = name;
    const std::string extension = name.size() > 4 ? Uppercased(name.substr(name.size() - 4)) : "";
    if (extension == ".EXE" || extension == ".COM" || extension == ".BAT") stem = name.substr(0, name.size() - 4);
    const bool edit = Uppercased(stem) == "EDIT";
    std::optional<std::string> program = FindProgram(name);
    if (!program && stem != name) program = FindProgram(stem);
    if (program && edit && IsRunMailcap(*program)) program.reset();
    if (program) argv = {{*program}};
    // No DOS editor here: the editor the user has chosen for the terminal.
    else if (edit) argv = UsersEditor(false);
  }
  if (!argv) return std::nullopt;
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::string word = words[i];
    if (LooksLikeDosPath(word)) {
      try {
        word = HostPath(word);
      } catch (const DosError&) {
      }
    }
    argv->push_back(word);
  }
  return argv;
}

// The last line a program wrote to its error output (kept in `errors`), without blanks
// around it.
std::string LastErrorLine(int errors) {
  std::string text;
  if (lseek(errors, 0, SEEK_SET) != 0 || !ReadWhole(errors, text)) return "";
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  if (last == std::string::npos) return "";
  text.erase(last + 1);
  const std::size_t lineStart = text.find_last_of('\n');
  if (lineStart != std::string::npos) text.erase(0, lineStart + 1);
  return text.substr(text.find_first_not_of(" \t"));
}

constexpr const char* kBadCommand = "Bad command or file name";

// Hands the terminal to the program for as long as it runs; with `errors` >= 0 its
// error output goes there.
ProgramOutcome RunWithTerminal(std::optional<std::vector<std::string>> argv, int errors) {
  if (!argv) return {false, kBadCommand};
  PresentScreen();
  Terminal* terminal = CurrentTerminal();
  if (terminal) terminal->Suspend();
  const int status = RunProgram(*argv, ProgramInput{-1, false, errors});
  if (terminal) terminal->Resume();
  if (status < 0) return {false, kBadCommand};
  if (status == 0) return {true, ""};
  const std::string program = (*argv)[0].substr((*argv)[0].find_last_of('/') + 1);
  return {false, program + " ended with status " + std::to_string(status)};
}

}  // namespace

CopyResult CopyOneFile(const std::string& source, const std::string& target) {
  std::string hostSource;
  try {
    hostSource = HostPath(source);
  } catch (const DosError& e) {
    if (e.number() == dos::kDeviceUnavailable) return Failed(kInvalidDrive);
    if (e.number() == dos::kDiskNotReady)
      return Failed(std::string("Not ready reading drive ") + DriveLetterOf(source));
    return Failed("File not found - " + source);
  }
  const int fd = open(hostSource.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) return Failed("Access denied");
    return Failed("File not found - " + source);
  }
  struct stat sourceStat;
  std::string bytes;
  const bool isFile = fstat(fd, &sourceStat) == 0 && S_ISREG(sourceStat.st_mode);
  const bool read = isFile && ReadWhole(fd, bytes);
  close(fd);
  if (!isFile) return Failed("File not found - " + source);
  if (!read) return Failed(DosErrorMessage(dos::kDeviceIoError));

  std::string to = target;
  if (to.empty() || to.back() == '\\' || to.back() == '/' || (HasDrive(to) && to.size() == 2))
    to += BaseName(source);
  else if (IsDirectory(to))
    to += "\\" + BaseName(source);
  try {
    const std::string hostTarget = HostPath(to);
    struct stat targetStat;
    const bool existed = stat(hostTarget.c_str(), &targetStat) == 0;
    if (existed && targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino)
      return Failed("File cannot be copied onto itself");
    // A target not there yet is made by the rename that puts the copy in place whole: a
    // copy not finished leaves no file (and one that was there keeps what it held).
    const FileNumber file = OpenCopyTarget(to, 1);
    try {
      ReplaceAllRecords(file, bytes.data(), static_cast<long>(bytes.size()));
    } catch (...) {
      try {
        CloseFile(file);
      } catch (...) {
      }
      throw;
    }
    CloseFile(file);
  } catch (const DosError& e) {
    return Failed(WriteFailure(e.number(), to));
  }
  return {true, "        1 file(s) copied"};
}

bool RunShellCommand(const std::string& commandLine) {
  const std::vector<std::string> words = CommandWords(commandLine);
  if (words.empty()) return true;
  if (Uppercased(words[0]) == "COPY") {
    CopyResult result = CopyWords(words);
    ShellSays(result.message);
    return result.copied;
  }
  const ProgramOutcome outcome = RunWithTerminal(ProgramLine(words), -1);
  if (outcome.message == kBadCommand) ShellSays(kBadCommand);
  return outcome.ran;
}

ProgramOutcome RunEditor(const std::string& editorCommand, const std::string& fileName) {
  const std::vector<std::string> words = CommandWords(editorCommand);
  std::optional<std::vector<std::string>> argv = words.empty() ? UsersEditor(true) : ProgramLine(words);
  if (argv) {
    std::string host = fileName;
    try {
      host = HostPath(fileName);
    } catch (const DosError&) {
    }
    argv->push_back(host);
  }
  // What the editor says when it fails is shown once the screen is back.
  const int errors = memfd_create("rolvane editor errors", MFD_CLOEXEC);
  ProgramOutcome outcome = RunWithTerminal(std::move(argv), errors);
  if (errors >= 0) {
    if (!outcome.ran) {
      const std::string said = LastErrorLine(errors);
      if (!said.empty()) outcome.message = said;
    }
    close(errors);
  }
  outcome.message = Utf8ToCp437(outcome.message);
  return outcome;
}
