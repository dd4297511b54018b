/*
 * Runs the disk menu as a loop that redraws the whole screen, takes one key and calls the matching
 * job until 4 is pressed. The jobs started here print over the menu, and the next redraw wipes
 * what they left. The backup copies its two files as a pair, while the public merge files start
 * from either the contact file or an extract made by keyword.
 */
#include "disk/disk_utilities.h"

#include <string>

#include "disk/drive_copies.h"
#include "disk/merge.h"
#include "disk/merge_records.h"
#include "disk/public_merge.h"
#include "keywords/keyword_panel.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "screen/box.h"
#include "screen/prompts.h"
#include "session/error_trap.h"

namespace {

void DrawMenu() {
  const int fg = ColourScheme.mainScreenFg, bg = ColourScheme.mainScreenBg;
  ClearScreen();
  DrawBox(1, 1, 25, 80, 0, 0, fg, fg, 0);
  DrawBox(2, 61, 23, 80, 0, 1, fg, bg, 0);
  Trapped([] {
    std::string panel = "firstscreen";
    int mode = 250;
    KeywordBrowser(panel, mode);
  });
  DrawBox(1, 1, 25, 60, 0, 0, fg, fg, 0);
  DrawBox(8, 2, 15, 58, 0, 2, fg, bg, 1);
  PrintAt(8, 13, " Rolvane v.2.1 DISK UTILITY MENU ");
  PrintAt(10, 5, "1) BACKUP * ALL * FILES TO FLOPPY DRIVE");
  PrintAt(11, 5, "2) CREATE PUBLIC MERGE FILES (No Personal Entries)");
  PrintAt(12, 5, "3) MERGE CURRENT FILES WITH FLOPPY DISK FILES");
  PrintAt(13, 5, "4) QUIT UTILITIES");
  PrintAt(16, 19, " PRESS 1, 2, 3, or 4 ");
}

// Key "2": public merge files of every public contact, or of those with one keyword.
// `keyword` is the menu's, kept from one pick to the next.
void PublicMergeDialogue(std::string& keyword) {
  PrintAt(17, 15, "select by keyword? (y/n)");
  NewLine();
  if (WaitForLetter("YN") == 'N') {
    WritePublicMergeFiles("contact.dat");
    return;
  }
  int mode = 500;
  KeywordBrowser(keyword, mode);
  // A personal keyword is turned away before anything is extracted or written, and the user is
  // back at the menu.
  if (IsPersonalKeyword(keyword)) {
    DrawBox(21, 61, 24, 80, 0, 1, 14, 5, 0);
    Beep();
    PrintAt(22, 63, "Please select");
    PrintAt(23, 63, "a PUBLIC keyword");
    // Without the pause the menu's redraw would clear the message before it could be read.
    TimedPause(2);
    return;
  }
  ExtractKeywordRecords(keyword);
  WritePublicMergeFiles("tempmerg.$$$");
}

}  // namespace

void BackupToFloppy() {
  const char drive = AskTargetDrive(18);
  PrintAt(19, 15, "working...");
  // The copy messages take rows 20 and 21, clear of the result on row 22, so ReportCopies has no
  // message to move. `inPlace` needs both copies and the final commit to succeed; one failed copy
  // reports the whole backup as failed.
  const bool copied = CopyPairAtRows(20, 21, CopyCommand(DataPath + "CONTACT.DAT", drive, "CONTACT.BAK"),
                                     CopyCommand(DataPath + "KEYWORD.DAT", drive, "KEYWORD.BAK"))
                            .inPlace;
  ReportCopies(copied);
}

void RunDiskUtilities() {
  // Declared outside the loop so that the browser starts from the last keyword picked.
  std::string keyword;
  for (;;) {
    DrawMenu();
    const DosKey key = WaitKey();
    if (key.Extended()) continue;
    switch (key.code) {
      case '1':
        // Set before the call, since the copy's own message appears in the current colours.
        SetColour(1, 15);
        BackupToFloppy();
        break;
      case '2':
        SetColour(1, 15);
        PublicMergeDialogue(keyword);
        break;
      case '3': MergeFromFloppy(); break;
      case '4': return;
      default: break;
    }
  }
}
