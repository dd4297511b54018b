// The converter: the previous release's contact and keyword files, in the current
// directory, written again beside them in the current format under the new names.
#pragma once

#include <optional>
#include <string>

#include "platform/terminal.h"

struct FileSet {
  std::string oldContacts, oldKeywords;
  std::string newContacts, newKeywords;
};

// The set a key of the menu chooses: D the data files, M the public merge files, B the
// backups, in either case; none for any other key.
std::optional<FileSet> FileSetFor(DosKey key);

// Where the new contact file is built before it takes its name ("contact.dat.new"),
// and where a failed conversion leaves the records converted so far.
std::string PartialFileName(const FileSet& set);

// Converts one set: both old files must be there before anything is written; the keyword
// file is copied through the command interpreter, the contacts converted one by one with
// the count and the progress on the screen. Throws DosError on any failure of the
// contacts; a copy of the keyword file that fails says so itself and the conversion goes
// on: false then.
bool ConvertFileSet(const FileSet& set);

// The whole program on the screen: the opening text, the choice, the conversion and
// "done!", or the system's message for a failure. Returns the exit status (0, or 1
// after a failure, the keyword file's copy's too).
int RunConverter();
