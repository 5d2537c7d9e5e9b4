#pragma once
// Exceptions of file reading and writing shared by the settings files and the file
// layer. Each carries the complete, translated message that the user sees.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <exception>

// Base of every stream failure: the file could not be opened, created or written.
class EStreamError : public std::exception {
 public:
  explicit EStreamError(const QString& message);

  // The translated message, ready to be shown.
  const QString& Message() const { return m_message; }
  // The message in UTF-8, for code that only knows std::exception.
  const char* what() const noexcept override { return m_utf8.constData(); }

 private:
  QString m_message;
  QByteArray m_utf8;
};

// An existing file could not be opened for reading: "Cannot open file "%s". %s".
class EFOpenError final : public EStreamError {
 public:
  EFOpenError(const QString& fileName, const QString& systemMessage);
};

// A file could not be created (missing folder, no access): "Cannot create file "%s". %s".
class EFCreateError final : public EStreamError {
 public:
  EFCreateError(const QString& fileName, const QString& systemMessage);
};

// Writing failed after the file was created (full disk, I/O error), or a settings
// file could not be saved at all ("Error writing to "%s"").
class EWriteError final : public EStreamError {
 public:
  using EStreamError::EStreamError;
  // "Stream write error": the failure of a write to an open file.
  static EWriteError StreamWriteError();
  // "Error writing to "%s"": a settings or task file could not be saved.
  static EWriteError ErrorWritingTo(const QString& fileName);
};

// A write to an open file failed. ErrorCode() is the system error code (112 for a full
// disk); the message is SysErrorText of it. Workers that drive a stream catch it and turn
// it into a file error code: it never crosses a thread.
class EWriteFileStreamError : public EStreamError {
 public:
  explicit EWriteFileStreamError(std::uint32_t code);
  std::uint32_t ErrorCode() const { return m_code; }

 private:
  std::uint32_t m_code;
};

// "System error: " with the system's text of code and the code in hexadecimal.
QString SysErrorText(std::uint32_t code);
