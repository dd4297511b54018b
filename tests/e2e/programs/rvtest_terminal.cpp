// For the terminal tests only: shows the DOS code of every key it reads, every glyph of
// the character set, and lets the test change the cursor and hand the terminal away.
//   q ends, t shows the cursor and toggles it between thin and tall, s runs a command
//   outside the screen (it waits for Enter).
// `rvtest_terminal colours` shows every colour pair instead: row 1 + bg, column 1 + fg
// holds the letter 'A' + fg in fg on bg (bg 0 to 15 on rows 1 to 16); q ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/terminal.h"

namespace {

void ColourChart() {
  SetColour(7, 0);
  ClearScreen();
  for (int bg = 0; bg < 16; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      SetColour(fg, bg);
      PutChar(1 + bg, 1 + fg, static_cast<std::uint8_t>('A' + fg));
    }
  }
  SetColour(7, 0);
  PrintAt(18, 1, "Colours: q ends");
  while (WaitKey() != keys::Char('q')) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  StartTerminal();
  if (argc > 1 && std::string(argv[1]) == "colours") {
    ColourChart();
    StopTerminal();
    return 0;
  }
  SetColour(7, 0);
  ClearScreen();
  PrintAt(1, 1, "Keys: q ends, t toggles the tall cursor, s runs a command");
  for (int b = 0; b < 256; ++b) PutChar(3 + b / 32, 1 + b % 32, static_cast<std::uint8_t>(b));
  bool tall = false;
  for (int count = 1;; ++count) {
    DosKey key = WaitKey();
    std::string line = "Key " + std::to_string(count) + ": " + KeyName(key) + " (" +
                       std::to_string(key.code) + "," + std::to_string(key.scan) + ")";
    line.resize(kScreenCols, ' ');
    PrintAt(12 + (count - 1) % 10, 1, line);  // the last ten keys stay in view
    if (key == keys::Char('q')) break;
    if (key == keys::Char('t')) {
      tall = !tall;
      SetCursorTall(tall);
      ShowCursor(true);
      Locate(22, 10);
    }
    if (key == keys::Char('s')) {
      PresentScreen();
      CurrentTerminal()->Suspend();
      int status = std::system("printf 'outside the program\\n'; read line");
      CurrentTerminal()->Resume();
      PrintAt(23, 1, "command status " + std::to_string(status));
    }
  }
  SetColour(7, 0);
  ClearScreen();
  PresentScreen();
  StopTerminal();
  return 0;
}
