#pragma once
// Exceptions of the engine's streams. They never cross a thread: the worker that
// drives a stream catches them and turns them into a file error code.
#include <QString>

#include <exception>
#include <string>

// A stream operation failed; message() is the text shown to the user.
class EStreamError : public std::exception {
 public:
  explicit EStreamError(const QString& message)
      : m_message(message), m_what(message.toStdString()) {}
  const QString& message() const { return m_message; }
  const char* what() const noexcept override { return m_what.c_str(); }

 private:
  QString m_message;
  std::string m_what;
};
