// What tells one state of a file from a later one: which file the name leads to (a
// write-back of another copy renames a new file in) and its size and time of last change
// to the nanosecond (a change made in place).
#pragma once

struct FileIdentity {
  unsigned long long device = 0, inode = 0;
  long long size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};
