// Merging a backup (CONTACT.BAK, KEYWORD.BAK) or public merge files (CONTACT.MER,
// KEYWORD.MER) from a drive into the current CONTACT.DAT and KEYWORD.DAT.
#pragma once

// Asks what to merge and how, merges, re-sorts both files and returns to the menu. Any
// failure after the questions is reported on its own screen and ends the merge; the
// data files are then each either as they were or fully merged.
void MergeFromFloppy();
