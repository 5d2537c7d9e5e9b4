/*
 * Turns errno values into Windows-style error codes and finds a text for each code. A code starts
 * in WinErrorFromErrno, which settles the two values that depend on the kind of call, then scans
 * kErrnoRows, and packs whatever is left into a range of its own. The way back has two branches:
 * WinErrorTextId searches kTexts, and when it returns nullptr, ErrnoOfCode recovers the packed
 * errno for ErrnoText to describe. The tables are constant and nothing else is shared, so calls
 * need no lock and no set-up.
 */
#include "platform/win_error.h"

#include <cerrno>
#include <cstring>

namespace {

// One row of the errno table. The scan stops at the first match, so a second row for the same
// errno would have no effect. Some errno names share a number on Linux (EWOULDBLOCK is EAGAIN,
// ENOTSUP is EOPNOTSUPP) and are covered by the one row.
struct TErrnoRow {
  int err;
  std::uint32_t code;
};

// errno values whose code does not depend on the call (see TErrnoSite for the rest).
constexpr TErrnoRow kErrnoRows[] = {
    {ENOTDIR, kErrorPathNotFound},
    {EMFILE, kErrorTooManyOpenFiles},
    {ENFILE, kErrorTooManyOpenFiles},
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EISDIR, kErrorAccessDenied},  // a folder opened as a file
    {EBADF, kErrorInvalidHandle},
    {ENOMEM, kErrorNotEnoughMemory},
    {EXDEV, kErrorNotSameDevice},
    {EROFS, kErrorWriteProtect},
    {ENODEV, kErrorNotReady},
    {ENXIO, kErrorNotReady},
    {ENOMEDIUM, kErrorNotReady},
    {EBUSY, kErrorSharingViolation},
    {ETXTBSY, kErrorSharingViolation},
    {EAGAIN, kErrorLockViolation},  // a lock held by another process
    {EDEADLK, kErrorLockViolation},
    {ENOLCK, kErrorLockViolation},
    {EOPNOTSUPP, kErrorNotSupported},
    {ENETDOWN, kErrorBadNetPath},
    {ENETUNREACH, kErrorBadNetPath},
    {EHOSTUNREACH, kErrorBadNetPath},
    {EHOSTDOWN, kErrorBadNetPath},
    {ECONNRESET, kErrorNetNameDeleted},
    {ECONNABORTED, kErrorNetNameDeleted},
    {ENOTCONN, kErrorNetNameDeleted},
    {ESTALE, kErrorNetNameDeleted},
    {EINVAL, kErrorInvalidParameter},
    {ESPIPE, kErrorInvalidParameter},
    {EPIPE, kErrorBrokenPipe},
    {ENOSPC, kErrorDiskFull},
    {EDQUOT, kErrorDiskFull},
    {ENOSYS, kErrorCallNotImplemented},
    {ETIMEDOUT, kErrorTimeout},
    {EILSEQ, kErrorInvalidName},  // a name the file system cannot hold
    {ENOTEMPTY, kErrorDirNotEmpty},
    {ENAMETOOLONG, kErrorFileNameTooLong},
    {EFBIG, kErrorFileTooLarge},
    {EINTR, kErrorOperationAborted},
    {ECANCELED, kErrorOperationAborted},
    {EIO, kErrorIoDevice},
    {ELOOP, kErrorCantResolveFileName},
};

// One code with its text. The text is a string literal, so the pointer that WinErrorTextId hands
// out stays valid for the whole run and must not be freed.
struct TTextRow {
  std::uint32_t code;
  const char* text;
};

