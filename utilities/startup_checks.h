// What runs once before the main screen: the settings of PERSONAL.DAT, the passcode and
// the reminders.
#pragma once

// Loads the settings into DataPath, ScratchPath and ColourScheme.
void StartupCheck();
