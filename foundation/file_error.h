#pragma once
// File error codes: one 32-bit value that tells what went wrong with a file, how
// grave it is and during which operation. Workers store such a code, logs and the
// tools turn it into text.
//
//   bits 0-7    kind       0..38, 128 (texts below)
//   bits 8-11   severity   1 error, 2 warning, 3 secondary error
//   bits 12-15  operation  1 copy, 2 gzip, 3 gunzip, 4 zip, 5 encrypt, 6 decrypt, 7 unzip
//   bits 16-31  not part of the code; the tests ignore them
//
// A code is built by OR-ing operation, severity and kind: kFeCopy | kFeWarning |
// kFeTimestamp (0x120F) is a warning that the time stamp of a copy could not be set.
//
// Every routine here is thread-safe and never throws.
#include <QString>
#include <cstdint>
#include <span>

using TFileErrorCode = std::uint32_t;

inline constexpr TFileErrorCode kFeKindMask = 0x00FF;
inline constexpr TFileErrorCode kFeSeverityMask = 0x0F00;
inline constexpr TFileErrorCode kFeOperationMask = 0xF000;

// Severities.
inline constexpr TFileErrorCode kFeError = 0x100;
inline constexpr TFileErrorCode kFeWarning = 0x200;
inline constexpr TFileErrorCode kFeSecondError = 0x300;

// Operations.
inline constexpr TFileErrorCode kFeCopy = 0x1000;
inline constexpr TFileErrorCode kFeGzip = 0x2000;
inline constexpr TFileErrorCode kFeGunzip = 0x3000;
inline constexpr TFileErrorCode kFeZip = 0x4000;
inline constexpr TFileErrorCode kFeEncrypt = 0x5000;
inline constexpr TFileErrorCode kFeDecrypt = 0x6000;
inline constexpr TFileErrorCode kFeUnzip = 0x7000;

// Kinds.
inline constexpr TFileErrorCode kFeSystem = 0;  // the system's text for code 0
inline constexpr TFileErrorCode kFeCreate = 1;
inline constexpr TFileErrorCode kFeOpen = 2;
inline constexpr TFileErrorCode kFeClose = 3;
inline constexpr TFileErrorCode kFeRead = 4;
inline constexpr TFileErrorCode kFeWrite = 5;
inline constexpr TFileErrorCode kFeAttributes = 6;
inline constexpr TFileErrorCode kFeLowDiskSpace = 7;
inline constexpr TFileErrorCode kFeHeader = 8;
inline constexpr TFileErrorCode kFeCorrupt = 9;
inline constexpr TFileErrorCode kFeEncryption = 10;
inline constexpr TFileErrorCode kFeDecryption = 11;
inline constexpr TFileErrorCode kFeVerification = 12;
inline constexpr TFileErrorCode kFePathTooLong = 13;
inline constexpr TFileErrorCode kFeNotFound = 14;
inline constexpr TFileErrorCode kFeTimestamp = 15;
inline constexpr TFileErrorCode kFeSummary = 16;
inline constexpr TFileErrorCode kFeTimeout = 17;
inline constexpr TFileErrorCode kFeUndefinedStream = 18;
inline constexpr TFileErrorCode kFePermissions = 19;
inline constexpr TFileErrorCode kFeExists = 20;
inline constexpr TFileErrorCode kFeSizeMismatch = 21;
inline constexpr TFileErrorCode kFeOpenVerify = 22;
inline constexpr TFileErrorCode kFeCreateDir = 23;
inline constexpr TFileErrorCode kFeFtpRead = 24;
inline constexpr TFileErrorCode kFeFtpWrite = 25;
inline constexpr TFileErrorCode kFeFtpConnect = 26;
inline constexpr TFileErrorCode kFeFtpClosed = 27;
inline constexpr TFileErrorCode kFeFtpData = 28;
inline constexpr TFileErrorCode kFeFtpTimeout = 29;
inline constexpr TFileErrorCode kFeDifferent = 30;
inline constexpr TFileErrorCode kFeNewSegment = 31;
inline constexpr TFileErrorCode kFeZipSignature = 32;
inline constexpr TFileErrorCode kFeExtract = 33;
inline constexpr TFileErrorCode kFeFormat = 34;
inline constexpr TFileErrorCode kFeRenameTemp = 35;
inline constexpr TFileErrorCode kFeNextSegment = 36;
inline constexpr TFileErrorCode kFeStreams = 37;
inline constexpr TFileErrorCode kFeDelete = 38;
inline constexpr TFileErrorCode kFeTerminated = 128;  // terminated by the user

// The kinds that concern the destination file of a copy: create, write, attributes,
// path too long, time stamp, already exists, create folder, write to FTP, rename the
// temporary file.
inline constexpr TFileErrorCode kDestinationKinds[] = {kFeCreate,      kFeWrite,     kFeAttributes,
                                                       kFePathTooLong, kFeTimestamp, kFeExists,
                                                       kFeCreateDir,   kFeFtpWrite,  kFeRenameTemp};

// True when the low 16 bits of code are 0 (success).
bool IsNoError(TFileErrorCode code);
// True when the low 16 bits of code are not 0; a severity alone counts.
bool IsError(TFileErrorCode code);
// True when the low 16 bits of code equal value.
bool IsErrorKind(TFileErrorCode code, TFileErrorCode value);

// True when code equals one of the entries of list (the whole value is compared).
bool IsDestinationError(TFileErrorCode code, std::span<const TFileErrorCode> list);

// The text of code: severity prefix and kind text, then the file name in double
// quotes, the detail in parentheses and the operation as " (-> Copy)", each part
// only when present. Without a file name the detail is not shown. An unknown kind
// gives "Unknown error code ($XXXXXXXX)" with the whole code; kind 0 gives the
// system's text for code 0 alone, without a prefix.
QString FileErrorMessage(TFileErrorCode code, const QString& fileName, const QString& detail);

// FileErrorMessage naming destName when the kind (bits 0-7) is one of
// kDestinationKinds, whatever severity and operation the code carries, else
// sourceName; no detail.
QString FileErrorMessageOf(const QString& sourceName, const QString& destName, TFileErrorCode code);
