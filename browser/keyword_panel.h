// The keyword column on the right of the main screen.
#pragma once

#include <string>

// With mode 250 and the result "firstscreen", draws the keyword panel of the main screen
// (rows 2-23, columns 61-80) and returns.
void KeywordBrowser(std::string& resultText, int& mode);
