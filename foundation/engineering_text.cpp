/*
 * Writes numbers with an exponent or prefix in steps of three, and reads the prefixed form back.
 * Both writers pick an exponent index, scale the value by it and turn the result into digits, then
 * add the exponent or the letter. The reader goes the other way, from letter to index to exponent,
 * so the formula 3 * index - 18 and the order of kPrefixes must stay in step.
 */
#include "foundation/engineering_text.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/number_text.h"

namespace {

// Prefix letters by exponent index 1..10 (index 6: no prefix; 10^(3 * index - 18)).
constexpr std::array<char16_t, 11> kPrefixes = {0,    u'f', u'p', u'n', u'\u00b5', u'm',
                                                u' ', u'k', u'M', u'G', u'T'};
constexpr int kNoPrefix = 6;

// Zero and values outside the range get no prefix. The limits lie slightly below the round
// numbers: 0.0001 already counts as 0.1 milli and 999 as 0.999 kilo.
int ExponentIndex(double value) {
  const double a = std::abs(value);
  if (a < 1e-15 || a > 1e15) return kNoPrefix;
  // Each limit reached moves one step up: 4.7e-6 starts at 2, passes two limits and ends at 4,
  // which is 10^-6.
  int index = a < 9.99e-14 ? 1 : 2;
  for (double threshold : {9.99e-11, 9.99e-8, 9.99e-5, 0.0999, 999.0, 999000.0, 9.99e8, 9.99e11})
    if (a >= threshold) ++index;
  return index;
}

// value * 10^exponent, dividing for negative exponents: powers of ten above 1 are
// exact doubles, their inverses are not.
double TimesPowerOfTen(double value, int exponent) {
  return exponent >= 0 ? value * std::pow(10.0, exponent) : value / std::pow(10.0, -exponent);
}

double Scaled(double value, int index) { return TimesPowerOfTen(value, 18 - 3 * index); }

// value with s significant digits: its integer digits, sep and the rest. The
// count of integer digits is taken after rounding, so 9.9996 with 4 digits is
// "10.00", and values of more than s integer digits are filled with zeros.
QString SignificantText(double value, int s, QChar sep) {
  const double a = std::abs(value);
  // Values below 1 count no integer digits, which also keeps zero away from the logarithm.
  int k = a < 1 ? 0 : static_cast<int>(std::floor(std::log10(a))) + 1;
  const double limit = std::pow(10.0, s);
  double digits = std::round(a * std::pow(10.0, s - k));
  // Rounding can add a digit: 9.99996 with 4 digits gives 10000, so k becomes 2 and the second
  // rounding gives 1000, written "10.00".
  if (digits >= limit) digits = std::round(a * std::pow(10.0, s - ++k));
  const QString text = QString::number(digits, 'f', 0).rightJustified(s, u'0');
  QString out;
  if (k <= 0)
    out = QLatin1Char('0') + sep + text;
  else if (k < s)
    out = text.left(k) + sep + text.mid(k);
  else
    out = text + QString(k - s, u'0');
  // A value rounded to zero loses its sign, so -1e-20 is "0.0000".
  return value < 0 && digits > 0 ? QLatin1Char('-') + out : out;
}

QString RoundedInteger(double value) { return QString::number(std::round(value), 'f', 0); }

}  // namespace

QString FloatToEngStr(int digits, QChar decSep, double value) {
  if (!std::isfinite(value)) return QString::number(value);
  if (digits == 1) return RoundedInteger(value);
  const QChar sep = DecimalSeparatorOr(decSep);
  const int index = ExponentIndex(value);
  QString text =
      SignificantText(Scaled(value, index), digits == 0 ? 4 : std::clamp(digits, 2, 8), sep);
  // This runs before the exponent is added and only when there is a separator, so zeros of the
  // exponent or of an integer are kept: "1.000" becomes "1".
  if (digits == 0 && text.contains(sep)) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(sep)) text.chop(1);
  }
  if (index != kNoPrefix) text += QLatin1Char('E') + QString::number(3 * index - 18);
  return text;
}

QString FloatToPrefixStr(int digits, const QString& prefixSep, QChar decSep, double value) {
  if (!std::isfinite(value)) return QString::number(value);
  if (digits == 1) return RoundedInteger(value);
  const int index = ExponentIndex(value);
  QString text =
      SignificantText(Scaled(value, index), std::clamp(digits, 2, 8), DecimalSeparatorOr(decSep));
  if (index != kNoPrefix) text += prefixSep + QChar(kPrefixes[index]);
  return text;
}

bool PrefixStrToFloat(const QString& text, double& value, QChar decSep) {
  QString t = text.trimmed();
  if (t.isEmpty()) {
    value = 0;
    return true;
  }
  int exponent = 0;
  const char16_t last = t.back().unicode();
  if (last < u'0' || last > u'9') {
    // The search skips entry 0, a filler that is no prefix. Case counts, so "5 K" is refused.
    const auto it = std::find(kPrefixes.begin() + 1, kPrefixes.end(), last);
    const int index = static_cast<int>(it - kPrefixes.begin());
    if (it == kPrefixes.end() || index == kNoPrefix) return false;
    exponent = 3 * index - 18;
    t.chop(1);
    t = t.trimmed();
  }
  double number = 0;
  if (!TryReadDecimal(t, decSep, number)) return false;
  // value is set only once everything has been read. "5m" has index 5 and exponent -3, so 5 is
  // divided by 1000.
  value = TimesPowerOfTen(number, exponent);
  return true;
}
