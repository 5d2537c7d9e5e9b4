/*
 * Splits a packed error code into its bit fields and builds a readable message from them.
 * FileErrorMessage is the centre: it joins the severity prefix and kind text, then adds the file
 * name, detail and operation as far as they are present. FileErrorMessageOf only decides which of
 * two names to show and leaves the rest to it. The predicates compare bits and touch no text.
 */
#include "foundation/file_error.h"

#include <algorithm>

#include "foundation/safe_format.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"

namespace {

// Texts of the kinds 1..38; kind 0 and 128 are handled on their own.
constexpr const char* kKindTexts[] = {
    nullptr,
    "Could not create file",
    "Could not open file",
    "Could not close file",
    "Could not read from file",
    "Could not write to file",
    "Attributes could not be set",
    "Low disk space",
    "Illegal file header",
    "Corrupt file",
    "Encryption failed",
    "Decryption failed",
    "Verification failed",
    "Path too long",
    "File not found",
    "Timestamp could not be set",
    "Error copying document summary",
    "Timeout error on copying file",
    "Undefined stream",
    "Permissions could not be copied",
    "File already exists",
    "Size mismatch",
    "Could not open destination file for verification",
    "Could not create directory",
    "Could not read from FTP",
    "Could not write to FTP",
    "Could not connect to FTP server",
    "FTP connection was closed by server",
    "Could not open FTP data connection",
    "Timeout error on copying file via FTP",
    "Different content",
    "Error creating new zip segment",
    "Illegal zip signature",
    "Could not extract file",
    "Unsupported file format",
    "Could not rename temporary file",
    "Error reading next zip segment",
    "Error copying alternate data streams",
    "Error deleting file",
};
// The kind is the index into the table, so a new kind needs its text at the same position; 38 as
// the last kind makes 39 entries.
static_assert(std::size(kKindTexts) == kFeDelete + 1);

QString SeverityText(TFileErrorCode code) {
  // For 0x120F the mask leaves 0x200 and the shift gives 2, a warning. Severities 0 and 4 to 15
  // have no prefix.
  switch ((code & kFeSeverityMask) >> 8) {
    case 1:
      return Tr("Error - ");
    case 2:
      return Tr("Warning - ");
    case 3:
      return Tr("Error(2) - ");
    default:
      return QString();
  }
}

QString OperationText(TFileErrorCode code) {
  // For 0x120F this gives 1, Copy. An empty result tells FileErrorMessage to leave out the arrow
  // part.
  switch ((code & kFeOperationMask) >> 12) {
    case 1:
      return Tr("Copy");
    case 2:
      return Tr("gzip");
    case 3:
      return Tr("gunzip");
    case 4:
      return Tr("Zip");
    case 5:
      return Tr("Encrypt");
    case 6:
      return Tr("Decrypt");
    case 7:
      return Tr("Unzip");
    default:
      return QString();
  }
}

QString KindText(TFileErrorCode code) {
  const TFileErrorCode kind = code & kFeKindMask;
  if (kind == kFeTerminated) return Tr("Terminated by user");
  // The range test keeps the index inside the table and off the null entry 0. Kinds 39 to 127 and
  // 129 to 255 fall through to the unknown text.
  if (kind >= 1 && kind <= kFeDelete) return Tr(kKindTexts[kind]);
  return SafeFormat(Tr("Unknown error code ($%.8x)"), code);
}

}  // namespace

bool IsNoError(TFileErrorCode code) { return (code & 0xFFFF) == 0; }

bool IsError(TFileErrorCode code) { return !IsNoError(code); }

// Severity and operation take part: 0x105 does not match 5, and a value with bits above 15 never
// matches.
bool IsErrorKind(TFileErrorCode code, TFileErrorCode value) { return (code & 0xFFFF) == value; }

bool IsDestinationError(TFileErrorCode code, std::span<const TFileErrorCode> list) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

QString FileErrorMessage(TFileErrorCode code, const QString& fileName, const QString& detail) {
  const QString text =
      (code & kFeKindMask) == kFeSystem ? SystemErrorText(0) : SeverityText(code) + KindText(code);
  const QString operation = OperationText(code);
  if (fileName.isEmpty())
    return operation.isEmpty() ? text : text + QStringLiteral(" (-> ") + operation + u')';
  if (detail.isEmpty()) {
    // Name and detail go in as arguments, not as part of the pattern, so percent signs in a file
    // name are printed as they are.
    if (operation.isEmpty()) return text + SafeFormat(QStringLiteral(": \"%s\""), fileName);
    return text + SafeFormat(QStringLiteral(": \"%s\" (-> %s)"), fileName, operation);
  }
  if (operation.isEmpty())
    return text + SafeFormat(QStringLiteral(": \"%s\" (%s)"), fileName, detail);
  return text + SafeFormat(QStringLiteral(": \"%s\" (%s) (-> %s)"), fileName, detail, operation);
}

QString FileErrorMessageOf(const QString& sourceName, const QString& destName,
                           TFileErrorCode code) {
  // The list holds bare kinds, so the other fields must be masked off first: 0x1105 becomes 5,
  // kFeWrite.
  const bool destination = IsDestinationError(code & kFeKindMask, kDestinationKinds);
  return FileErrorMessage(code, destination ? destName : sourceName, QString());
}
