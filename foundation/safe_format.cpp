/*
 * Expands patterns with "%" specifiers from a list of typed arguments, checking each type instead
 * of relying on the caller. TryFormat copies plain text and hands each specifier to one
 * TSpecReader, which parses it and picks the argument; Convert makes the text, and TryFormat pads
 * it to the width. The reader lives for the whole pattern, since its argument position carries
 * over from one specifier to the next. Any misfit ends the work with false, and SafeFormat then
 * returns an error text containing the raw pattern.
 */
#include "foundation/safe_format.h"

#include <QLocale>
#include <cmath>
#include <optional>

#include "foundation/translate.h"

namespace {

// -1 means "not given": such a width never pads, and such a precision selects the default of the
// type.
struct TSpec {
  bool leftAlign = false;
  int width = -1;
  int precision = -1;
  QChar type;
};

// Doubles and strings are refused, not converted. An unsigned value above the signed range turns
// negative here, so 'd' prints unsigned arguments from the original value.
std::optional<std::int64_t> AsInteger(const TFormatArg::Value& v) {
  if (auto p = std::get_if<std::int64_t>(&v)) return *p;
  if (auto p = std::get_if<std::uint64_t>(&v)) return static_cast<std::int64_t>(*p);
  return std::nullopt;
}

std::optional<double> AsFloat(const TFormatArg::Value& v) {
  if (auto p = std::get_if<double>(&v)) return *p;
  if (auto p = std::get_if<std::int64_t>(&v)) return static_cast<double>(*p);
  if (auto p = std::get_if<std::uint64_t>(&v)) return static_cast<double>(*p);
  return std::nullopt;
}

// The bit pattern shown by %u and %x: a negative value that fits 32 bits shows as
// its 32-bit two's complement, as the suite's codes are 32-bit values.
std::uint64_t UnsignedBits(const TFormatArg::Value& v) {
  if (auto p = std::get_if<std::uint64_t>(&v)) return *p;
  // Needs an integer argument: std::get would throw for a double or string, so Convert calls
  // AsInteger first.
  const std::int64_t i = std::get<std::int64_t>(v);
  // -1 becomes 4294967295, or FFFFFFFF in hex; -2147483649 no longer fits 32 bits and shows as
  // FFFFFFFF7FFFFFFF.
  if (i < 0 && i >= INT32_MIN) return static_cast<std::uint32_t>(static_cast<std::int32_t>(i));
  return static_cast<std::uint64_t>(i);
}

// The sign is not counted as a digit: -5 with precision 3 gives "-005". Longer numbers are not
// cut.
QString ZeroPadded(QString digits, int precision) {
  bool negative = digits.startsWith(QLatin1Char('-'));
  if (negative) digits.remove(0, 1);
  if (precision > digits.size())
    digits.prepend(QString(precision - digits.size(), QLatin1Char('0')));
  return negative ? QLatin1Char('-') + digits : digits;
}

std::optional<QString> Convert(const TSpec& spec, const TFormatArg::Value& v) {
  // Used by 'n' alone, for the user's separators; the other number types go through
  // QString::number, which ignores the locale.
  const QLocale locale;
  switch (spec.type.toLower().unicode()) {
    case 'd': {
      auto i = AsInteger(v);
      if (!i) return std::nullopt;
      if (std::holds_alternative<std::uint64_t>(v))
        return ZeroPadded(QString::number(std::get<std::uint64_t>(v)), spec.precision);
      return ZeroPadded(QString::number(*i), spec.precision);
    }
    case 'u':
      if (!AsInteger(v)) return std::nullopt;
      return ZeroPadded(QString::number(UnsignedBits(v)), spec.precision);
    case 'x':
      if (!AsInteger(v)) return std::nullopt;
      return ZeroPadded(QString::number(UnsignedBits(v), 16).toUpper(), spec.precision);
    case 'f':
    case 'e':
    case 'g':
    case 'n': {
      auto f = AsFloat(v);
      if (!f) return std::nullopt;
      const QChar t = spec.type.toLower();
      if (t == QLatin1Char('n'))
        return locale.toString(*f, 'f', spec.precision < 0 ? 2 : spec.precision);
      if (t == QLatin1Char('f'))
        return QString::number(*f, 'f', spec.precision < 0 ? 2 : spec.precision);
      // Precision counts all digits here, while Qt wants those after the point: 1234.5 with
      // precision 3 passes 2 and gives "1.23E+03".
      if (t == QLatin1Char('e'))
        return QString::number(*f, 'E', spec.precision < 0 ? 14 : std::max(0, spec.precision - 1));
      return QString::number(*f, 'g', spec.precision < 0 ? 15 : std::max(1, spec.precision));
    }
    case 's': {
      auto s = std::get_if<QString>(&v);
      if (!s) return std::nullopt;
      return spec.precision >= 0 ? s->left(spec.precision) : *s;
    }
    default:
      return std::nullopt;
  }
}

// Reads the format specifiers of a pattern, "%" [index ":"] ["-"] [width] ["." precision]
// type, where width and precision may be "*" (taken from the next argument), and
// takes the arguments they use in turn.
class TSpecReader {
 public:
  TSpecReader(const QString& pattern, const TFormatArgs& args) : m_pattern(pattern), m_args(args) {}

