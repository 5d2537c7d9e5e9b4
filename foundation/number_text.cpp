/*
 * Turns 64-bit integers into padded and grouped text and reads such texts back, along with decimal
 * fractions. The hexadecimal, octal and binary readers share one parser, told apart by a prefix
 * character and a bit count per digit, and the raising forms wrap that parser. The writers combine
 * left padding with separators counted from the right; which of the two runs first decides whether
 * the separators count towards the width.
 */
#include "foundation/number_text.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/conversion_error.h"
#include "foundation/safe_format.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"

namespace {

// ASCII digits only; QChar::isDigit also accepts the digits of other scripts.
bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Reads "[-][prefix]digits" in the base 2^bits, blanks ignored, up to 64 bits.
bool TryReadPowerOfTwoBase(const QString& text, QChar prefix, int bits, std::int64_t& value) {
  const QString t = RemoveBlanks(text);
  qsizetype i = 0;
  // The sign has to come before the prefix: "-$1F" reads as -31, while in "$-1" the "-" is met as
  // a digit and refused.
  const bool negative = i < t.size() && t[i] == u'-';
  if (negative) ++i;
  if (i < t.size() && t[i] == prefix) ++i;
  if (i >= t.size()) return false;
  std::uint64_t acc = 0;
  for (; i < t.size(); ++i) {
    const int d = HexDigitValue(t[i]);
    // The top bits are tested before the shift would push them out, so leading zeros cost nothing.
    // Octal 22-digit texts may start with 1 but not with 2, which would need a 65th bit.
    if (d < 0 || d >= (1 << bits) || (acc >> (64 - bits)) != 0) return false;
    acc = (acc << bits) | static_cast<std::uint64_t>(d);
  }
  // Unsigned negation wraps instead of overflowing, so "-8000000000000000" gives the smallest
  // int64.
  value = static_cast<std::int64_t>(negative ? 0 - acc : acc);
  return true;
}

std::int64_t ReadOrRaise(const QString& text, QChar prefix, int bits, const char* message) {
  std::int64_t value = 0;
  // text is only an argument of the format, so a "%" inside it reaches the message unchanged.
  if (!TryReadPowerOfTwoBase(text, prefix, bits, value))
    throw EConversionError(SafeFormat(Tr(message), text));
  return value;
}

QString Digits(std::uint64_t value, int base, int digits, int group) {
  // Zeros go in before grouping, so they are grouped too: 0xABCDEF with 8 digits in groups of 4
  // becomes "00ABCDEF", then "00AB CDEF".
  const QString text = PadLeftChars(QString::number(value, base).toUpper(), u'0', digits);
  return InsertGroupSeparator(text, group, u' ');
}

}  // namespace

QString IntToDecStr(int width, std::int64_t value) {
  QString text = QString::number(value);
  if (width < 0) {
    const QString sep = QLocale().groupSeparator();
    if (!sep.isEmpty()) text = InsertGroupSeparator(text, 3, sep[0]);
  }
  return PadLeftChars(text, u' ', std::abs(width));
}

QString IntToZeroStr(int digits, std::int64_t value) {
  // The smallest int64 has no positive counterpart, so its magnitude is formed unsigned.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const QString text = PadLeftChars(QString::number(magnitude), u'0', digits);
  return value < 0 ? QLatin1Char('-') + text : text;
}

QString InsertGroupSeparator(const QString& text, int groupLen, QChar sep) {
  if (groupLen <= 0) return text;
  const qsizetype start = text.startsWith(u'-') ? 1 : 0;
  QString out = text;
  // Going from right to left keeps the positions still to come valid after each insert. Stopping
  // at start prevents "-,123".
  for (qsizetype pos = out.size() - groupLen; pos > start; pos -= groupLen) out.insert(pos, sep);
  return out;
}

QString IntToHexGroups(std::uint64_t value, int digits, int group) {
  return Digits(value, 16, digits, group);
}

QString IntToOctStr(std::uint64_t value, int digits, int group) {
  return Digits(value, 8, digits, group);
}

QString IntToBinStr(std::uint64_t value, int digits, int group) {
  return Digits(value, 2, digits, group);
}

QString IntToDecGroups(int widthOrDigits, int group, bool zeroFilled, std::int64_t value) {
  // Here the digit count excludes the separators: 6 digits of 1234 give "001 234", seven
  // characters.
  if (zeroFilled) return InsertGroupSeparator(IntToZeroStr(widthOrDigits, value), group, u' ');
  return PadLeftChars(InsertGroupSeparator(QString::number(value), group, u' '), u' ',
                      std::abs(widthOrDigits));
}

bool TryHexToInt64(const QString& text, std::int64_t& value) {
  return TryReadPowerOfTwoBase(text, u'$', 4, value);
}

bool TryOctToInt64(const QString& text, std::int64_t& value) {
  return TryReadPowerOfTwoBase(text, u'%', 3, value);
}

bool TryBinToInt64(const QString& text, std::int64_t& value) {
  return TryReadPowerOfTwoBase(text, u'!', 1, value);
}

std::int64_t HexToInt64(const QString& text) {
  return ReadOrRaise(text, u'$', 4, "%s is not a valid hex value");
}

std::int64_t OctToInt64(const QString& text) {
  return ReadOrRaise(text, u'%', 3, "%s is not a valid octal value");
}

std::int64_t BinToInt64(const QString& text) {
  return ReadOrRaise(text, u'!', 1, "%s is not a valid binary value");
}

QString PadLeftChars(const QString& text, QChar c, qsizetype length) {
  return text.size() >= length ? text : QString(length - text.size(), c) + text;
}

std::int64_t PowerOf2(int n) {
  // Shifting by 64 or more, or by a negative count, is undefined, hence the clamp.
  return static_cast<std::int64_t>(std::uint64_t{1} << std::clamp(n, 0, 63));
}

QChar DecimalSeparatorOr(QChar decSep) {
  if (!decSep.isNull()) return decSep;
  const QString point = QLocale().decimalPoint();
  return point.isEmpty() ? QChar(u'.') : point[0];
}

bool TryReadDecimal(const QString& text, QChar decSep, double& value) {
  const QChar sep = DecimalSeparatorOr(decSep);
  QString plain;
  qsizetype i = 0;
  const qsizetype n = text.size();
  if (i < n && (text[i] == u'-' || text[i] == u'+')) plain += text[i++];
  const auto readDigits = [&] {
    const qsizetype start = i;
    while (i < n && IsDigit(text[i])) plain += text[i++];
    return i > start;
  };
  bool mantissaDigits = readDigits();
  if (i < n && text[i] == sep) {
    plain += u'.';
    ++i;
    // readDigits must stand first: after "1." a short-circuit would skip it and leave the "5" of
    // "1.5" unread.
    mantissaDigits = readDigits() || mantissaDigits;
  }
  if (!mantissaDigits) return false;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    plain += u'e';
    ++i;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) plain += text[i++];
    if (!readDigits()) return false;
  }
  if (i != n) return false;
  bool ok = false;
  const double v = plain.toDouble(&ok);
  // "1e999" is well formed but has no finite double, so it is refused before value is touched.
  if (!ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}
