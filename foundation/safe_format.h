#pragma once
// Formatting of message patterns in the suite's "%" syntax:
//
//   %[index:][-][width][.precision]type     with type one of d u x e f g n s
//
// "%%" is a percent sign. index (0-based) selects the argument and the following
// specifiers continue after it; width and precision may be "*" (taken from the
// next integer argument). d and u give decimals, x upper-case hexadecimal (the
// precision is a minimum digit count), f, e, g and n fixed, scientific, general and
// grouped numbers (precision = decimals, default 2), s a text (precision = maximum
// length).
//
// Catalogue texts are never handed to printf: every message is built here, and a
// pattern whose arguments do not fit never crashes or throws.
#include <QList>
#include <QString>
#include <cstdint>
#include <type_traits>
#include <variant>

// One argument of a format pattern: an integer, a floating-point number or a text.
class TFormatArg final {
 public:
  using Value = std::variant<std::int64_t, std::uint64_t, double, QString>;

  template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
  TFormatArg(T v) : m_value(static_cast<std::int64_t>(v)) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>, int> = 0>
  TFormatArg(T v) : m_value(static_cast<std::uint64_t>(v)) {}
  TFormatArg(double v) : m_value(v) {}
  TFormatArg(const QString& v) : m_value(v) {}
  TFormatArg(const char* utf8) : m_value(QString::fromUtf8(utf8)) {}

  const Value& value() const { return m_value; }

 private:
  Value m_value;
};

using TFormatArgs = QList<TFormatArg>;

// Fills args into pattern. Returns false, and leaves result untouched, when the
// pattern is malformed or an argument is missing or of the wrong kind.
bool TryFormat(const QString& pattern, const TFormatArgs& args, QString& result);

// Fills args into pattern; when that fails the result is the translated text
// "Format error: " followed by the pattern. Never throws.
QString SafeFormat(const QString& pattern, const TFormatArgs& args);

template <typename... A>
QString SafeFormat(const QString& pattern, const A&... args) {
  return SafeFormat(pattern, TFormatArgs{TFormatArg(args)...});
}
