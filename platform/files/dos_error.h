// Failures from the machine carry the DOS error number the program has always shown.
#pragma once

#include <stdexcept>
#include <string>

namespace dos {
constexpr int kDeviceTimeout = 24, kDeviceFault = 25, kBadFileNameOrNumber = 52,
              kFileNotFound = 53, kFileAlreadyOpen = 55, kDeviceIoError = 57,
              kFileAlreadyExists = 58, kDiskFull = 61, kInputPastEnd = 62, kBadFileName = 64,
              kTooManyFiles = 67, kDeviceUnavailable = 68, kPermissionDenied = 70, kDiskNotReady = 71,
              kDiskMediaError = 72, kRenameAcrossDisks = 74, kPathFileAccessError = 75,
              kPathNotFound = 76;
}

// The standard message of an error number; "Unprintable error" for one not in the table.
std::string DosErrorMessage(int number);

class DosError : public std::runtime_error {
 public:
  // `detail` (the host path and the system's own words) is for standard error only;
  // the screen shows the standard message.
  explicit DosError(int number, std::string detail = {});
  int number() const { return number_; }
  const std::string& detail() const { return detail_; }

 private:
  int number_;
  std::string detail_;
};

// The DOS error for an errno value; `forPath` chooses 76 over 53 for ENOENT.
int DosErrorFromErrno(int err, bool forPath = false);
[[noreturn]] void ThrowErrno(int err, const std::string& hostPath, bool forPath = false);
