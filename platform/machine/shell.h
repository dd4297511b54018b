// The command interpreter: DOS's built-in COPY, and every other command run as a host
// program with the screen handed over to it.
#pragma once

#include <string>

struct CopyResult {
  bool copied = false;
  std::string message;  // DOS's one-line result, such as "        1 file(s) copied"
};

// COPY of one file: a byte copy of `source` onto `target` (DOS paths), which is replaced
// in one step; a target that is a directory (or ends in "\", or is only a drive) gets
// the source's name. Nothing is shown.
CopyResult CopyOneFile(const std::string& source, const std::string& target);

// Runs one DOS command line and waits for it to end.
// - "copy SOURCE TARGET" is built in and prints its one-line result at the cursor.
// - Any other first word is a program looked up on PATH without regard to case (EDIT
//   finds edit; a trailing .EXE, .COM or .BAT may be left off); the other words are its
//   arguments, those that are DOS paths (with a drive or a "\") translated to host paths.
//   EDIT is an edit on PATH that is an editor (run-mailcap, which Debian also installs
//   as edit, is not), else the user's editor (below).
//   The terminal is handed to the program and the screen repainted when it ends.
// - A program that cannot be started prints "Bad command or file name" at the cursor.
// True when the command did its work: the file was copied, or the program ended with
// status 0.
bool RunShellCommand(const std::string& commandLine);

struct ProgramOutcome {
  bool ran = false;     // started and ended with status 0
  std::string message;  // otherwise why not, as a line for the screen
};

// Runs the editor command line with the file as its last argument: one argument,
// whatever blanks or quotes the name holds, translated to the host path. An empty
// command is the user's editor: $VISUAL, then $EDITOR, then sensible-editor, then an
// edit that is an editor, then vi. When the editor cannot start or ends with an error,
// the message is the last line of its error output, or says what happened.
ProgramOutcome RunEditor(const std::string& editorCommand, const std::string& fileName);
