// The keyword system: the keyword column at the right of the screen (columns 61-80),
// from which a keyword is picked and the keyword list is kept.
#pragma once

#include <string>

// The modes KeywordBrowser is called in.
namespace keyword_mode {
constexpr int kPanel = 250;   // with the result "firstscreen": draw the main screen's panel
constexpr int kQuiet = 500;   // pick over the caller's screen, leaving its bars alone
constexpr int kSystem = 1;    // any other value: the keyword system's bars, then pick
}  // namespace keyword_mode

// In mode 250 with the result "firstscreen", draws the keyword panel of the main screen
// and returns. Otherwise lets the user page, jump, add (Ins), replace (F3) and remove
// (Del) keywords and pick one with Enter: `resultText` then holds its 14 characters.
// Esc or Left leaves `resultText` as the caller set it.
void KeywordBrowser(std::string& resultText, int& mode);

// F3 in the keyword system: picks a keyword, asks for its replacement and replaces it
// in KEYWORD.DAT and in every contact that carries it, then sorts KEYWORD.DAT.
void ReplaceKeyword();
// Del in the keyword system: removes a picked keyword from KEYWORD.DAT and, when the
// user says so twice, from every contact that carries it.
void RemoveKeyword();
// Every keyword slot of CONTACT.DAT that holds `oldKeyword` (all 14 characters) gets
// `newKeyword`, cut or filled to 14 (empty blanks the slot). Shows how many contacts
// carried it, or that none did.
void ReplaceKeywordInRecords(const std::string& oldKeyword, const std::string& newKeyword);
// The same on CONTACT.DAT opened here and left open, so that the caller's change of
// KEYWORD.DAT goes in with it (CloseAllFiles); returns how many contacts carried it.
long ChangeKeywordInRecords(const std::string& oldKeyword, const std::string& newKeyword);
