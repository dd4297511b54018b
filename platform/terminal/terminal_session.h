// Starting and ending the real terminal.
#pragma once

// Installs the real terminal as the program's Terminal and KeySource (and the guard).
// Throws std::runtime_error when standard input and output are not a usable terminal.
void StartTerminal();
// Gives the terminal back and leaves the model with nothing to show it on.
void StopTerminal();
