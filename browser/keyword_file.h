// KEYWORD.DAT, the list of keywords contacts are filed under: kept in order, shown a
// page at a time, added to, and looked up by initial.
#pragma once

#include <string>

#include "platform/random_file.h"

// Puts KEYWORD.DAT in ascending order of the upper-cased keywords; equal keywords keep
// their order. Only the records that move are written.
void SortKeywordFile();
// The same for KEYWORD.DAT already open as `file`, for a caller that changes and sorts
// it in one go.
void SortOpenKeywordFile(FileNumber file);

// Prints keywords first..last one a row from startRow, column (a number past the end
// shows as a blank entry), and keeps the " (MORE...)" marker at row 22, column 63: shown
// while more keywords follow a full page, blanked on the page that ends at the last one.
void ShowKeywordPage(int startRow, int column, long first, long last);

// Asks for a new keyword in a box at the right of the screen, personal or public, adds
// it to KEYWORD.DAT and sorts the file.
void AddNewKeyword();

// The number of the first keyword of the file `fileName` that starts with `letter`
// (compared in upper case), or 0. `letter` is upper-cased in place, for the caller to
// show.
long FindKeywordByLetter(const std::string& fileName, std::string& letter);
