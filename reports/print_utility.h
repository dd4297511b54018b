// <F4>PRINT: which contacts, in which report, to which printer port, file or the screen.
#pragma once

#include <string>

// Asks in a row of small boxes over the caller's screen which records to print, in which
// form (phone list, complete records, labels) and where to, then prints the records of
// `dataFile` (a file of 533-byte contacts: CONTACT.DAT, or the keyword search's result
// file) that pass the choices, in record-number order. `callerKeyword` is the keyword the
// caller's list was searched for (its 14 characters), or empty from the main screen; it
// is printed in the report's header.
//
// On return every file is closed and the screen is cleared, or shows the no-records
// screen or "check your printer": the caller redraws. Reads the records into a buffer of
// its own; CurrentContact is left alone.
void PrintUtility(const std::string& dataFile, const std::string& callerKeyword);
