#include "platform/machine/printer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/files/dos_error.h"
#include "platform/files/host_files.h"
#include "platform/files/replace_together.h"
#include "platform/files/paths.h"
#include "platform/machine/programs.h"
#include "platform/terminal/cp437.h"

namespace {

struct Channel {
  bool open = false;
  bool port = false;                 // failures are device faults
  bool hostText = false;             // lines go out in UTF-8 with LF, not as PC bytes
  std::string name;                  // what it writes to, for error details
  std::FILE* out = nullptr;          // the file, or the job waiting for its command
  std::vector<std::string> command;  // a port piped into a program
};

std::string destination;
bool scratchDestination = false;  // opened without following links
PrintedText printedText = PrintedText::kHostCharset;
Channel channel;

bool NamesUtf8(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
}

// The character set of the host's text: the locale's (LC_ALL, else LC_CTYPE, else LANG).
bool HostTextIsUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return NamesUtf8(value);
  }
  return false;
}

// Whether what the channel has opened gets the host's text: ROLVANE_PRINT_CHARSET
// (cp437 or utf-8) decides when set; otherwise a device (a printer) gets the PC's bytes
// as it expects them, and a file or a command the host's text. A report kept for the
// screen, and a page made whole (HTML), go out as written.
bool WantsHostText(int fd) {
  if (scratchDestination || printedText == PrintedText::kAsWritten) return false;
  if (const char* forced = std::getenv("ROLVANE_PRINT_CHARSET"); forced && *forced) return NamesUtf8(forced);
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) return false;
  return HostTextIsUtf8();
}

// A line of PC bytes as host text; a form feed stays the byte 12.
std::string AsHostText(const std::string& line) {
  std::string out;
  out.reserve(line.size() + line.size() / 2);
  for (char c : line) {
    if (c == '\f') out += c;
    else AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  }
  return out;
}

std::optional<int> PortNumber(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (!name.empty() && name.back() == ':') name.pop_back();
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (name.empty() || name == "PRN" || name == "LPT1") return 1;
  if (name == "LPT2") return 2;
  if (name == "LPT3") return 3;
  return std::nullopt;
}

// What stands behind a port: a file, "|command", or nothing (the empty text).
std::string PortSetting(int number) {
  const std::string variable = "ROLVANE_LPT" + std::to_string(number);
  if (const char* value = std::getenv(variable.c_str())) return value;
  if (number == 1 && FindProgram("lp")) return "|lp";
  return "";
}

[[noreturn]] void DeviceFault(const std::string& why) { throw DosError(dos::kDeviceFault, why); }

std::string HomeExpanded(const std::string& path) {
  const char* home = std::getenv("HOME");
  if (home && *home && path.size() >= 1 && path[0] == '~' && (path.size() == 1 || path[1] == '/'))
    return home + path.substr(1);
  return path;
}

