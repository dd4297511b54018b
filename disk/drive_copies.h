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
// "Done!" at row 22, column 15, or when a copy failed "Backup failed!" at `failedRow`
// (below the copy's own message); then a two-second pause.
void ReportCopies(bool succeeded, int failedRow);
