#include "session/data_path.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "screen/prompts.h"

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

namespace {

// The F9 screen runs on as DOS's own screen did: a line past the last row moves every row
// up by one, so that refusal after refusal stays readable at the bottom.
void ScrollUp() {
  ScreenModel& s = Screen();
  std::move(s.cells.begin() + 1, s.cells.end(), s.cells.begin());
  s.cells.back().fill(
      Cell{' ', static_cast<std::uint8_t>(s.fg), static_cast<std::uint8_t>(s.bg)});
  s.row = kScreenRows;
  s.col = 1;
}

void WriteLine(std::string_view text) {
  Print(text);
  if (Screen().row == kScreenRows) ScrollUp();
  else NewLine();
}

// The typed line, with the cursor then at the start of the line below it.
std::string TypedLine() {
  const bool onLastRow = Screen().row == kScreenRows;
  std::string typed = InputLine();
  if (onLastRow) ScrollUp();
  return typed;
}

}  // namespace

std::string WithBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

std::string ContactFileName() { return DataPath + "CONTACT.DAT"; }
std::string KeywordFileName() { return DataPath + "KEYWORD.DAT"; }

std::string CurrentDirectoryPath() { return WithBackslash(CurrentDosDirectory()); }

std::string CompleteDataPath(const std::string& path) {
  return path.empty() ? CurrentDirectoryPath() : WithBackslash(path);
}

void ProbePath(const std::string& path) {
  const std::string probe = path + "deleteme.$$$";
  CreateRandom(probe, 1);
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
  // A path too long for the line (one cut to 30 characters in PERSONAL.DAT, say) gets a
  // line of its own, so that all of it and all of the message show.
  const std::string notGood = " is not a good path name. Press any key to continue.";
  if (DataPath.size() + notGood.size() <= kScreenCols) {
    PrintLine(DataPath + notGood);
  } else {
    PrintLine(DataPath);
    PrintLine(notGood.substr(1));
  }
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
      CheckDataPath();
      return;
    }
    std::string newPath;
    for (;;) {
      Print("type in new path -> ");
      newPath = CompleteDataPath(UpperAscii(TypedLine()));
      try {
        ProbePath(newPath);
        break;
      } catch (const DosError& e) {
        WriteLine("");
        WriteLine("DOS error: " + DosErrorMessage(e.number()));
        WriteLine(newPath + " is not a good path name. Try again.");
        WriteLine("");
      }
    }
    DataPath = newPath;
  }
}
