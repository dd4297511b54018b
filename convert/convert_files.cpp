#include "convert/convert_files.h"

#include <string_view>

#include "convert/legacy_contact_record.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "records/contact_record.h"
#include "records/globals.h"
#include "records/number_format.h"
#include "records/stamp.h"

namespace {

// The converter writes as a plain program does, line after line: at the bottom of the
// screen a new line moves everything up by one.
void EndLine() {
  ScreenModel& s = Screen();
  if (s.row < kScreenRows) {
    NewLine();
    return;
  }
  for (int row = 1; row < kScreenRows; ++row) s.cells[row - 1] = s.cells[row];
  const Cell blank{' ', static_cast<std::uint8_t>(s.fg), static_cast<std::uint8_t>(s.bg)};
  s.cells[kScreenRows - 1].fill(blank);
  Locate(kScreenRows, 1);
}

void WriteLine(std::string_view text) {
  Print(text);
  EndLine();
}

// Starts a line of its own unless the cursor is at the start of one.
void FreshLine() {
  if (Screen().col != 1) EndLine();
}

constexpr std::string_view kOpening[] = {
    "This utility converts Rolvane version 2 and prior data files into",
    "version 2.1 format. ",
    "",
    " Old format CONTACTS.DAT files become CONTACT.DAT",
    " Old format KEYWORDS.DAT files become KEYWORD.DAT",
    "",
    " Old format CONTACTS.MER files become CONTACT.MER",
    " Old format KEYWORDS.MER files become KEYWORD.MER",
    "",
    " Old format CONTACTS.BAK files become CONTACT.BAK",
    " Old format KEYWORDS.BAK files become KEYWORD.BAK",
    "",
    "The original files are unharmed and retained.",
    "",
    "The files to be converted need to be in the same directory as this",
    "conversion utility. If they are not, then quit this program, move the",
    "files, and start over.",
    "",
    "Press Q to quit",
    "Press D to convert .DAT files",
    "Press M to convert .MER files",
    "Press B to convert .BAK files",
};

// An old file that is not there, named as DOS names it: "File not found - contacts.dat".
struct MissingOldFile {
  std::string name;
};

void RequireOldFile(const std::string& name) {
  try {
    TextReader check(name);
  } catch (const DosError& e) {
    if (e.number() == dos::kFileNotFound) throw MissingOldFile{name};
    throw;
  }
}

char UpperLetter(DosKey key) {
  if (key.Extended()) return 0;
  const char c = static_cast<char>(key.code);
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

}  // namespace

std::optional<FileSet> FileSetFor(DosKey key) {
  std::string extension;
  switch (UpperLetter(key)) {
    case 'D': extension = ".dat"; break;
    case 'M': extension = ".mer"; break;
    case 'B': extension = ".bak"; break;
    default: return std::nullopt;
  }
  return FileSet{"contacts" + extension, "keywords" + extension, "contact" + extension, "keyword" + extension};
}

std::string PartialFileName(const FileSet& set) { return set.newContacts + ".new"; }

// The new contact file is built beside the old one and renamed into its place (onto a
// link's target, as the data files are written) once complete: a failure or a kill
// leaves the old file as it was, and what was converted so far in the partial file.
bool ConvertFileSet(const FileSet& set) {
  RequireOldFile(set.oldContacts);
  RequireOldFile(set.oldKeywords);
  // The command interpreter reports its own failure; the conversion goes on. Its copy
  // goes in whole or not at all, as every write-back does.
  const bool keywordsCopied = RunShellCommand("copy " + set.oldKeywords + " " + set.newKeywords);

  const FileNumber old = OpenRandom(set.oldContacts, kLegacyContactLength);
  const long n = RecordCount(old);
  WriteLine("Old file contains " + PrintedNumber(static_cast<double>(n)) + " records. working...");
  AppendFile converted(PartialFileName(set));
  long shown = 0;
  LongWork work([&] {
    if (shown > 0) PrintAt(24, 1, "converting number " + PrintedNumber(static_cast<double>(shown)));
  });
  for (long i = 1; i <= n; ++i) {
    shown = i;
    work.Step();
    LegacyContactRecord record;
    GetRecord(old, i, record);
    const ContactRecord result = ConvertedRecord(record, NewStamp());
    converted.Append({reinterpret_cast<const char*>(&result), sizeof result});
  }
  converted.Finish();
  CloseAllFiles();
  ReplaceFile(PartialFileName(set), set.newContacts);
  return keywordsCopied;
}

int RunConverter() {
  LastStamp.clear();  // the converter's own stamps start afresh
  SetColour(7, 0);
  ClearScreen();
  ShowCursor(true);
  for (std::string_view line : kOpening) WriteLine(line);
  std::optional<FileSet> set;
  for (;;) {
    const DosKey key = WaitKey();
    set = FileSetFor(key);
    if (set || UpperLetter(key) == 'Q') break;
  }
  WriteLine("");
  if (!set) return 0;
  bool keywordsCopied = false;
  try {
    keywordsCopied = ConvertFileSet(*set);
  } catch (const MissingOldFile& missing) {
    WriteLine("File not found - " + missing.name);
    PresentScreen();
    return 1;
  } catch (const DosError& e) {
    try {
      CloseAllFiles();
    } catch (const DosError&) {
      AbandonAllFiles();
    }
    FreshLine();
    WriteLine(DosErrorMessage(e.number()));
    bool partial = false;
    try {
      partial = FileExists(PartialFileName(*set));
    } catch (const DosError&) {
    }
    if (partial) WriteLine("The records converted so far are in " + PartialFileName(*set));
    PresentScreen();
    return 1;
  }
  FreshLine();
  WriteLine("done!");
  PresentScreen();
  return keywordsCopied ? 0 : 1;  // a script learns that the keyword file is not there
}
