/*
 * Converts between numbers and the texts of number fields, in both directions. A whole number goes
 * out through NumberToText, which builds one piece or one per byte, and comes back through
 * TextToNumber, which picks the input mode from the text and reads piece by piece; both take the
 * field's width from the same helper. Range checks with their error text, per-character filters
 * and the real-number conversions stand beside this path. No state is kept here, but the
 * real-number texts made with QLocale follow the default locale.
 */
#include "ui/number_format.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "foundation/engineering_text.h"
#include "foundation/number_text.h"
#include "foundation/safe_format.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"

namespace {

int BaseOf(TNumMode mode) {
  switch (mode) {
    case TNumMode::nmHex:
      return 16;
    case TNumMode::nmOctal:
      return 8;
    case TNumMode::nmBin:
      return 2;
    default:
      return 10;
  }
}

QString PrefixOf(TNumMode mode) {
  switch (mode) {
    case TNumMode::nmHex:
      return QStringLiteral("$");
    case TNumMode::nmOctal:
      return QStringLiteral("%");
    case TNumMode::nmBin:
      return QStringLiteral("!");
    default:
      return QString();
  }
}

// The digits of one byte shown in its own piece.
int ByteDigits(TNumMode mode) {
  switch (mode) {
    case TNumMode::nmHex:
      return 2;
    case TNumMode::nmBin:
      return 8;
    default:
      return 3;
  }
}

int Bits(const TNumberFormat& format) { return format.bits == 0 ? 32 : format.bits; }

// The bits of value that a field of bits bits shows in hex, octal and binary: the low
// 32 for fields up to 32 bits (as stored settings expect), else the field's width.
std::uint64_t ShownBits(std::int64_t value, int bits) {
  const auto all = static_cast<std::uint64_t>(value);
  // The field's own width is not applied here: 0x1FF in an 8-bit field keeps all nine bits.
  if (bits <= 32) return all & 0xFFFFFFFFu;
  // Shifting a 64-bit one by 64 is undefined, so full-width fields must return before the mask is
  // built.
  if (bits >= 64) return all;
  return all & ((std::uint64_t{1} << bits) - 1);
}

// The decimal modes return early with the signed value and no prefix, so -1 stays -1, while the
// other modes show the masked bits and may carry a prefix.
QString Piece(std::int64_t value, TNumMode mode, int digits, const TNumberFormat& format) {
  const std::uint64_t shown = ShownBits(value, Bits(format));
  QString text;
  switch (mode) {
    case TNumMode::nmHex:
      text = IntToHexGroups(shown, digits, format.groupDigits);
      break;
    case TNumMode::nmOctal:
      text = IntToOctStr(shown, digits, format.groupDigits);
      break;
    case TNumMode::nmBin:
      text = IntToBinStr(shown, digits, format.groupDigits);
      break;
    case TNumMode::nmDecimal:
      return IntToDecGroups(digits, format.groupDigits, false, value);
    case TNumMode::nmZeroDec:
      return IntToDecGroups(digits, format.groupDigits, true, value);
  }
  return format.prefix ? PrefixOf(mode) + text : text;
}

// A decimal piece is read as a 32-bit number in fields up to 32 bits, else as 64-bit.
bool ReadPiece(const QString& piece, TNumMode mode, int bits, std::int64_t& value) {
  switch (mode) {
    case TNumMode::nmHex:
      return TryHexToInt64(piece, value);
    case TNumMode::nmOctal:
      return TryOctToInt64(piece, value);
    case TNumMode::nmBin:
      return TryBinToInt64(piece, value);
    default: {
      bool ok = false;
      const QString digits = RemoveBlanks(piece);
      // toInt fails on overflow, so 4294967296 is refused in a 32-bit field instead of being cut
      // to 0.
      const std::int64_t n = bits > 32 ? digits.toLongLong(&ok) : digits.toInt(&ok);
      if (ok) value = n;
      return ok;
    }
  }
}

QString UnsignedIn(TNumMode mode, std::int64_t value, int bits) {
  return QString::number(ShownBits(value, bits), BaseOf(mode)).toUpper();
}

}  // namespace

int NumberDigitCount(const TNumberFormat& format) {
  if (format.mode == TNumMode::nmDecimal || format.digits != 0) return format.digits;
  // A 64-bit field is computed as 63 bits and still gets its full width: hex gives 63 / 4 + 0.5 =
  // 16.25, so 16 digits, and octal 21.5, rounded to the even 22.
  const double range = std::ldexp(1.0, std::clamp(Bits(format), 0, 63));
  // Rounded half to even, as the digit counts of the stored settings were computed.
  return static_cast<int>(std::nearbyint(std::log(range) / std::log(BaseOf(format.mode)) + 0.5));
}

QString NumberToText(std::int64_t value, const TNumberFormat& format) {
  if (!format.bytes) return Piece(value, format.mode, NumberDigitCount(format), format);
  const int count = (Bits(format) - 1) / 8 + 1;
  QStringList pieces;
  std::int64_t rest = value;
  for (int i = 0; i < count; ++i) {
    // The lowest byte is taken first, so prepending puts the highest at the left: 513 in 16 bits
    // gives 1, then 2 before it.
    pieces.prepend(Piece(rest & 0xFF, format.mode, ByteDigits(format.mode), format));
    rest /= 256;
  }
  return pieces.join(QLatin1Char('_'));
}

TNumMode InputModeOf(const QString& trimmedText, const TNumberFormat& format) {
  if (!format.prefix) return format.mode;
  const QChar first = trimmedText.isEmpty() ? QChar() : trimmedText.front();
  if (first == u'$') return TNumMode::nmHex;
  if (first == u'%') return TNumMode::nmOctal;
  if (first == u'!') return TNumMode::nmBin;
  // With prefixes on, a text without one is decimal even in a hex field: "10" there reads as ten.
  return TNumMode::nmDecimal;
}

