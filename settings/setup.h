// The setup screen (F10 on the main screen): the passcode, the colours, the data and
// scratch paths, the reminder option and the ten reminders, each change saved at once.
#pragma once

// Runs until Esc; the caller redraws.
void RunSetup();
