/*
 * Builds the exception for a failed write, whose message is made from the same code that it keeps.
 */
#include "engine/stream_error.h"

#include "foundation/safe_format.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"

EWriteFileStreamError::EWriteFileStreamError(std::uint32_t code)
    : EStreamError(SysErrorText(code)), m_code(code) {}

QString SysErrorText(std::uint32_t code) {
  return SafeFormat(Tr("System error: %s"), SystemErrorMessage(code));
}