bool IsEmptyNumberText(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() || trimmed == QLatin1String("+") || trimmed == QLatin1String("-");
}

std::int64_t TextToNumber(const QString& text, const TNumberFormat& format, bool& convertError) {
  if (IsEmptyNumberText(text)) return 0;
  const QString trimmed = text.trimmed();
  const TNumMode mode = InputModeOf(trimmed, format);
  convertError = false;
  std::int64_t result = 0;
  // The mode comes from the start of the whole text and holds for every piece. Pieces are not
  // limited to a byte: decimal "1_300" gives 1 x 256 + 300 = 556.
  for (const QString& piece : trimmed.split(QLatin1Char('_'))) {
    std::int64_t value = 0;
    if (!ReadPiece(piece, mode, Bits(format), value)) {
      convertError = true;
      value = 0;
    }
    // Unsigned arithmetic lets a long text wrap around, where signed overflow would be undefined.
    result = static_cast<std::int64_t>(static_cast<std::uint64_t>(result) * 256u +
                                       static_cast<std::uint64_t>(value));
  }
  return result;
}

// Looks at one character without its position, so "1-2" passes here and is refused only by
// TextToNumber.
bool IsValidNumberChar(QChar c, TNumMode inputMode) {
  const char16_t u = c.unicode();
  if (u < 33) return true;
  if (u > 255) return false;
  const bool digit = u >= u'0' && u <= u'9';
  switch (inputMode) {
    case TNumMode::nmHex:
      return u == u'$' || digit || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
    case TNumMode::nmOctal:
      return u == u'%' || (u >= u'0' && u <= u'7');
    case TNumMode::nmBin:
      return u == u'!' || u == u'0' || u == u'1';
    default:
      return u == u' ' || u == u'+' || u == u'-' || digit;
  }
}

std::int64_t ClampToRange(std::int64_t value, std::int64_t min, std::int64_t max) {
  // Must come before the comparisons, or equal bounds such as 0 and 0 would force every value to
  // 0.
  if (min == max) return value;
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

bool IsInRange(std::int64_t value, std::int64_t min, std::int64_t max) {
  return min == max || (min <= value && value <= max);
}

QString RangeErrorText(std::int64_t min, std::int64_t max, TNumMode mode, int bits) {
  QString range;
  if (mode == TNumMode::nmHex || mode == TNumMode::nmOctal || mode == TNumMode::nmBin) {
    // The prefix is shown whatever the field's own setting, and a negative bound appears as its
    // bits: -1 in 32-bit hex is $FFFFFFFF.
    const QString prefix = PrefixOf(mode);
    range = prefix + UnsignedIn(mode, min, bits) + QStringLiteral(" .. ") + prefix +
            UnsignedIn(mode, max, bits);
  } else if (bits > 32) {
    range = QString::number(min) + QStringLiteral(" .. ") + QString::number(max);
  } else {
    // The cast keeps the low 32 bits as a signed number: 5000000000 would appear as 705032704.
    range = QString::number(static_cast<std::int32_t>(min)) + QStringLiteral(" .. ") +
            QString::number(static_cast<std::int32_t>(max));
  }
  return Tr("Range check error") + QStringLiteral(" (") + range + QLatin1Char(')');
}

QString NumFloatToStr(TNumFloatFormat format, int precision, int digits, double value) {
  QLocale locale;
  switch (format) {
    case TNumFloatFormat::ffNormalized:
      return FloatToEngStr(precision, QChar(), value);
    case TNumFloatFormat::ffPrefix:
      return FloatToPrefixStr(precision, QStringLiteral(" "), QChar(), value);
    case TNumFloatFormat::ffCurrency:
      return locale.toCurrencyString(value, QString(), digits);
    case TNumFloatFormat::ffNumber:
      locale.setNumberOptions(QLocale::DefaultNumberOptions);
      return locale.toString(value, 'f', digits);
    case TNumFloatFormat::ffExponent:
      break;
    case TNumFloatFormat::ffGeneral:
      locale.setNumberOptions(QLocale::OmitGroupSeparator);
      return locale.toString(value, 'g', precision);
    case TNumFloatFormat::ffFixed:
      // Fixed form while the integer part fits the precision, else the exponent form.
      if (std::fabs(value) < std::pow(10.0, precision)) {
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value, 'f', digits);
      }
      break;
  }
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // precision counts significant digits but 'E' takes decimals, hence one less: 3 gives 1.23E+04.
  return locale.toString(value, 'E', std::max(0, precision - 1));
}

bool TextToFloat(const QString& text, TNumFloatFormat format, double stored, double& value) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() || trimmed == QLatin1String("+") || trimmed == QLatin1String("-")) {
    // An emptied field falls back to the stored number and counts as success, so the caller sees
    // no error.
    value = stored;
    return true;
  }
  if (format == TNumFloatFormat::ffPrefix) return PrefixStrToFloat(text, value);
  return TryReadDecimal(RemoveBlanks(text), QChar(), value);
}

QString FloatErrorText(const QString& text) {
  return SafeFormat(Tr("'%s' is not a valid floating point value"), text);
}

bool IsValidFloatChar(QChar c, QChar decSep) {
  const char16_t u = c.unicode();
  return u < 33 || u == u'+' || u == u'-' || (u >= u'0' && u <= u'9') || u == u'E' || u == u'e' ||
         c == DecimalSeparatorOr(decSep);
}
