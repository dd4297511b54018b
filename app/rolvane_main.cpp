// rolvane: the command line, then the screen. The main loop is not here yet; this
// stand-in shows the frame of the main screen and ends on Esc.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/terminal_session.h"
#include "records/globals.h"
#include "screen/box.h"

namespace {

constexpr std::string_view kTitle = " Rolvane (tm) 2.1(E) ";

void PrintUsage() {
  std::fputs(
      "Usage: rolvane [EDITOR COMMAND]\n"
      "       rolvane --help | --version\n"
      "\n"
      "Rolvane 2.1(E), a keyboard-driven contact manager on an 80x25 colour text screen.\n"
      "It runs in the current directory, where PERSONAL.DAT is kept. Any text on the\n"
      "command line is the command that starts the external editor (default EDIT).\n"
      "\n"
      "Environment:\n"
      "  ROLVANE_HOME     the data directory ./run starts rolvane in (default ~/rolvane)\n"
      "  ROLVANE_DRIVE_X  the host directory behind DOS drive X: (for example\n"
      "                   ROLVANE_DRIVE_A=~/floppy); C: is / unless ROLVANE_DRIVE_C moves it\n"
      "  ROLVANE_LPT1, ROLVANE_LPT2, ROLVANE_LPT3\n"
      "                   a file to append printer output to, or |command to pipe it into\n"
      "  ESCDELAY         milliseconds to tell Esc from a function key (default 25)\n",
      stdout);
}

void DrawStandInScreen() {
  SetColour(ColourScheme.mainScreenFg, ColourScheme.mainScreenBg);
  ClearScreen();
  SetColour(ColourScheme.mainBarFg, ColourScheme.mainBarBg);
  const std::string band(kScreenCols, ' ');
  for (int row : {1, 24, 25}) PrintAt(row, 1, band);
  PrintAt(25, 40 - static_cast<int>(kTitle.size()) / 2, kTitle);
  DrawBox(2, 1, 23, 60, 0, 2, ColourScheme.mainScreenFg, ColourScheme.mainScreenBg, 0);
  constexpr std::string_view notice = "Main screen not built yet - press Esc to end";
  PrintAt(12, 1 + (60 - static_cast<int>(notice.size())) / 2, notice);
}

int RunStandIn() {
  StartTerminal();
  ShowCursor(false);
  DrawStandInScreen();
  while (WaitKey() != keys::Esc) {
  }
  SetColour(7, 0);
  ClearScreen();
  PresentScreen();
  StopTerminal();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    PrintUsage();
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::puts("rolvane 2.1(E)");
    return 0;
  }
  try {
    return RunStandIn();
  } catch (const std::exception& e) {
    RestoreTerminal();
    std::fprintf(stderr, "rolvane: %s\n", e.what());
    return 1;
  }
}
