/*
 * Takes the program from its arguments to its exit status. RunRolvane answers or refuses options
 * before the terminal is started, so their text goes to plain standard output or error. Otherwise
 * it stores the editor command, starts the terminal, and runs the checks, the main loop and the
 * final clear in that order. The catch clauses at the end turn errors and early ends into a
 * status.
 */
#include "program/startup.h"

#include <cstdio>
#include <exception>
#include <string_view>

#include "platform/files.h"
#include "platform/terminal.h"
#include "program/main_loop.h"
#include "records/globals.h"
#include "session/data_path.h"
#include "session/error_trap.h"
#include "settings/startup_checks.h"

namespace {

void PrintUsage(std::FILE* to) {
  std::fputs(
      "Usage: rolvane [[--] EDITOR COMMAND]   (after --, an editor command may start with -)\n"
      "       rolvane --help | --version\n"
      "       rolvane --export-vcard FILE|DIR [--vcard-version 3.0]   (DIR: a vdir)\n"
      "       rolvane --import-vcard FILE|DIR... [--verbose]\n"
      "       rolvane --export-csv FILE | --import-csv FILE... [--verbose]\n"
      "       rolvane --query TEXT              (e-mail addresses for a mail client)\n"
      "       (FILE - is standard output for an export, standard input for an import)\n"
      "\n"
      "Rolvane 2.1(E), a keyboard-driven contact manager on an 80x25 colour text screen.\n"
      "It runs in the current directory, where PERSONAL.DAT is kept. Any text on the\n"
      "command line is the command that starts the external editor (default EDIT).\n"
      "The verbs work without the screen on the same data files: contacts brought in\n"
      "replace a contact of the same name only when newer, and the others are put in\n"
      "their place in the file's order.\n"
      "\n"
      "Environment:\n"
      "  ROLVANE_HOME     the data directory ./run starts rolvane in (default ~/rolvane)\n"
      "  ROLVANE_DRIVE_X  the host directory behind DOS drive X: (for example\n"
      "                   ROLVANE_DRIVE_A=~/floppy); C: is / unless ROLVANE_DRIVE_C moves it\n"
      "  ROLVANE_LPT1, ROLVANE_LPT2, ROLVANE_LPT3\n"
      "                   a file to append printer output to, or |command to pipe it into\n"
      "  ROLVANE_PRINT_CHARSET\n"
      "                   cp437 or utf-8 for every report (unset: the locale's, except\n"
      "                   on a printer device, which gets the PC's characters)\n"
      "  VISUAL, EDITOR   the editor when none is given (then sensible-editor, edit, vi)\n"
      "  ESCDELAY         milliseconds to tell Esc from a function key or an Alt\n"
      "                   combination (default 25)\n",
      to);
}

}  // namespace

// Quoting is lost: the arguments vi and "a b" give the same tail as vi, a and b. Element 0 is
// skipped, which RunRolvane uses to drop "--".
std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

void SetEditorCommand(const std::string& commandTail) {
  const std::size_t start = commandTail.find_first_not_of(' ');
  // "  vi -n" is kept here as "vi -n" and becomes "VI -N" below. Blank input leaves this text
  // empty while EditorCommand turns into EDIT.
  EditorCommandAsTyped = start == std::string::npos ? "" : commandTail.substr(start);
  // Shown on the screen, so in the screen's characters; only a to z change case.
  EditorCommand = Utf8ToCp437(EditorCommandAsTyped);
  for (char& c : EditorCommand) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (EditorCommand.empty()) EditorCommand = "EDIT";
}

void StartUp() {
  SetColour(7, 0);
  ClearScreen();
  ShowCursor(false);
  Trapped([] { StartupCheck(); });
  // Only the start-up checks run under Trapped; an error thrown while the path is completed or
  // probed goes to the catch clauses in RunRolvane.
  DataPath = CompleteDataPath(DataPath);
  CheckDataPath();
}

void EndScreen() {
  SetColour(7, 0);
  ClearScreen();
  // Has to come before StopTerminal, which detaches the terminal from the model and leaves the
  // cleared screen nothing to show it.
  PresentScreen();
}

int RunRolvane(int argc, char** argv) {
  // "--" ends the options: what follows is the editor command, whatever it starts with.
  char** tail = argv;
  if (argc >= 2 && std::string_view(argv[1]) == "--") {
    // Puts "--" where the program name stood, so CommandTail skips it: "rolvane -- -x y" goes from
    // argc 4 to 3 and gives the tail "-x y".
    ++tail;
    --argc;
  } else if (argc >= 2 && std::string_view(argv[1]).starts_with("--")) {
    const std::string_view option = argv[1];
    // The count must be exactly 2, so --help with a further word is refused below with status 2.
    if (argc == 2 && option == "--help") {
      PrintUsage(stdout);
      return 0;
    }
    if (argc == 2 && option == "--version") {
      std::puts("rolvane 2.1(E)");
      return 0;
    }
    // A mistyped verb is no editor command: said at once, as other programs do.
    if (option == "--help" || option == "--version")
      std::fprintf(stderr, "rolvane: %s takes nothing after it\n", argv[1]);
    else
      std::fprintf(stderr, "rolvane: unknown option %s\n", argv[1]);
    PrintUsage(stderr);
    return 2;
  }
  SetEditorCommand(CommandTail(argc, tail));
  try {
    StartTerminal();
    StartUp();
    MainLoop();
    EndScreen();
    StopTerminal();
    return 0;
  } catch (const ProgramEnd& end) {
    // An early end brings its own status and skips EndScreen; the terminal still has to be given
    // back here.
    StopTerminal();
    return end.status;
  } catch (const DosError& e) {
    return FatalError(e);
  } catch (const std::exception& e) {
    return FatalError(e);
  }
}
