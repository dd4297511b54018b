// rolvane from its command line to its end.
#pragma once

#include <string>

// Everything after the program name, the words joined by spaces as a DOS command tail.
std::string CommandTail(int argc, char** argv);
// EditorCommand from the command tail: leading spaces removed, a to z in upper case,
// "EDIT" when nothing is left; EditorCommandAsTyped keeps the text as typed.
void SetEditorCommand(const std::string& commandTail);

// Start-up once the terminal is there: the screen cleared, the start-up checks, the data
// directory completed and probed.
void StartUp();
// The end of a run: light grey on black, the screen cleared.
void EndScreen();

// The program: --help and --version, or a run with the program-wide error trap around
// it. Any other first word starting with "--" is refused with the usage (status 2),
// except "--" itself, after which the rest is the editor command. Returns the exit status.
int RunRolvane(int argc, char** argv);
