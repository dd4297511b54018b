// Data files read and written whole, as the disk utilities use them. The files stay
// open until CloseAllFiles (or AbandonAllFiles after a failure).
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"

// `identity`, when given, receives the file's identity as read, for a replacement that
// must go in only while the file is still that one.
template <class Record>
std::vector<Record> ReadWholeFile(const std::string& name, FileIdentity* identity = nullptr) {
  const FileNumber file = OpenRandom(name, sizeof(Record));
  if (identity) *identity = IdentityOf(file);
  std::vector<Record> records(static_cast<std::size_t>(RecordCount(file)));
  if (!records.empty()) ReadRecords(file, 1, static_cast<long>(records.size()), records.data());
  return records;
}

// Creates `name` afresh (a scratch file) holding exactly `records`.
template <class Record>
void WriteScratchFile(const std::string& name, const std::vector<Record>& records) {
  const FileNumber file = CreateRandom(name, sizeof(Record));
  ReplaceAllRecords(file, records.data(), static_cast<long>(records.size()));
}
