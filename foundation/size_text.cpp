/*
 * Turns byte counts into short texts with a unit and reads such texts back. Writing goes through
 * AppendSizeStr, which picks unit and decimals; the other writers wrap it or add the program's
 * unit setting. StrToSize peels the suffix from the right, first "B", then "i", then the unit
 * letter, and multiplies what is left. Whole numbers take an integer path there and fractions a
 * floating-point one, and size is assigned only on success.
 */
#include "foundation/size_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/number_text.h"
#include "foundation/program_state.h"

namespace {

struct TUnits {
  const char* kilo;
  const char* mega;
  const char* giga;
};

constexpr TUnits kDecimalUnits{"kB", "MB", "GB"};
constexpr TUnits kBinaryUnits{"KiB", "MiB", "GiB"};

// An optional sign followed by at least one ASCII digit; a lone "-" is refused, as are digits of
// other scripts.
bool IsWholeNumber(const QString& t) {
  const qsizetype start = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
  if (t.size() <= start) return false;
  for (qsizetype i = start; i < t.size(); ++i)
    if (t[i].unicode() < '0' || t[i].unicode() > '9') return false;
  return true;
}

int DecimalsFor(double v) { return v < 10 ? 2 : v < 100 ? 1 : 0; }

// QString::number writes a point in any locale, so the separator is replaced last. Trimming is all
// or nothing: "2.00" becomes "2", while "1.50" keeps its zero.
QString WithDecimals(double v, int decimals, bool trimZeros, QChar decSep) {
  QString text = QString::number(v, 'f', decimals);
  if (trimZeros && decimals > 0) {
    const QString fraction = text.mid(text.size() - decimals);
    if (fraction.count(u'0') == decimals) return text.left(text.size() - decimals - 1);
  }
  return text.replace(u'.', DecimalSeparatorOr(decSep));
}

}  // namespace

QString SizeToStr(bool decimal, bool trimZeros, QChar decSep, std::int64_t size) {
  QString text;
  AppendSizeStr(decimal, trimZeros, decSep, size, text);
  return text;
}

void AppendSizeStr(bool decimal, bool trimZeros, QChar decSep, std::int64_t size, QString& out) {
  const std::int64_t base = decimal ? 1000 : 1024;
  // Negative sizes end here too, whatever their magnitude. The longest 64-bit number has 20
  // characters, so 24 are enough and to_chars cannot run out of room.
  if (size < base) {
    // The size of most files in a long list: its digits go straight into out.
    std::array<char, 24> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), size);
    out += QLatin1String(digits.data(), written.ptr - digits.data());
    out += QLatin1String(" B");
    return;
  }
  const TUnits& units = decimal ? kDecimalUnits : kBinaryUnits;
  double v = static_cast<double>(size) / static_cast<double>(base);
  const char* unit = units.kilo;
  int decimals = DecimalsFor(v);
  // 2500000 in decimal units is 2500 after the first division, which is still 1000 or more, so it
  // is divided again and becomes "2.50 MB".
  if (v >= base) {
    v /= static_cast<double>(base);
    unit = units.mega;
    decimals = DecimalsFor(v);
    if (v >= base) {
      v /= static_cast<double>(base);
      unit = units.giga;
      // G is the last unit, so the number may grow without limit: 5 TiB is written as "5120.00
      // GiB".
      decimals = 2;
    }
  }
  out += WithDecimals(v, decimals, trimZeros, decSep);
  out += QLatin1Char(' ');
  out += QLatin1String(unit);
}

QString SizeToText(bool trimZeros, std::int64_t size) {
  return SizeToStr(ProgramState().ProgramSettings.LogSettings.DecimalSizes, trimZeros, QChar(),
                   size);
}

void AppendSizeText(bool trimZeros, std::int64_t size, QString& out) {
  AppendSizeStr(ProgramState().ProgramSettings.LogSettings.DecimalSizes, trimZeros, QChar(), size,
                out);
}

bool StrToSize(const QString& text, std::int64_t& size, QChar decSep) {
  QString t = text.trimmed();
  if (t.isEmpty()) {
    size = 0;
    return true;
  }
  // The suffix must come off in this order: "KiB" loses "B", then "i", which leaves "K" for the
  // unit test.
  if (t.endsWith(u'B') || t.endsWith(u'b')) t.chop(1);
  std::int64_t base = 1000;
  if (t.endsWith(u'i') || t.endsWith(u'I')) {
    t.chop(1);
    base = 1024;
  }
  t = t.trimmed();
  if (t.isEmpty()) return false;

  int power = 0;
  const QChar last = t.back().toUpper();
  if (last.unicode() < '0' || last.unicode() > '9') {
    // indexOf gives -1 for an unknown letter, so adding 1 yields 0 for "no such unit" and 1 to 4
    // for K to T.
    power = QStringView(u"KMGT").indexOf(last) + 1;
    if (power == 0) return false;
    // Only blanks may stand between the number and its unit letter.
    t = t.chopped(1).trimmed();
  }
  const double factor = std::pow(static_cast<double>(base), power);

  // Whole numbers are read exactly, so that every 64-bit size survives the trip.
  if (IsWholeNumber(t)) {
    bool ok = false;
    const qlonglong whole = t.toLongLong(&ok, 10);
    const std::int64_t unit = static_cast<std::int64_t>(factor);
    // Comparing before multiplying avoids signed overflow. For "T" the limit is 9223372, so
    // "9000000T" passes and "10000000T" is refused.
    const std::int64_t limit = std::numeric_limits<std::int64_t>::max() / unit;
    if (!ok || whole > limit || whole < -limit) return false;
    size = whole * unit;
    return true;
  }
  double number = 0;
  if (!TryReadDecimal(t, decSep, number)) return false;
  // Fractions end on the nearest byte: "0.0006K" is 0.6 and gives 1. The negated comparison below
  // also refuses a NaN, which a plain "too large" test would let through.
  const double product = std::round(number * factor);
  // 2^63 is exactly representable; everything from it on does not fit.
  if (!(std::abs(product) < 9223372036854775808.0)) return false;
  size = static_cast<std::int64_t>(product);
  return true;
}