// Each code used in kErrnoRows needs a row here: such a code lies outside the errno range, so
// without a row neither lookup would find a text for it. The strings also serve as message ids, so
// rewording one detaches it from its translations.
constexpr TTextRow kTexts[] = {
    {kErrorSuccess, "The operation completed successfully."},
    {kErrorFileNotFound, "The file was not found."},
    {kErrorPathNotFound, "The path was not found."},
    {kErrorTooManyOpenFiles, "Too many files are open."},
    {kErrorAccessDenied, "Access is denied."},
    {kErrorInvalidHandle, "The handle is invalid."},
    {kErrorNotEnoughMemory, "Not enough memory is available for this operation."},
    {kErrorNotSameDevice, "The file cannot be moved to a different file system."},
    {kErrorWriteProtect, "The medium is write-protected."},
    {kErrorNotReady, "The device is not ready."},
    {kErrorSharingViolation, "The file is in use by another process."},
    {kErrorLockViolation, "A part of the file is locked by another process."},
    {kErrorHandleEof, "The end of the file was reached."},
    {kErrorNotSupported, "The request is not supported."},
    {kErrorBadNetPath, "The network path was not found."},
    {kErrorNetNameDeleted, "The network name is no longer available."},
    {kErrorFileExists, "The file exists."},
    {kErrorAlreadyAssigned, "The local device name is already in use."},
    {kErrorInvalidParameter, "The parameter is incorrect."},
    {kErrorBrokenPipe, "The pipe has been ended."},
    {kErrorDiskFull, "There is not enough space on the disk."},
    {kErrorCallNotImplemented, "This function is not supported on this system."},
    {kErrorTimeout, "The operation timed out."},
    {kErrorInvalidName, "The file name, folder name or volume label syntax is incorrect."},
    {kErrorDirNotEmpty, "The folder is not empty."},
    {kErrorAlreadyExists, "Cannot create a file or folder that already exists."},
    {kErrorFileNameTooLong, "The file name or extension is too long."},
    {kErrorFileTooLarge, "The file is too large for the file system."},
    {kErrorOperationAborted, "The operation was aborted."},
    {kErrorNotifyEnumDir, "Too many changes at once; the folder must be read again."},
    {kErrorIoDevice, "An input/output error occurred on the device."},
    {kErrorAlreadyRemembered, "The network connection is already remembered."},
    {kErrorCredentialConflict, "The server is already connected under another user name."},
    {kErrorCancelled, "The operation was cancelled by the user."},
    {kErrorLogonFailure, "The user name or password is incorrect."},
    {kErrorCantResolveFileName, "The name of the file cannot be resolved (too many links)."},
    {kErrorNotConnected, "The network connection does not exist."},
};

// Covers bits 16 to 26, leaving out the severity bit at the top: 0x80070070 and 0x00070070 both
// reduce to 0x00070000 and count as the Windows facility.
constexpr std::uint32_t kFacilityMask = 0x07FF0000;
constexpr std::uint32_t kWindowsFacility = 0x00070000;
// Compares the whole upper half, unlike the facility mask, so 0x20000005 is not taken for a packed
// errno although it shares bit 29 with kErrnoCodeBase.
constexpr std::uint32_t kOwnRangeMask = 0xFFFF0000;

}  // namespace

std::uint32_t WinErrorFromErrno(int err, TErrnoSite site) {
  if (err == 0) return kErrorSuccess;
  const bool folder = site == TErrnoSite::kFolder;
  // ENOENT and EEXIST have no row in the table, because one row could not hold two answers; they
  // have to be settled before the scan.
  if (err == ENOENT) return folder ? kErrorPathNotFound : kErrorFileNotFound;
  if (err == EEXIST) return folder ? kErrorAlreadyExists : kErrorFileExists;
  for (const TErrnoRow& row : kErrnoRows)
    if (row.err == err) return row.code;
  // The mask keeps the errno out of the upper half, which ErrnoOfCode compares with the base.
  // EPROTO, 71 on Linux, becomes 0x20EE0047 and comes back as 0x47 = 71.
  return kErrnoCodeBase + (static_cast<std::uint32_t>(err) & 0xFFFF);
}

// Call this straight after the failed call: a library call in between, even a successful one, may
// change errno.
std::uint32_t LastWinError(TErrnoSite site) { return WinErrorFromErrno(errno, site); }

const char* WinErrorTextId(std::uint32_t code) {
  // Reduces 0x80070070 to 0x70 = 112, the disk-full row. Packed errno codes pass unchanged, since
  // 0x20EE0000 has 0xEE in the facility bits, not 7.
  if ((code & kFacilityMask) == kWindowsFacility) code &= 0xFFFF;
  for (const TTextRow& row : kTexts)
    if (row.code == code) return row.text;
  return nullptr;
}

int ErrnoOfCode(std::uint32_t code) {
  // 0 doubles as "not a packed errno", which is unambiguous because WinErrorFromErrno turns errno
  // 0 into kErrorSuccess before it can be packed.
  return (code & kOwnRangeMask) == kErrnoCodeBase ? static_cast<int>(code & 0xFFFF) : 0;
}

QString ErrnoText(int err) {
  // strerror_r would describe 0 as a success; an empty string lets the caller see that there is
  // nothing to report.
  if (err == 0) return QString();
  char buffer[256];
  // The GNU form returns either buffer or a static text.
  const char* text = strerror_r(err, buffer, sizeof buffer);
  // The conversion copies the text, so the result outlives the local buffer.
  return QString::fromLocal8Bit(text);
}
