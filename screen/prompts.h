// The small kinds of key input every activity shares: one-key questions, letter choices,
// a line with echo and the timed pause.
#pragma once

#include <string>
#include <string_view>

#include "platform/terminal.h"

// "(y/N)": only y or Y says yes.
bool AnswerIsYes(DosKey key);
// "(Y/n)": only n or N says no.
bool AnswerIsNo(DosKey key);
// Waits for one key and answers a "(y/N)" question: true for yes.
bool AskYesNo();
// Waits for one key and answers a "(Y/n)" question: true for yes.
bool AskNoYes();

// Waits until one of `letters` is typed, in either case, and returns it upper-cased.
char WaitForLetter(std::string_view letters);
// As WaitForLetter, but Esc also ends the wait: then the result is 27.
char WaitForLetterOrEsc(std::string_view letters);

// A line typed with echo at the cursor, ended by Enter; Backspace edits; typing stops at
// the end of the row and nothing scrolls.
std::string InputLine();

// Waits `seconds`, ending early when a key is pressed; that key stays for the next read.
void TimedPause(double seconds);
