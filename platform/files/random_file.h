// Random-access files of fixed-length records, opened by number as the program always
// has. Record numbers start at 1. While a copy of the program has a file open it holds
// an exclusive lock on it (another copy's open fails with error 70); opens inside one
// copy share one descriptor. Changes reach the disk when the last user closes the file,
// written to a temporary file in the same directory and renamed over the original, so a
// crash leaves either the old or the new content.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files/file_identity.h"

using FileNumber = int;

// Opens (creating an empty file when missing) for records of `recordLength` bytes.
FileNumber OpenRandom(const std::string& dosPath, std::size_t recordLength);
// As OpenRandom, for a file that is to be given its content whole (a copy's target): one
// not there yet is made only by the rename that puts its content in place at the close,
// so that a kill or a failure before then leaves no file, not an empty one.
FileNumber OpenCopyTarget(const std::string& dosPath, std::size_t recordLength);
// Opens a scratch file made empty. Unless this program has it open already, whatever
// held the name (a file, a link, a FIFO) is removed and a new file created in its place.
FileNumber CreateRandom(const std::string& dosPath, std::size_t recordLength);
// The name a scratch file of this copy of the program takes: `dosPath`, unless another
// running copy holds a file of that name (it is using it); then the same name with this
// process's number before its extension ("tempcont.4711.$$$"), which no other copy uses.
std::string ScratchNameOfThisCopy(const std::string& dosPath);
// Whole records in the file; a partial tail is kept but never counted.
long RecordCount(FileNumber file);
// How many records a pass over the whole file reads at a time: a sixteenth of them, at
// least 16 and at most 4096, so that a small file is not held a second time beside
// itself and a large one is read in few calls.
long RecordsAtOnce(FileNumber file);
// Reads record n into `buffer` (recordLength bytes); past the end it is all zero bytes.
void ReadRecord(FileNumber file, long n, void* buffer);
// Writes record n from `buffer`; n = RecordCount + 1 appends. Writing further out fills
// the gap with zero bytes.
void WriteRecord(FileNumber file, long n, const void* buffer);
// Reads records first..first+count-1 into `buffer` in one go (past the end: zero bytes).
void ReadRecords(FileNumber file, long first, long count, void* buffer);
// Replaces the whole content by `count` records from `buffer` (the tail is dropped).
void ReplaceAllRecords(FileNumber file, const void* buffer, long count);
// Inserts a record as record n (1 to RecordCount + 1): record n and every later one,
// and a partial tail, move one place on, in memory, so a large file is held once.
void InsertRecord(FileNumber file, long n, const void* buffer);
// Removes record n (1 to RecordCount): every later record, and a partial tail, moves one
// place back, in memory.
void RemoveRecord(FileNumber file, long n);
// Puts the records in a new order: record i + 1 becomes the one that was record
// order[i] + 1 (`order` names every record once). The records move in place, so a large
// file is held in memory once; when none moves the file is left as it was.
void ReorderRecords(FileNumber file, const std::vector<long>& order);
// Appends records first..last of `from` (those it has) to `to`, read straight into it,
// so that a copy of a large file is held in memory once.
void CopyRecords(FileNumber from, long first, long last, FileNumber to);
// Appends the partial record at the end of a damaged `from`, if it has one, to `to`,
// where it stays a tail: kept, never read as a record.
void CopyTail(FileNumber from, FileNumber to);
// The file as it stands on the disk, to be checked when a replacement made from what was
// read goes in (ReplaceFile). While it is open no other copy can change it, so any moment
// between the open and the close will do. For a file only read here: a write-back at the
// close renames a new file in.
FileIdentity IdentityOf(FileNumber file);
void CloseFile(FileNumber file);
// Closes every file, writing back every change, and the printer channel (which sends its
// job). The changed files go in together: all new, or (when one cannot be written, a full
// disk) all as they were, even after a kill at any moment. All are closed even when one
// fails, and the first failure is then thrown.
void CloseAllFiles();
// Closes every file and drops its changes, so a failed activity leaves the files as
// they were on disk; a print job not yet sent is dropped too.
void AbandonAllFiles();
// Changes to several files that belong together (a backup's two copies): while one of
// these lives, closing a changed file writes its new content beside it (a full disk
// fails that close) but puts nothing in place; Commit then puts every file closed
// meanwhile in place as one, as CloseAllFiles does. Left without Commit (a copy failed),
// all of them stay as they were.
class WritingTogether {
 public:
  WritingTogether();
  ~WritingTogether();
  WritingTogether(const WritingTogether&) = delete;
  WritingTogether& operator=(const WritingTogether&) = delete;
  // Throws DosError; then every file is as it was.
  void Commit();

 private:
  bool committed_ = false;
};

// How many files are open; tests check activities leave none.
int OpenFileCount();

template <class Record>
void GetRecord(FileNumber file, long n, Record& record) {
  ReadRecord(file, n, &record);
}
template <class Record>
void PutRecord(FileNumber file, long n, const Record& record) {
  WriteRecord(file, n, &record);
}
