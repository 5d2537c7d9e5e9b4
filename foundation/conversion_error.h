#pragma once
// The exception of text-to-number conversions that the caller asked to raise
// (HexToInt64 and its kin, numeric edit fields): the text could not be read as a
// number. what() gives the translated message as UTF-8.
#include <QString>
#include <stdexcept>

class EConversionError final : public std::runtime_error {
 public:
  explicit EConversionError(const QString& message) : std::runtime_error(message.toStdString()) {}
};
