#include "disk/drive_copies.h"

#include <algorithm>
#include <string>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "screen/prompts.h"

char AskTargetDrive(int row) {
  PrintAt(row, 15, "target drive? (A, B, etc.) ");
  NewLine();
  const DosKey key = WaitKey();
  return key.Extended() ? '.' : static_cast<char>(key.code);
}

namespace {

// A word of the command line as the command interpreter splits them: quoted when it
// holds blanks or quotes (a data directory with a blank in its name, a blank or a quote
// typed as the drive letter), so that it stays one word and the path it names. It goes
// in double quotes, each double quote of its own in single quotes: the quoted pieces
// join into one word.
std::string CommandWord(const std::string& text) {
  if (text.find_first_of(" \t\"'") == std::string::npos) return text;
  std::string word = "\"";
  for (char c : text) word += c == '"' ? std::string("\"'\"'\"") : std::string(1, c);
  return word + "\"";
}

}  // namespace

std::string CopyCommand(const std::string& source, char drive, const std::string& target) {
  return "copy " + CommandWord(source) + " " + CommandWord(drive + (":\\" + target));
}

bool CopyAtRow(int row, const std::string& command) {
  // The command's message takes the colours of the cells it is written over, and the
  // menu cleared them to the same colour for both: they are given the prompt's first.
  PrintAt(row, 15, std::string(60 - 15 + 1, ' '));
  Locate(row, 15);
  PresentScreen();
  return RunShellCommand(command);
}

PairCopies CopyPairAtRows(int firstRow, int secondRow, const std::string& firstCommand,
                          const std::string& secondCommand) {
  WritingTogether together;
  PairCopies copies;
  copies.first = CopyAtRow(firstRow, firstCommand);
  copies.second = CopyAtRow(secondRow, secondCommand);
  if (!copies.first || !copies.second) return copies;
  try {
    together.Commit();
    copies.inPlace = true;
  } catch (const DosError&) {
  }
  return copies;
}

void ReportCopies(bool succeeded, bool resultRowCopyFailed) {
  if (resultRowCopyFailed) {
    ScreenModel& s = Screen();
    auto& from = s.cells[kCopiesResultRow - 1];
    std::copy(from.begin() + 14, from.begin() + 60, s.cells[kCopiesResultRow - 2].begin() + 14);
    PrintAt(kCopiesResultRow, 15, std::string(60 - 15 + 1, ' '));
  }
  PrintAt(kCopiesResultRow, 15, succeeded ? "Done!" : "Backup failed!");
  TimedPause(2);
}
