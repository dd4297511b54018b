// rvconvert: converts the previous release's data, merge and backup files into the
// current format.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "convert/convert_files.h"
#include "platform/terminal.h"

namespace {

// What the program left on its screen, kept in the terminal once the screen is given
// back, as a plain program's lines stay: trailing blanks and empty rows left out.
void PrintFinalScreen() {
  std::string text;
  int blankRows = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string line = ScreenRowText(row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) {
      ++blankRows;
      continue;
    }
    if (!text.empty()) text.append(static_cast<std::size_t>(blankRows), '\n');
    blankRows = 0;
    text += line + "\n";
  }
  std::fputs(text.c_str(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::puts("rvconvert 2.1(E)");
    return 0;
  }
  if (argc >= 2) {
    const bool help = argc == 2 && std::string_view(argv[1]) == "--help";
    std::fputs("Usage: rvconvert\n"
               "Converts the contact and keyword files of Rolvane version 2 in the current\n"
               "directory: contacts.dat and keywords.dat become CONTACT.DAT and KEYWORD.DAT,\n"
               "and the same for the merge files (.MER) and the backups (.BAK). The old files\n"
               "are left as they are. The program asks which set to convert.\n",
               help ? stdout : stderr);
    return help ? 0 : 2;
  }
  try {
    StartTerminal();
    const int status = RunConverter();
    StopTerminal();
    PrintFinalScreen();
    return status;
  } catch (const std::exception& e) {
    RestoreTerminal();
    std::fprintf(stderr, "rvconvert: %s\n", e.what());
    return 1;
  }
}
