#pragma once
// The exception of text-to-number conversions that the caller asked to raise
// (HexToInt64 and its kin, numeric edit fields): the text could not be read as a
// number. what() gives the message as UTF-8; Message() the translated text.
#include <QString>
#include <stdexcept>

class EConversionError final : public std::runtime_error {
 public:
  explicit EConversionError(const QString& message)
      : std::runtime_error(message.toStdString()), m_message(message) {}
  const QString& Message() const { return m_message; }

 private:
  QString m_message;
};
