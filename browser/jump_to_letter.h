#pragma once

#include <string>

// "Jump to letter": asks for one key and looks it up with FindByInitial in the file at
// `dosPath`. Returns the first record whose filing name starts with it, or 0 once the
// warning has been shown (naming the key as typed, or upper-cased when
// `upperCaseInWarning`); an extended key (F1, an Alt combination) finds nothing.
long AskJumpLetter(const std::string& dosPath, bool upperCaseInWarning);
