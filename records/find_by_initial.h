#pragma once

#include <string>

// The number of the first contact in the file whose filing name starts with `key`
// (compared in upper case), or 0 when none does.
long FindByInitial(const std::string& dosPath, char key);
