/*
 * Splits "|"-separated filter texts into description and mask pairs, either to find a pair's
 * number or to build name filters, whose masks pass through CaselessPattern.
 */
#include "ui/file_filter.h"

#include <QStringList>

int GetFilterIndex(const QString& filter, const QString& text) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Integer division drops a description without a mask: three parts make one pair. An empty
  // filter splits into one empty part, so the result is 0.
  const int pairs = static_cast<int>(parts.size() / 2);
  for (int i = 0; i < pairs; ++i)
    if (parts[2 * i + 1].contains(text, Qt::CaseInsensitive)) return i + 1;
  return pairs;
}

namespace {

// mask with every letter written as a class of both cases; a mask with classes of its
// own is taken as written.
QString CaselessPattern(const QString& mask) {
  if (mask == QStringLiteral("*.*")) return QStringLiteral("*");
  if (mask.contains(QLatin1Char('['))) return mask;
  QString pattern;
  for (const QChar c : mask) {
    const QChar lower = c.toLower(), upper = c.toUpper();
    // Characters without case stay bare, so "*.7z" becomes "*.7[zZ]".
    pattern += lower == upper ? QString(c) : QStringLiteral("[%1%2]").arg(lower, upper);
  }
  return pattern;
}

}  // namespace

QStringList FileTypeFilters(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('|'));
  QStringList filters;
  // The bound keeps parts[i + 1] in range when the number of parts is odd.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& mask : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
      if (!mask.trimmed().isEmpty()) patterns << CaselessPattern(mask.trimmed());
    if (!patterns.isEmpty())
      filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
  }
  return filters;
}
