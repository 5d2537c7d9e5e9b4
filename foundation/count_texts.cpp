/*
 * Picks the text that suits a count and fills it through SafeFormat. An ungrouped count goes in as
 * an integer with the pattern as it stands; a grouped one goes in as a double with the pattern
 * rewritten by GroupedCountPattern. Pattern and argument type must change together, because the n
 * format takes a floating-point number.
 */
#include "foundation/count_texts.h"

#include "foundation/safe_format.h"

QString GroupedCountPattern(const QString& pattern) {
  QString out;
  out.reserve(pattern.size() + 8);
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    out += pattern[i];
    if (pattern[i] != QLatin1Char('%')) continue;
    qsizetype j = i + 1;
    // An escaped percent sign is copied as a pair, so its second half cannot start a placeholder:
    // "%%u" stays as it is.
    if (j < pattern.size() && pattern[j] == QLatin1Char('%')) {
      out += pattern[j];
      i = j;
      continue;
    }
    while (j < pattern.size() && pattern[j].unicode() >= '0' && pattern[j].unicode() <= '9') ++j;
    if (j > i + 1) {
      // Digits without a colon are a width, not an index. Such a placeholder, for example "%5u",
      // stays unchanged, and the loop copies its remaining characters one by one.
      if (j >= pattern.size() || pattern[j] != QLatin1Char(':')) continue;
      ++j;
    }
    if (j < pattern.size() && pattern[j] == QLatin1Char('u')) {
      // Keeps what stands between the percent sign and the u: "%0:u" becomes "%0:.0n" and "%u"
      // becomes "%.0n".
      out += pattern.mid(i + 1, j - i - 1) + QLatin1String(".0n");
      i = j;
    }
  }
  return out;
}

namespace {

// 9999 stays plain and 10000 is the first grouped number; negative counts are never grouped.
bool UseGrouping(bool grouping, std::int64_t n) { return grouping && n > 9999; }

}  // namespace

QString FormatCount(const QString& zeroText, const QString& oneText, const QString& pattern,
                    bool grouping, std::int64_t n) {
  // The text is returned without formatting, so a percent sign in it shows as written.
  if (n == 1) return oneText;
  if (n == 0 && !zeroText.isEmpty()) return zeroText;
  if (UseGrouping(grouping, n))
    return SafeFormat(GroupedCountPattern(pattern), static_cast<double>(n));
  return SafeFormat(pattern, n);
}

QString FormatCountStr(const QString& zeroText, const QString& oneText, const QString& pattern,
                       bool grouping, const QString& arg, std::int64_t n) {
  if (n == 1) return SafeFormat(oneText, arg);
  if (n == 0 && !zeroText.isEmpty()) return SafeFormat(zeroText, arg);
  if (UseGrouping(grouping, n))
    return SafeFormat(GroupedCountPattern(pattern), static_cast<double>(n), arg);
  return SafeFormat(pattern, n, arg);
}

QString CountWithUnit(const QString& singular, const QString& plural, std::int64_t n,
                      bool grouping) {
  if (n == 1) return QStringLiteral("1 ") + singular;
  const QString number = UseGrouping(grouping, n)
                             ? SafeFormat(QStringLiteral("%.0n"), static_cast<double>(n))
                             : QString::number(n);
  return number + QLatin1Char(' ') + plural;
}
