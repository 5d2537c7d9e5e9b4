#include "winsched/run_calendar.h"

#include "foundation/date_format.h"
#include "winsched/iso_texts.h"
#include "winsched/task_codes.h"

namespace {

constexpr int kHorizonDays = 4 * 366 + 1;
// The longest a trigger's repetitions may run into later days.
constexpr int kRepeatReachDays = 31;

using TKind = TWinTaskTriggerType;

QDateTime Local(TDateTime value) { return QDateTime(DateOf(value), TimeOf(value)); }

TKind KindOf(const TTriggerData& t) { return TriggerTypeFromCode(t.type); }

// The time kind and the calendar kinds, the triggers that start at set moments.
bool IsCalendarKind(TKind kind) { return kind >= TKind::ttTime && kind <= TKind::ttMonthlyDow; }

// Whether the trigger starts on day (the start time of day aside).
bool StartsOn(const TTriggerData& t, const QDate& start, const QDate& day) {
  if (day < start) return false;
  const int weekBit = 1 << (day.dayOfWeek() % 7);  // bit 0 Sunday
  const int monthBit = 1 << (day.month() - 1);
  switch (KindOf(t)) {
    case TKind::ttTime:
      return day == start;
    case TKind::ttDaily:
      return start.daysTo(day) % qMax<qint64>(1, t.daysInterval) == 0;
    case TKind::ttWeekly: {
      // Weeks count from the Monday of the start's week.
      const QDate startWeek = start.addDays(1 - start.dayOfWeek());
      return (t.daysOfWeek & weekBit) &&
             (startWeek.daysTo(day) / 7) % qMax<qint64>(1, t.weeksInterval) == 0;
    }
    case TKind::ttMonthly: {
      const auto days = static_cast<std::uint32_t>(t.daysOfMonth);
      const bool last =
          day.day() == day.daysInMonth() && ((days & (1u << 31)) || t.runOnLastDayOfMonth);
      return (t.monthsOfYear & monthBit) && ((days & (1u << (day.day() - 1))) || last);
    }
    case TKind::ttMonthlyDow: {
      const int week = (day.day() - 1) / 7;  // 0 first .. 4 fifth
      const bool inWeek = week < 4 && (t.weeksOfMonth & (1 << week));
      const bool lastWeek = t.runOnLastWeekOfMonth && day.day() + 7 > day.daysInMonth();
      return (t.monthsOfYear & monthBit) && (t.daysOfWeek & weekBit) && (inWeek || lastWeek);
    }
    default:
      return false;
  }
}

}  // namespace

QList<QDateTime> TriggerRunsFromDay(const TTriggerData& t, const QDate& day) {
  QList<QDateTime> runs;
  const TIsoDateTime start = IsoTextToDateTime(t.startBoundary);
  if (!t.enabled || start.value < 1 || !StartsOn(t, DateOf(start.value), day)) return runs;
  const QTime time = TimeOf(start.value);
  const TIsoDateTime end = IsoTextToDateTime(t.endBoundary);
  const QDateTime endAt = end.value >= 1 ? Local(end.value) : QDateTime();
  const QDateTime first(day, QTime(time.hour(), time.minute(), time.second()));
  const qint64 interval = IsoDurationToSeconds(t.repetitionInterval);
  // Without a duration the repetition goes on until the next start, at most a day.
  qint64 duration = IsoDurationToSeconds(t.repetitionDuration);
  if (duration == 0) duration = 86400;
  duration = qMin<qint64>(duration, qint64{kRepeatReachDays} * 86400);
  for (qint64 offset = 0; offset == 0 || (interval > 0 && offset < duration);
       offset += qMax<qint64>(interval, 60)) {
    const QDateTime at = first.addSecs(offset);
    if (endAt.isValid() && at > endAt) break;
    runs << at;
  }
  return runs;
}

namespace {

bool Schedulable(const TDefinitionData& def) { return def.settings->enabled; }

}  // namespace

QDateTime NextRunTime(const TDefinitionData& def, const QDateTime& after) {
  if (!Schedulable(def)) return {};
  const QDate from = after.date();
  QDateTime best;
  // Runs from the starts of a day come no earlier than that day, so the search ends at
  // the first day that begins after the best run found.
  for (int d = -kRepeatReachDays; d <= kHorizonDays; ++d) {
    const QDate day = from.addDays(d);
    if (best.isValid() && QDateTime(day, QTime(0, 0)) > best) break;
    for (const auto& t : def.triggers)
      for (const QDateTime& at : TriggerRunsFromDay(*t, day))
        if (at > after && (!best.isValid() || at < best)) best = at;
  }
  return best;
}

