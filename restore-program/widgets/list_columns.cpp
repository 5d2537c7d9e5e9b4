/*
 * Measures two sample texts in the view's current font and sizes two header sections to them once;
 * a later change of font needs another call.
 */
#include "restore-program/widgets/list_columns.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

void FitSizeAndDateColumns(QTreeView& view, int sizeColumn, int dateColumn) {
  const QFontMetrics metrics = view.fontMetrics();
  // Room for the text and the header's sort mark.
  constexpr int kPadding = 16;
  view.header()->resizeSection(sizeColumn,
                               metrics.horizontalAdvance(QStringLiteral("999.9 MiB")) + kPadding);
  // Two-digit day, month and hour give the long form even in locales that write no leading zeros.
  const QString longDate =
      QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59)), QLocale::ShortFormat);
  view.header()->resizeSection(dateColumn, metrics.horizontalAdvance(longDate) + kPadding);
}
