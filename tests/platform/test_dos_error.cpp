/*
 * Pins down how host failures become numbered DOS errors. A system errno is first mapped to a DOS
 * number, and that number then selects a fixed message text. The tables check these two steps
 * separately, and the last test takes one errno through both by throwing it and reading the caught
 * exception.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/files/dos_error.h"

TEST(DosErrorTest, StandardMessages) {
  // 0, 63 and 99 have no text of their own here: such numbers must still give a message, the
  // common fallback.
  const std::pair<int, const char*> table[] = {
      {24, "Device timeout"},      {25, "Device fault"},         {52, "Bad file name or number"},
      {53, "File not found"},      {55, "File already open"},    {57, "Device I/O error"},
      {58, "File already exists"}, {61, "Disk full"},            {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},      {68, "Device unavailable"},   {70, "Permission denied"},
      {71, "Disk not ready"},      {72, "Disk-media error"},     {74, "Rename across disks"},
      {75, "Path/File access error"}, {76, "Path not found"},    {0, "Unprintable error"},
      {63, "Unprintable error"},   {99, "Unprintable error"},
  };
  for (auto [number, message] : table) {
    EXPECT_EQ(DosErrorMessage(number), message) << number;
    EXPECT_STREQ(DosError(number).what(), message) << number;
  }
}

TEST(DosErrorTest, ErrnoMapping) {
  struct Case {
    int err;
    bool forPath;
    int dos;
  };
  // ENOENT is listed both ways: it is 53 (file not found) by default, but 76 (path not found) when
  // forPath is set.
  const Case table[] = {
      {ENOENT, false, 53}, {ENOENT, true, 76},  {ENOTDIR, false, 76}, {EACCES, false, 75},
      {EROFS, false, 75},  {EPERM, false, 75},  {EISDIR, false, 75},  {ENOSPC, false, 61},
      {EFBIG, false, 61},  {EEXIST, false, 58}, {EXDEV, false, 74},   {EMFILE, false, 67},
      {ENFILE, false, 67}, {EIO, false, 57},    {ENAMETOOLONG, false, 64},
      {ENOMEDIUM, false, 71},
  };
  for (const Case& c : table)
    EXPECT_EQ(DosErrorFromErrno(c.err, c.forPath), c.dos) << std::strerror(c.err) << " forPath " << c.forPath;
  // 70 stays for sharing conflicts: nothing the machine reports on its own becomes it.
  for (int err = 1; err < 134; ++err) EXPECT_NE(DosErrorFromErrno(err), 70) << std::strerror(err);
}

TEST(DosErrorTest, DetailNamesTheHostPathAndTheSystemsWords) {
  try {
    ThrowErrno(ENOSPC, "/data/CONTACT.DAT");
    FAIL();
  } catch (const DosError& e) {
    EXPECT_EQ(e.number(), 61);
    EXPECT_STREQ(e.what(), "Disk full");
    // The host path and the system's wording go into detail(), so what() stays the bare DOS
    // message.
    EXPECT_EQ(e.detail(), std::string("/data/CONTACT.DAT: ") + std::strerror(ENOSPC));
  }
}