QDateTime PreviousRunTime(const TDefinitionData& def, const QDateTime& at) {
  if (!Schedulable(def)) return {};
  const QDate from = at.date();
  QDateTime best;
  // Runs from the starts of a day end within kRepeatReachDays of it.
  for (int d = 0; d <= kHorizonDays; ++d) {
    const QDate day = from.addDays(-d);
    if (best.isValid() && QDateTime(day.addDays(kRepeatReachDays + 1), QTime(0, 0)) < best) break;
    for (const auto& t : def.triggers)
      for (const QDateTime& run : TriggerRunsFromDay(*t, day))
        if (run <= at && (!best.isValid() || run > best)) best = run;
  }
  return best;
}

namespace {

const char* const kDayAbbrevs[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

QString Two(int n) { return QString::number(n).rightJustified(2, u'0'); }

// "Mon,Fri " for a day set, empty for none or all.
QString WeekdayPart(int days) {
  if ((days & 127) == 0 || (days & 127) == 127) return {};
  QStringList names;
  // Monday first, as the calendar syntax reads best.
  for (int i : {1, 2, 3, 4, 5, 6, 0})
    if (days & (1 << i)) names << QString::fromLatin1(kDayAbbrevs[i]);
  return names.join(u',') + u' ';
}

QString MonthPart(int months) {
  if ((months & 4095) == 0 || (months & 4095) == 4095) return QStringLiteral("*");
  QStringList list;
  for (int m = 0; m < 12; ++m)
    if (months & (1 << m)) list << Two(m + 1);
  return list.join(u',');
}

// The time of day of the start, or a superset of the repetitions' times.
QString TimePart(const TTriggerData& t, const QTime& time, bool& exact) {
  const qint64 interval = IsoDurationToSeconds(t.repetitionInterval);
  if (interval == 0)
    return Two(time.hour()) + u':' + Two(time.minute()) + u':' + Two(time.second());
  exact = false;
  if (interval % 3600 == 0)
    return QStringLiteral("*:") + Two(time.minute()) + u':' + Two(time.second());
  if (interval % 60 == 0) return QStringLiteral("*:*:") + Two(time.second());
  return QStringLiteral("*:*:*");
}

}  // namespace

QStringList OnCalendarExpressions(const TTriggerData& t, bool& exact) {
  exact = true;
  const TIsoDateTime start = IsoTextToDateTime(t.startBoundary);
  const TKind kind = KindOf(t);
  if (start.value < 1 || !IsCalendarKind(kind)) return {};
  const QDate date = DateOf(start.value);
  const QString time = TimePart(t, TimeOf(start.value), exact);
  switch (kind) {
    case TKind::ttTime:
      if (!exact) return {QStringLiteral("*-*-* ") + time};
      return {QString::number(date.year()) + u'-' + Two(date.month()) + u'-' + Two(date.day()) +
              u' ' + time};
    case TKind::ttDaily:
      exact = exact && t.daysInterval <= 1;
      return {QStringLiteral("*-*-* ") + time};
    case TKind::ttWeekly:
      exact = exact && t.weeksInterval <= 1;
      return {WeekdayPart(t.daysOfWeek) + QStringLiteral("*-*-* ") + time};
    case TKind::ttMonthly: {
      QStringList list;
      QStringList days;
      const auto set = static_cast<std::uint32_t>(t.daysOfMonth);
      for (int d = 1; d <= 31; ++d)
        if (set & (1u << (d - 1))) days << Two(d);
      const QString months = MonthPart(t.monthsOfYear);
      if (!days.isEmpty())
        list << QStringLiteral("*-") + months + u'-' + days.join(u',') + u' ' + time;
      if ((set & (1u << 31)) || t.runOnLastDayOfMonth)
        list << QStringLiteral("*-") + months + QStringLiteral("~01 ") + time;
      return list;
    }
    default: {  // the days of the weeks of a month
      QStringList ranges;
      for (int w = 0; w < 4; ++w)
        if (t.weeksOfMonth & (1 << w))
          ranges << Two(w * 7 + 1) + QStringLiteral("..") + Two(w * 7 + 7);
      // The last seven days of a month: a superset from the 22nd on.
      if (t.runOnLastWeekOfMonth) {
        ranges << QStringLiteral("22..31");
        exact = false;
      }
      return {WeekdayPart(t.daysOfWeek) + QStringLiteral("*-") + MonthPart(t.monthsOfYear) + u'-' +
              ranges.join(u',') + u' ' + time};
    }
  }
}

qint64 WakeDelay(const TDefinitionData& def) {
  qint64 delay = -1;
  for (const auto& t : def.triggers) {
    // Other events than the power events of a wake-up are kept, not watched.
    if (!t->enabled || KindOf(*t) != TKind::ttEvent ||
        !(t->subscription.isEmpty() || t->subscription.contains(QStringLiteral("Kernel-Power"))))
      continue;
    const qint64 own = IsoDurationToSeconds(t->delay);
    delay = delay < 0 ? own : qMin(delay, own);
  }
  return delay;
}
