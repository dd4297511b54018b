// The line editor for fixed-width fields, edited in place on the screen.
#pragma once

#include <string>

// How the user left a field.
namespace field_exit {
constexpr int kStop = 0;      // Esc and every key the editor does not use
constexpr int kNext = 9;      // Enter, Tab, Down
constexpr int kPrevious = 10; // Up
}  // namespace field_exit

// Edits `text` in a field of `width` cells from row, column, in the current colours.
// numericOnly = 1 admits only digits, "." and "-". On return `text` holds the field
// without trailing spaces, exitCode says how it was left and the cursor is hidden.
void EditField(int numericOnly, std::string& text, int row, int column, int width,
               int& exitCode);
