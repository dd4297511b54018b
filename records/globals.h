// The program-wide variables, in one place, with one reset for tests.
#pragma once

#include <array>
#include <string>

#include "records/contact_record.h"

// The sixteen screen colours, in the order PERSONAL.DAT stores them.
struct ColourSchemeItems {
  int mainBarFg, mainBarBg, altBarFg, altBarBg, mainScreenFg, mainScreenBg, keywordsFg,
      keywordsBg, infoFg, infoBg, warningFg, warningBg, mainPointer, keywordsPointer,
      personalRecords, publicRecords;
};
static_assert(sizeof(ColourSchemeItems) == 16 * sizeof(int));

// The colours a new PERSONAL.DAT starts with, and "Default Colors" brings back.
constexpr ColourSchemeItems kDefaultColourScheme{0, 7, 15, 5, 15, 1, 11, 1, 15, 5, 15, 4, 15, 12, 11, 14};

inline std::string DataPath;      // directory of CONTACT.DAT and KEYWORD.DAT, ends in "\"
inline std::string ScratchPath;   // directory for scratch files
inline std::string EditorCommand = "EDIT";  // upper-cased, as shown
inline std::string EditorCommandAsTyped;    // as typed, as run
inline std::string SearchText;
inline ColourSchemeItems ColourScheme = kDefaultColourScheme;
inline ContactRecord CurrentContact;
inline KeywordRecord CurrentKeyword;
inline std::string LastStamp;

// Puts every program-wide variable back as the program starts.
void ResetGlobals();
