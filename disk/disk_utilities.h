// F7 on the main screen: backing the data files up to a drive, making public merge
// files, and merging either kind into the current files.
#pragma once

#include <string>

// The disk utility menu; returns on "4", leaving the caller to redraw.
void RunDiskUtilities();
// Copies CONTACT.DAT and KEYWORD.DAT to CONTACT.BAK and KEYWORD.BAK on a drive the user
// names, through the command interpreter's copy.
void BackupToFloppy();
