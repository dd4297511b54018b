// Host programs: found on PATH without regard to case and run without a shell, so no
// text handed to them is ever read as shell syntax.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The words of a command line, split at blanks; a part in double or single quotes keeps
// its blanks and loses the quotes ("my file.txt" is one word).
std::vector<std::string> CommandWords(const std::string& commandLine);

// The executable file a program name means. A name holding a "/" is taken as it stands;
// any other is looked for in each directory of PATH in turn, the exact name first, then
// a name that differs only in letter case (the first in byte order). None when missing.
std::optional<std::string> FindProgram(const std::string& name);

struct ProgramInput {
  int fd = -1;         // the program's standard input; -1 keeps ours
  bool quiet = false;  // its output and error output go to /dev/null
  int errorFd = -1;    // its error output (unless quiet); -1 keeps ours
};

// Runs argv[0] (a path to an executable) with the other words as its arguments and waits
// for it to end. Returns its exit status (128 + the signal that ended it), or -1 when it
// could not be started.
int RunProgram(const std::vector<std::string>& argv, ProgramInput input = {});
