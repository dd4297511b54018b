// The help screen (F1 on the main screen): a page on getting about, and the manual and
// the about text in the viewer.
#pragma once

#include <string>

// Runs until Esc; the caller redraws.
void ShowHelp();

// The name the viewer is given for a shipped text file: the name itself when the
// current directory holds it (or when it is nowhere), else its installed copy: in
// ../share/doc/rolvane from the program's own directory, then where the build put it.
std::string HelpFileName(const std::string& name);
