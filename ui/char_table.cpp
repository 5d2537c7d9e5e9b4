/*
 * Converts between typed hex text, codes and two-digit headings without keeping any state.
 */
#include "ui/char_table.h"

bool CharCodeOfHex(const QString& text, int& code) {
  const QString digits = text.trimmed();
  // The two-digit limit keeps the value within 255, so "100" fails here.
  if (digits.isEmpty() || digits.size() > 2) return false;
  int value = 0;
  for (const QChar c : digits) {
    const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
    if (digit < 0) return false;
    value = value * 16 + digit;
  }
  code = value;
  return true;
}

QString CharHeading(int index) {
  return QStringLiteral("%1").arg(index, 2, 16, QLatin1Char('0')).toUpper();
}
