// Copying files to a drive the user names, as the backup and the public merge files do:
// the question, the copy command, and the result line.
#pragma once

#include <string>

// "target drive? (A, B, etc.) " at `row`, column 15, and the key typed: the drive
// letter as typed, neither checked nor upper-cased ("." for a key that is no character,
// which names no drive).
char AskTargetDrive(int row);
// The copy command that puts `source` on `drive` as `target` in its root.
std::string CopyCommand(const std::string& source, char drive, const std::string& target);
// Runs a copy through the command interpreter with the cursor at `row`, column 15,
// where its own message appears in the current colours; true when it succeeded.
bool CopyAtRow(int row, const std::string& command);
// Runs the two copies of a pair (the data files to CONTACT.BAK and KEYWORD.BAK, say),
// each with its own message at its row: both targets are written beside the old ones and
// put in place together only when both copies succeeded, so a failure (a full drive)
// leaves the old pair as it was.
struct PairCopies {
  bool first = false, second = false;  // each copy's own success
  bool inPlace = false;                // both went in
};
PairCopies CopyPairAtRows(int firstRow, int secondRow, const std::string& firstCommand,
                          const std::string& secondCommand);
// The row of "Done!", or of "Backup failed!" in its place, from column 15.
constexpr int kCopiesResultRow = 22;
// "Done!", or when a copy failed "Backup failed!"; then a two-second pause. A failed
// copy whose message stood on the result row (`resultRowCopyFailed`) has it moved up
// to the row above first, so that what went wrong stays in sight.
void ReportCopies(bool succeeded, bool resultRowCopyFailed = false);
