#pragma once
// The engine's exception for failed file writes, and the text of a system error.
// Exceptions never cross a thread: the worker that drives a stream catches them and
// turns them into a file error code.
#include "foundation/stream_errors.h"

#include <QString>

#include <cstdint>

// A write to a file failed. ErrorCode() is the system error code (112 for a full
// disk); the message is SysErrorText of it.
class EWriteFileStreamError : public EStreamError {
 public:
  explicit EWriteFileStreamError(std::uint32_t code);
  std::uint32_t ErrorCode() const { return m_code; }

 private:
  std::uint32_t m_code;
};

// "System error: " with the system's text of code and the code in hexadecimal.
QString SysErrorText(std::uint32_t code);
