/*
 * Turns errno values into DOS error numbers, and those numbers into fixed messages. A caller whose
 * system call failed hands its errno to ThrowErrno, which maps it with DosErrorFromErrno and
 * throws a DosError. That object carries the standard message as its what() text and keeps the
 * host path and system wording apart as detail. Both tables end in a default, so an unlisted value
 * still gives a result.
 */
#include "platform/files/dos_error.h"

#include <cerrno>
#include <cstring>

std::string DosErrorMessage(int number) {
  switch (number) {
    case dos::kDeviceTimeout: return "Device timeout";
    case dos::kDeviceFault: return "Device fault";
    case dos::kBadFileNameOrNumber: return "Bad file name or number";
    case dos::kFileNotFound: return "File not found";
    case dos::kFileAlreadyOpen: return "File already open";
    case dos::kDeviceIoError: return "Device I/O error";
    case dos::kFileAlreadyExists: return "File already exists";
    case dos::kDiskFull: return "Disk full";
    case dos::kInputPastEnd: return "Input past end of file";
    case dos::kBadFileName: return "Bad file name";
    case dos::kTooManyFiles: return "Too many files";
    case dos::kDeviceUnavailable: return "Device unavailable";
    case dos::kPermissionDenied: return "Permission denied";
    case dos::kDiskNotReady: return "Disk not ready";
    case dos::kDiskMediaError: return "Disk-media error";
    case dos::kRenameAcrossDisks: return "Rename across disks";
    case dos::kPathFileAccessError: return "Path/File access error";
    case dos::kPathNotFound: return "Path not found";
    default: return "Unprintable error";
  }
}

// The base class receives only the standard message, so code that prints what() does not show the
// host path.
DosError::DosError(int number, std::string detail)
    : std::runtime_error(DosErrorMessage(number)), number_(number), detail_(std::move(detail)) {}

int DosErrorFromErrno(int err, bool forPath) {
  switch (err) {
    case ENOENT: return forPath ? dos::kPathNotFound : dos::kFileNotFound;
    // A path component that is no directory, or a chain of links too long to follow, gives 76
    // whatever forPath says.
    case ENOTDIR:
    case ELOOP: return dos::kPathNotFound;
    case EACCES:
    case EROFS:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY: return dos::kPathFileAccessError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dos::kDiskFull;
    case EEXIST: return dos::kFileAlreadyExists;
    case EXDEV: return dos::kRenameAcrossDisks;
    case EMFILE:
    case ENFILE: return dos::kTooManyFiles;
    case ENAMETOOLONG:
    case EILSEQ: return dos::kBadFileName;
    case ENXIO:
    case ENODEV: return dos::kDeviceUnavailable;
    case ENOMEDIUM: return dos::kDiskNotReady;
    case EMEDIUMTYPE: return dos::kDiskMediaError;
    case ETIMEDOUT: return dos::kDeviceTimeout;
    // Whatever else the machine reports is still a failed transfer to the user.
    default: return dos::kDeviceIoError;
  }
}

// The errno comes in as an argument so that a caller can save it before cleanup such as close(),
// which may overwrite the global. ENOENT with forPath false throws 53, "File not found".
void ThrowErrno(int err, const std::string& hostPath, bool forPath) {
  throw DosError(DosErrorFromErrno(err, forPath), hostPath + ": " + std::strerror(err));
}
