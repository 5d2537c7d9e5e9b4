#pragma once
// The system error codes of Korvane. File routines, streams and logs speak in the
// numbers of the Windows error table (0 = success, 2 = file not found, 112 = disk
// full, ...), because stored results, log texts and the decisions of the backup run
// are built on them. This is the one place where Linux errno values become those
// codes, and where each code gets its text.
//
// An errno value without a counterpart keeps its own text: it becomes
// kErrnoCodeBase + errno, a code of our own range, whose text is the system's
// description of that errno value (see ErrnoOfCode).
//
// All functions are thread-safe and never fail.
#include <QString>
#include <cstdint>

inline constexpr std::uint32_t kErrorSuccess = 0;
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorInvalidHandle = 6;
inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;
inline constexpr std::uint32_t kErrorNotSameDevice = 17;
inline constexpr std::uint32_t kErrorWriteProtect = 19;
inline constexpr std::uint32_t kErrorNotReady = 21;
inline constexpr std::uint32_t kErrorSharingViolation = 32;
inline constexpr std::uint32_t kErrorLockViolation = 33;
inline constexpr std::uint32_t kErrorHandleEof = 38;  // end of a file or of a list
inline constexpr std::uint32_t kErrorNotSupported = 50;
inline constexpr std::uint32_t kErrorBadNetPath = 53;
inline constexpr std::uint32_t kErrorNetNameDeleted = 64;
inline constexpr std::uint32_t kErrorFileExists = 80;
inline constexpr std::uint32_t kErrorAlreadyAssigned = 85;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
inline constexpr std::uint32_t kErrorBrokenPipe = 109;
inline constexpr std::uint32_t kErrorDiskFull = 112;
inline constexpr std::uint32_t kErrorCallNotImplemented = 120;
inline constexpr std::uint32_t kErrorTimeout = 121;
inline constexpr std::uint32_t kErrorInvalidName = 123;
inline constexpr std::uint32_t kErrorDirNotEmpty = 145;
inline constexpr std::uint32_t kErrorAlreadyExists = 183;
inline constexpr std::uint32_t kErrorFileNameTooLong = 206;
inline constexpr std::uint32_t kErrorFileTooLarge = 223;
inline constexpr std::uint32_t kErrorOperationAborted = 995;
inline constexpr std::uint32_t kErrorNotifyEnumDir = 1022;  // too many changes to report
inline constexpr std::uint32_t kErrorIoDevice = 1117;
inline constexpr std::uint32_t kErrorAlreadyRemembered = 1202;
inline constexpr std::uint32_t kErrorCredentialConflict = 1219;
inline constexpr std::uint32_t kErrorCancelled = 1223;
inline constexpr std::uint32_t kErrorLogonFailure = 1326;
inline constexpr std::uint32_t kErrorCantResolveFileName = 1921;  // link loop
inline constexpr std::uint32_t kErrorNotConnected = 2250;

// Our own range for errno values without a counterpart: kErrnoCodeBase + errno.
inline constexpr std::uint32_t kErrnoCodeBase = 0x20EE0000;

// Which call failed matters for a few errno values, as it did for the codes that
// Korvane tests for:
//   kFile    opening, reading, writing, deleting or changing a file:
//            ENOENT -> 2 (file not found), EEXIST -> 80 (file exists)
//   kFolder  creating, opening or removing a folder, and renaming:
//            ENOENT -> 3 (path not found), EEXIST -> 183 (already exists)
enum class TErrnoSite { kFile, kFolder };

// The error code for errno value err (0 gives 0). Main rows: ENOTDIR 3; EACCES,
// EPERM, EISDIR 5; EBUSY, ETXTBSY 32; EAGAIN, EDEADLK, ENOLCK 33; ENOSPC, EDQUOT 112;
// ENOSYS 120; EILSEQ 123; ENOTEMPTY 145; ENAMETOOLONG 206; EROFS 19; EIO 1117;
// ELOOP 1921. Anything unlisted gives kErrnoCodeBase + err.
std::uint32_t WinErrorFromErrno(int err, TErrnoSite site = TErrnoSite::kFile);

// WinErrorFromErrno of the calling thread's current errno.
std::uint32_t LastWinError(TErrnoSite site = TErrnoSite::kFile);

// The English text of a code of the table (a message-catalogue id, translated by
// the caller), or nullptr when the table has none. A code with the Windows error
// facility (bits 16-26 = 7, as stored for failures of finishing steps) is looked up
// by its low 16 bits.
const char* WinErrorTextId(std::uint32_t code);

// The errno value of a code of our own range (kErrnoCodeBase + errno), else 0.
int ErrnoOfCode(std::uint32_t code);

// The system's description of errno value err, in the language of the C library's
// locale; empty for 0.
QString ErrnoText(int err);
