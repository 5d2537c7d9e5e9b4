#include "foundation/safe_format.h"

#include "foundation/translate.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace {

struct TSpec {
  bool leftAlign = false;
  int width = -1;
  int precision = -1;
  QChar type;
};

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
  const std::int64_t i = std::get<std::int64_t>(v);
  if (i < 0 && i >= INT32_MIN) return static_cast<std::uint32_t>(static_cast<std::int32_t>(i));
  return static_cast<std::uint64_t>(i);
}

QString ZeroPadded(QString digits, int precision) {
  bool negative = digits.startsWith(QLatin1Char('-'));
  if (negative) digits.remove(0, 1);
  if (precision > digits.size()) digits.prepend(QString(precision - digits.size(), QLatin1Char('0')));
  return negative ? QLatin1Char('-') + digits : digits;
}

std::optional<QString> Convert(const TSpec& spec, const TFormatArg::Value& v) {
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
    case 'f': case 'e': case 'g': case 'n': {
      auto f = AsFloat(v);
      if (!f) return std::nullopt;
      const QChar t = spec.type.toLower();
      if (t == QLatin1Char('n'))
        return locale.toString(*f, 'f', spec.precision < 0 ? 2 : spec.precision);
      if (t == QLatin1Char('f'))
        return QString::number(*f, 'f', spec.precision < 0 ? 2 : spec.precision);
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

}  // namespace

bool TryFormat(const QString& pattern, const TFormatArgs& args, QString& result) {
  QString out;
  out.reserve(pattern.size() + 16);
  qsizetype argIndex = 0;
  const qsizetype n = pattern.size();

  auto nextInt = [&](int& target) {
    if (argIndex >= args.size()) return false;
    auto i = AsInteger(args[argIndex++].value());
    if (!i) return false;
    target = static_cast<int>(std::clamp<std::int64_t>(*i, -1, 1 << 20));
    return true;
  };
  auto readNumber = [&](qsizetype& pos, int& target) {
    std::int64_t value = 0;
    bool any = false;
    while (pos < n && pattern[pos].isDigit() && pattern[pos].unicode() < 128) {
      value = std::min<std::int64_t>(value * 10 + (pattern[pos].unicode() - '0'), 1 << 20);
      ++pos;
      any = true;
    }
    if (any) target = static_cast<int>(value);
    return any;
  };

  for (qsizetype pos = 0; pos < n; ++pos) {
    const QChar c = pattern[pos];
    if (c != QLatin1Char('%')) {
      out += c;
      continue;
    }
    if (++pos >= n) return false;
    if (pattern[pos] == QLatin1Char('%')) {
      out += QLatin1Char('%');
      continue;
    }
    TSpec spec;
    // Optional "index:"; a number not followed by ":" is the width.
    int number = -1;
    const qsizetype start = pos;
    if (readNumber(pos, number) && pos < n && pattern[pos] == QLatin1Char(':')) {
      argIndex = number;
      ++pos;
    } else {
      pos = start;
    }
    if (pos < n && pattern[pos] == QLatin1Char('-')) {
      spec.leftAlign = true;
      ++pos;
    }
    if (pos < n && pattern[pos] == QLatin1Char('*')) {
      if (!nextInt(spec.width)) return false;
      ++pos;
    } else {
      readNumber(pos, spec.width);
    }
    if (pos < n && pattern[pos] == QLatin1Char('.')) {
      ++pos;
      spec.precision = 0;
      if (pos < n && pattern[pos] == QLatin1Char('*')) {
        if (!nextInt(spec.precision)) return false;
        ++pos;
      } else {
        readNumber(pos, spec.precision);
      }
    }
    if (pos >= n || argIndex >= args.size()) return false;
    spec.type = pattern[pos];
    auto text = Convert(spec, args[argIndex++].value());
    if (!text) return false;
    if (spec.width > text->size()) {
      const QString fill(spec.width - text->size(), QLatin1Char(' '));
      *text = spec.leftAlign ? *text + fill : fill + *text;
    }
    out += *text;
  }
  result = out;
  return true;
}

QString SafeFormat(const QString& pattern, const TFormatArgs& args) {
  QString result;
  if (TryFormat(pattern, args, result)) return result;
  return Tr("Format error: ") + pattern;
}
