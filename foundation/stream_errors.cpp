/*
 * Builds the messages of the stream exceptions when they are constructed, by filling translated
 * patterns with the file name and the system's text, so a handler only has to show them.
 */
#include "foundation/stream_errors.h"

#include "foundation/safe_format.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"

// The UTF-8 copy is kept in the object because what() returns a pointer into it, which must stay
// valid as long as the exception.
EStreamError::EStreamError(const QString& message) : m_message(message), m_utf8(message.toUtf8()) {}

EFOpenError::EFOpenError(const QString& fileName, const QString& systemMessage)
    : EStreamError(SafeFormat(Tr("Cannot open file \"%s\". %s"), fileName, systemMessage)) {}

EFCreateError::EFCreateError(const QString& fileName, const QString& systemMessage)
    : EStreamError(SafeFormat(Tr("Cannot create file \"%s\". %s"), fileName, systemMessage)) {}

EWriteError EWriteError::StreamWriteError() { return EWriteError(Tr("Stream write error")); }

EWriteError EWriteError::ErrorWritingTo(const QString& fileName) {
  return EWriteError(SafeFormat(Tr("Error writing to \"%s\""), fileName));
}

EWriteFileStreamError::EWriteFileStreamError(std::uint32_t code)
    : EStreamError(SysErrorText(code)), m_code(code) {}

QString SysErrorText(std::uint32_t code) {
  return SafeFormat(Tr("System error: %s"), SystemErrorMessage(code));
}