  // Reads the specifier after the "%" at pos, leaving pos on its type letter, and takes
  // its argument into value. False: the pattern or the arguments do not fit.
  bool Read(qsizetype& pos, TSpec& spec, const TFormatArg::Value*& value) {
    // Optional "index:"; a number not followed by ":" is the width.
    int number = -1;
    // In "%8d" no ":" follows the 8, so pos goes back and the 8 is read again as the width.
    const qsizetype start = pos;
    if (ReadNumber(pos, number) && At(pos, u':')) {
      // An explicit index also moves the running position: "%1:s %s" takes arguments 1 and 2,
      // counted from 0.
      m_argIndex = number;
      ++pos;
    } else {
      pos = start;
    }
    if (At(pos, u'-')) {
      spec.leftAlign = true;
      ++pos;
    }
    if (!ReadSize(pos, spec.width)) return false;
    if (At(pos, u'.')) {
      ++pos;
      // A "." without digits therefore means precision 0, not the default.
      spec.precision = 0;
      if (!ReadSize(pos, spec.precision)) return false;
    }
    if (pos >= m_pattern.size() || m_argIndex >= m_args.size()) return false;
    spec.type = m_pattern[pos];
    value = &m_args[m_argIndex++].value();
    return true;
  }

 private:
  bool At(qsizetype pos, char16_t c) const { return pos < m_pattern.size() && m_pattern[pos] == c; }

  // A width or precision: "*" takes the next argument, digits are read, nothing keeps
  // target. False: "*" without an integer argument.
  bool ReadSize(qsizetype& pos, int& target) {
    if (!At(pos, u'*')) {
      ReadNumber(pos, target);
      return true;
    }
    ++pos;
    if (m_argIndex >= m_args.size()) return false;
    const auto i = AsInteger(m_args[m_argIndex++].value());
    if (!i) return false;
    // Values below -1 become "not given", and the upper limit of 1048576 keeps a wild argument
    // from demanding a huge padding.
    target = static_cast<int>(std::clamp<std::int64_t>(*i, -1, 1 << 20));
    return true;
  }

  bool ReadNumber(qsizetype& pos, int& target) const {
    std::int64_t value = 0;
    bool any = false;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give no value
    // from 0 to 9; hence the ASCII limit.
    while (pos < m_pattern.size() && m_pattern[pos].isDigit() && m_pattern[pos].unicode() < 128) {
      // Capped after each digit, so a run of digits of any length cannot overflow.
      value = std::min<std::int64_t>(value * 10 + (m_pattern[pos].unicode() - '0'), 1 << 20);
      ++pos;
      any = true;
    }
    if (any) target = static_cast<int>(value);
    return any;
  }

  const QString& m_pattern;
  const TFormatArgs& m_args;
  qsizetype m_argIndex = 0;
};

}  // namespace

bool TryFormat(const QString& pattern, const TFormatArgs& args, QString& result) {
  QString out;
  out.reserve(pattern.size() + 16);
  TSpecReader reader(pattern, args);
  for (qsizetype pos = 0; pos < pattern.size(); ++pos) {
    const QChar c = pattern[pos];
    if (c != QLatin1Char('%')) {
      out += c;
      continue;
    }
    if (++pos >= pattern.size()) return false;
    if (pattern[pos] == QLatin1Char('%')) {
      out += QLatin1Char('%');
      continue;
    }
    TSpec spec;
    const TFormatArg::Value* value = nullptr;
    if (!reader.Read(pos, spec, value)) return false;
    auto text = Convert(spec, *value);
    if (!text) return false;
    // The width is a minimum: longer text is kept whole.
    if (spec.width > text->size()) {
      const QString fill(spec.width - text->size(), QLatin1Char(' '));
      *text = spec.leftAlign ? *text + fill : fill + *text;
    }
    out += *text;
  }
  // Assigned only on success, so a failed call leaves the caller's result as it was.
  result = out;
  return true;
}

QString SafeFormat(const QString& pattern, const TFormatArgs& args) {
  QString result;
  if (TryFormat(pattern, args, result)) return result;
  return Tr("Format error: ") + pattern;
}