// A file this copy holds open for random access (the contact file being printed, say)
// would get the report in among its records, or lose it to the file's write-back: such a
// destination fails with errno EBUSY.
// A scratch file sits in a directory others may write to: its open follows no link and
// takes only a plain file with no other name, so a link, FIFO or second name planted
// there after the caller cleared the name fails the open (EACCES) instead of receiving
// the text.
std::FILE* OpenForAppending(const std::string& hostPath, bool scratch) {
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | (scratch ? O_NOFOLLOW | O_NONBLOCK : 0);
  const int fd = open(hostPath.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  const bool planted = scratch && (!known || !S_ISREG(st.st_mode) || st.st_nlink != 1);
  if (planted || (known && IsOpenHere(st.st_dev, st.st_ino))) {
    close(fd);
    errno = scratch ? EACCES : EBUSY;
    return nullptr;
  }
  if (scratch) {
    fcntl(fd, F_SETFL, O_APPEND);  // blocking writes from here on
    // Held locked while it exists, so another copy's tidying knows it is in use.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) HoldScratchFile(dup(fd));
  }
  std::FILE* file = fdopen(fd, "ab");
  if (!file) close(fd);
  return file;
}

void OpenPort(int number) {
  const std::string port = "LPT" + std::to_string(number);
  const std::string setting = PortSetting(number);
  channel.port = true;
  if (setting.empty()) DeviceFault(port + ": nothing behind it (set ROLVANE_" + port + ")");
  if (setting[0] == '|') {
    std::vector<std::string> words = CommandWords(setting.substr(1));
    std::optional<std::string> program = words.empty() ? std::nullopt : FindProgram(words[0]);
    if (!program) DeviceFault(port + ": cannot start \"" + setting.substr(1) + "\"");
    words[0] = *program;
    const int fd = memfd_create("rolvane print job", MFD_CLOEXEC);
    channel.out = fd < 0 ? nullptr : fdopen(fd, "w+b");
    if (!channel.out) {
      if (fd >= 0) close(fd);
      DeviceFault(port + ": no room for the print job");
    }
    channel.command = std::move(words);
    channel.name = port + " (" + setting.substr(1) + ")";
    channel.hostText = WantsHostText(-1);
    return;
  }
  channel.name = port + " (" + HomeExpanded(setting) + ")";
  channel.out = OpenForAppending(HomeExpanded(setting), false);
  if (!channel.out) DeviceFault(channel.name + ": cannot be written");
  channel.hostText = WantsHostText(fileno(channel.out));
}

void OpenChannel() {
  channel = Channel{};
  if (std::optional<int> port = PortNumber(destination)) {
    OpenPort(*port);
  } else {
    const std::string host = HostPath(destination);
    channel.name = host;
    channel.out = OpenForAppending(host, scratchDestination);
    if (!channel.out) ThrowErrno(errno, host, errno == ENOENT);
    channel.hostText = WantsHostText(fileno(channel.out));
  }
  channel.open = true;
}

[[noreturn]] void Fail(int err) {
  const bool port = channel.port;
  const std::string name = channel.name;
  AbandonPrinterChannel();
  if (port) DeviceFault(name + ": output failed");
  ThrowErrno(err, name);
}

}  // namespace

void SetPrinterDestination(const std::string& newDestination, PrintedText text) {
  ClosePrinterChannel();
  destination = newDestination;
  scratchDestination = false;
  printedText = text;
}

void SetScratchPrinterDestination(const std::string& scratchFile) {
  SetPrinterDestination(scratchFile);
  scratchDestination = true;
}

const std::string& PrinterDestination() { return destination; }

bool IsPrinterPort(const std::string& name) { return PortNumber(name).has_value(); }

void WritePrinterLine(const std::string& line) {
  if (!channel.open) {
    try {
      OpenChannel();
    } catch (...) {
      AbandonPrinterChannel();
      throw;
    }
  }
  const std::string text = channel.hostText ? AsHostText(line) + "\n" : line + "\r\n";
  if (std::fwrite(text.data(), 1, text.size(), channel.out) != text.size()) Fail(errno);
}

void ClosePrinterChannel() {
  if (!channel.open) return;
  if (std::fflush(channel.out) != 0) Fail(errno);
  if (!channel.command.empty()) {
    const int job = fileno(channel.out);
    const std::string name = channel.name;
    const std::vector<std::string> command = channel.command;
    const bool rewound = lseek(job, 0, SEEK_SET) == 0;
    const int status = rewound ? RunProgram(command, ProgramInput{job, true}) : -1;
    AbandonPrinterChannel();
    if (status != 0)
      DeviceFault(name + (status < 0 ? ": could not start" : ": ended with status " + std::to_string(status)));
    return;
  }
  std::FILE* out = channel.out;
  channel.out = nullptr;
  if (std::fclose(out) != 0) Fail(errno);
  channel = Channel{};
}

void AbandonPrinterChannel() {
  if (channel.out) std::fclose(channel.out);
  channel = Channel{};
}
