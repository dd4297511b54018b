/*
 * Turns a DosError thrown by the save into a notice and a false result; an exception of another
 * type goes on to the caller.
 */
#include "session/save_failure.h"

#include "platform/files.h"
#include "platform/terminal.h"
#include "records/globals.h"
#include "screen/box.h"

bool SavedOrShown(const std::function<void()>& save) {
  try {
    save();
    return true;
  } catch (const DosError& e) {
    // Dropped before the wait, so none is held while the notice stands.
    AbandonAllFiles();
    DrawBox(11, 15, 14, 65, 0, 2, ColourScheme.warningFg, ColourScheme.warningBg, 1);
    PrintAt(12, 17, "Not saved - DOS error: " + DosErrorMessage(e.number()));
    PrintAt(13, 17, "Press any key to go back to the form...");
    Beep();
    WaitKey();
    return false;
  }
}
