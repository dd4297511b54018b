/*
 * Shows the one-page help and opens the manual or the about text from it. ShowHelp draws the page,
 * waits for a key and, on M or A, passes the name found by HelpFileName to the viewer, which comes
 * back here when it is left or fails. The page is drawn again on each pass of the loop, since the
 * viewer has used the screen.
 */
#include "viewer/help_screen.h"

#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "screen/bars.h"
#include "screen/box.h"
#include "viewer/text_viewer.h"

// Where the manual and the about text are installed: relative to the program's own
// directory (so any install prefix, or a moved installation, finds them), and the
// directory the build was configured for.
#ifndef ROLVANE_DOC_FROM_PROGRAM
#define ROLVANE_DOC_FROM_PROGRAM "../share/doc/rolvane"
#endif
#ifndef ROLVANE_DOC_DIR
#define ROLVANE_DOC_DIR "/usr/local/share/doc/rolvane"
#endif

namespace {

void DrawHelpPage() {
  DrawBars(9, ColourScheme.mainBarFg, ColourScheme.mainBarBg);
  // The shaded background has to come first, as the framed box is drawn over it.
  DrawBox(2, 1, 23, 80, 176, 0, ColourScheme.altBarFg, ColourScheme.altBarBg, 0);
  DrawBox(3, 4, 22, 77, 0, 2, ColourScheme.mainScreenFg, ColourScheme.mainScreenBg, 0);
  PrintAt(3, 6, " Navigation ");
  // Set after the title, which keeps the box's own colour, and before the text.
  SetForeground(ColourScheme.publicRecords);
  const std::string arrows = "\x1b\x12\x1a";
  PrintAt(4, 6, "Select items on screen by pointing with this cursor \x10. Use the Up and");
  PrintAt(5, 6, "Down arrow keys to move cursor up and down. Use the Page Up and Page");
  PrintAt(6, 6, "Down keys to switch to the next or previous screenful of data. Press");
  PrintAt(7, 6, "the ENTER key to select the item or execute the function that the");
  PrintAt(8, 6, "cursor is pointing to.");
  PrintAt(10, 6, "Always see the top line of the screen for available functions. Note");
  PrintAt(11, 6, "the arrow key indicator  \xb3" + arrows + "\xb3. This indicates which of the keys work");
  PrintAt(12, 6, "at a particular screen. For instance, press the right arrow (\x1a) to");
  PrintAt(13, 6, "activate the keyword system from the main screen. Once you are in the");
  // The zero byte is added as a char because it would end a literal. It takes the place of the
  // right arrow, so the indicator keeps its width.
  PrintAt(14, 6, std::string("keyword system, the right arrow is no longer shown as an option \xb3\x1b\x12") +
                     '\0' + "\xb3");
  PrintAt(15, 6, "because it does not do anything there.");
  PrintAt(17, 6, "Not noted on screen: Pressing <F5> at the main screen re-sorts the ");
  PrintAt(18, 6, "data file. ");
  PrintAt(19, 6, "");
  PrintAt(21, 6, "         PLEASE READ THE MANUAL FOR ADDITIONAL INFORMATION!");
}

}  // namespace

std::string HelpFileName(const std::string& name) {
  try {
    // A file found under the plain name wins over the installed ones; a DosError counts as not
    // found.
    if (FileExists(name)) return name;
  } catch (const DosError&) {
  }
  const std::string program = ProgramDirectory();
  // With no program directory the first entry is empty and skipped; joined anyway, it would start
  // at the root.
  for (const std::string& dir : {program.empty() ? "" : program + "/" + ROLVANE_DOC_FROM_PROGRAM,
                                 std::string(ROLVANE_DOC_DIR)}) {
    if (dir.empty()) continue;
    try {
      const std::string installed = DosPathOf(dir + "/" + name);
      if (FileExists(installed)) return installed;
    } catch (const DosError&) {
    }
  }
  // Nothing found: the viewer gets the plain name and reports it in its message.
  return name;
}

void ShowHelp() {
  for (;;) {
    DrawHelpPage();
    const DosKey key = WaitKey();
    // Esc leaves the page on the screen; a key with no case just draws it again.
    if (key == keys::Esc) return;
    if (key == keys::Char('m') || key == keys::Char('M')) ViewTextFile(HelpFileName("rolvane.man"), 22);
    if (key == keys::Char('a') || key == keys::Char('A')) ViewTextFile(HelpFileName("about_rv.txt"), 22);
  }
}
