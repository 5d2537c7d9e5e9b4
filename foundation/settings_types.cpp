/*
 * Derives a stored field of TSecSettings from its FileSuffix.
 */
#include "foundation/settings_types.h"

void TSecSettings::GetBDateSeparator() {
  static const QString kPlaceholder = QStringLiteral("%bdate%");
  const qsizetype at = FileSuffix.indexOf(kPlaceholder, 0, Qt::CaseInsensitive);
  const qsizetype next = at + kPlaceholder.size();
  // Without a match next is still 6 (-1 + 7), so at must be tested too.
  BDateSeparator = (at >= 0 && next < FileSuffix.size()) ? FileSuffix.at(next) : QChar();
}
