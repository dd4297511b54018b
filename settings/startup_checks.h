// What runs before the main screen, and again when the viewer is hidden: PERSONAL.DAT
// read (or made), the passcode asked for, the settings loaded, the reminders shown.
#pragma once

#include <string>

#include "records/personal_settings.h"

// Thrown when the program is to end here (three wrong passcodes): the files are closed
// and the screen cleared already; the outermost level gives the terminal back and exits
// with `status`.
struct ProgramEnd {
  int status;
};

// PERSONAL.DAT opened or created, today written as the last start, the passcode asked
// for when one is set, DataPath, ScratchPath and ColourScheme loaded, the backup notice
// on a new month and the reminders by their option. Throws ProgramEnd after three wrong
// passcodes.
void StartupCheck();
// The reminder screen: all ten reminders of `settings`, today's date, and the editor that
// will be tried when none was given; waits for a key.
void ShowReminders(const PersonalSettings& settings);

// A typed passcode as a number: the number the text starts with (0 for none), to the
// nearest integer, a half going to the even neighbour.
int PasscodeValue(const std::string& typed);
