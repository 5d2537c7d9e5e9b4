/*
 * Turns an age mode into limits in epoch seconds and a log text, then tests file times against
 * them. GetAgeSelection does the calendar work up front, so MatchesAgeFilter only compares
 * integers for each file. Limits from dates and from counted units both pass through
 * LocalDayStart, which keeps them on local midnights. A time equal to Reference counts as since,
 * not before.
 */
#include "tools/age_selection.h"

#include <QLocale>

#include "foundation/count_texts.h"
#include "foundation/translate.h"

namespace {

// Matches no named kind, so MatchesAgeFilter leaves its switch and returns false; the default
// akAll would take every file.
constexpr TAgeKind kInvalidKind = static_cast<TAgeKind>(0xFF);

QString ShortDate(const QDate& date) {
  return QLocale::system().toString(date, QLocale::ShortFormat);
}

// The unit of modes 3-10 by its index (days, weeks, months, years).
QString UnitText(int unit, int count) {
  switch (unit) {
    case 0:
      return CountWithUnit(Tr("day"), Tr("days"), count, true);
    case 1:
      return CountWithUnit(Tr("week"), Tr("weeks"), count, true);
    case 2:
      return CountWithUnit(Tr("month"), Tr("months"), count, true);
    default:
      return CountWithUnit(Tr("year"), Tr("years"), count, true);
  }
}

QDate UnitsBack(const QDate& today, int unit, int count) {
  switch (unit) {
    case 0:
      return today.addDays(-count);
    case 1:
      return today.addDays(-7LL * count);
    case 2:
      // addMonths clamps to the month's last day: one month back from 2024-03-31 is 2024-02-29.
      return today.addMonths(-count);
    default:
      return today.addMonths(-12 * count);
  }
}

}  // namespace

qint64 LocalDayStart(const QDate& date) {
  return date.startOfDay(Qt::LocalTime).toSecsSinceEpoch();
}

TAgeSelection GetAgeSelection(int mode, int count, const QDate& date, const QDateTime& now) {
  TAgeSelection s;
  const QString only = Tr("Only files") + u' ';
  const QDate today = now.toLocalTime().date();
  if (mode == 0) {
    s.Text = Tr("All files");
    s.Reference = now.toSecsSinceEpoch() + 86400;
  } else if (mode == 1 || mode == 2) {
    s.Kind = mode == 1 ? TAgeKind::akBefore : TAgeKind::akSince;
    s.Reference = LocalDayStart(date);
    s.Text = only + QString(mode == 1 ? Tr("older than %1") : Tr("since %1")).arg(ShortDate(date));
  } else if (mode >= 3 && mode <= 10) {
    const bool older = mode % 2 == 1;
    // Each unit has an odd and an even mode: 7 and 8 both give 2, months.
    const int unit = (mode - 3) / 2;
    s.Kind = older ? TAgeKind::akBefore : TAgeKind::akSince;
    s.Reference = LocalDayStart(UnitsBack(today, unit, count));
    s.Text =
        only +
        QString(older ? Tr("older than %1") : Tr("not older than %1")).arg(UnitText(unit, count));
  } else if (mode == 11) {
    s.Kind = TAgeKind::akOnDay;
    s.Reference = LocalDayStart(date);
    // Adding 86400 to Reference would miss the next midnight when clocks change: a 23-hour day
    // ends after 82800 seconds.
    s.DayEnd = LocalDayStart(date.addDays(1));
    s.Text = only + Tr("only this date %1").arg(ShortDate(date));
  } else {
    s.Kind = kInvalidKind;
  }
  return s;
}

bool MatchesAgeFilter(const TAgeSelection& selection, qint64 t) {
  switch (selection.Kind) {
    case TAgeKind::akAll:
      return true;
    case TAgeKind::akBefore:
      return t < selection.Reference;
    case TAgeKind::akSince:
      return t >= selection.Reference;
    case TAgeKind::akOnDay:
      return t >= selection.Reference && t < selection.DayEnd;
  }
  return false;
}
