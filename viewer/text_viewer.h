// The text file viewer: a file shown a page at a time under its first line as a title,
// with printing, the external editor and the hide key.
#pragma once

#include <string>

// Shows `fileName` (opened as named) with `linesPerPage` lines on rows 2 onwards until
// the user leaves with Esc or Left; a file that cannot be shown is reported on row 12
// for two seconds. The screen is left cleared, or with that message, for the caller.
void ViewTextFile(const std::string& fileName, int linesPerPage);
