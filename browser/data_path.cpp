/*
 * Lets the user change DataPath and checks that files can be opened and deleted there.
 * ChangeDataPath probes each typed path before storing it, and CheckDataPath falls back to the
 * current directory when the probe throws. File names are appended straight to DataPath, so it has
 * to end in a backslash.
 */
#include "browser/data_path.h"

#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/keyboard.h"
#include "platform/paths.h"
#include "platform/random_file.h"
#include "records/globals.h"
#include "screen/prompts.h"

namespace {

// Only a to z: the typed path keeps every other byte as typed.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

// An empty path would become a lone backslash, the root directory, so callers deal with empty
// first.
std::string WithBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

std::string CurrentDirectoryPath() { return WithBackslash(CurrentDosDirectory()); }

std::string CompleteDataPath(const std::string& path) {
  return path.empty() ? CurrentDirectoryPath() : WithBackslash(path);
}

// Closes every open file, not just the probe, so call it with none in use. A DosError from any
// step goes to the caller.
void ProbePath(const std::string& path) {
  const std::string probe = path + "deleteme.$$$";
  OpenRandom(probe, 1);
  CloseAllFiles();
  DeleteFile(probe);
}

void CheckDataPath() {
  std::string message;
  try {
    ProbePath(DataPath);
    return;
  } catch (const DosError& e) {
    message = DosErrorMessage(e.number());
  }
  ClearScreen();
  Beep();
  PrintLine("DOS error: " + message);
  PrintLine("");
  PrintLine(DataPath + " is not a good path name. Press any key to continue.");
  PrintLine("");
  PrintLine("Once in the program, press F10 to enter the SETUP utility");
  PrintLine("and specify a valid data path. ");
  PrintLine("");
  PrintLine("Defaulting to the current directory...");
  WaitKey();
  DataPath = CurrentDirectoryPath();
}

void ChangeDataPath() {
  for (;;) {
    ClearScreen();
    if (!DataPath.empty()) DataPath = WithBackslash(DataPath);
    PrintLine("using data files -> " + DataPath + "*.DAT");
    PrintLine("change this? (y/N)");
    if (!AskYesNo()) {
      // Answering no still probes the path, even one left unchanged.
      CheckDataPath();
      return;
    }
    std::string newPath;
    for (;;) {
      Print("type in new path -> ");
      newPath = CompleteDataPath(UpperAscii(InputLine()));
      try {
        ProbePath(newPath);
        break;
      } catch (const DosError& e) {
        PrintLine("");
        PrintLine("DOS error: " + DosErrorMessage(e.number()));
        PrintLine(newPath + " is not a good path name. Try again.");
        PrintLine("");
      }
    }
    // Reached only after a successful probe; the outer loop then shows the new path and asks
    // again.
    DataPath = newPath;
  }
}
