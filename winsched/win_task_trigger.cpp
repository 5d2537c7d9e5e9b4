/*
 * Puts typed properties over the raw fields of a trigger and turns a trigger into a line of text
 * for the user. Getters and setters convert the stored ISO texts to dates and seconds and back,
 * and a check of the trigger's kind guards the properties that only some kinds have. The wrapper
 * keeps no copies of these values: apart from the zone flag, all state sits in the shared data, so
 * changes show in the definition at once. TriggerString reads through the same getters and builds
 * its lists of days, weeks and months from bit masks.
 */
#include "winsched/win_task_trigger.h"

#include <QDateTime>
#include <QLocale>
#include <functional>

#include "foundation/date_format.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "winsched/iso_texts.h"

using T = TWinTaskTriggerType;

TWinTaskTrigger::TWinTaskTrigger(std::shared_ptr<TTriggerData> trigger) {
  SetTaskTrigger(std::move(trigger));
}

// Needs a non-null pointer, since the start text is read at once. The zone flag is worked out
// anew, which discards an earlier SetUseTimeZone. "2024-03-04T08:30:00" has 19 characters and
// gives false; with a "Z" at the end it has 20 and gives true.
void TWinTaskTrigger::SetTaskTrigger(std::shared_ptr<TTriggerData> value) {
  m_data = std::move(value);
  // A zone is anything after the seconds: the text is longer than "yyyy-mm-ddThh:nn:ss".
  m_timeZone = m_data->startBoundary.trimmed().size() > 19;
}

bool TWinTaskTrigger::Is(std::initializer_list<TWinTaskTriggerType> types) const {
  // Decoded from the stored code at each call, so the answer follows a change of the data.
  const TWinTaskTriggerType type = TriggerType();
  for (TWinTaskTriggerType t : types)
    if (t == type) return true;
  return false;
}

TDateTime TWinTaskTrigger::StartTime() const {
  return IsoTextToDateTime(m_data->startBoundary).value;
}
void TWinTaskTrigger::SetStartTime(TDateTime value) {
  m_data->startBoundary = DateTimeToIsoText(value, m_timeZone);
}
TDateTime TWinTaskTrigger::EndTime() const { return IsoTextToDateTime(m_data->endBoundary).value; }
// The end has no zone flag of its own: it is written in the form that the flag, first taken from
// the start text, prescribes.
void TWinTaskTrigger::SetEndTime(TDateTime value) {
  m_data->endBoundary = DateTimeToIsoText(value, m_timeZone);
}

std::uint32_t TWinTaskTrigger::ExecutionTimeLimit() const {
  return IsoDurationToSeconds(m_data->executionTimeLimit);
}
void TWinTaskTrigger::SetExecutionTimeLimit(std::uint32_t secs) {
  m_data->executionTimeLimit = SecondsToIsoDuration(secs);
}
std::uint32_t TWinTaskTrigger::Interval() const {
  return IsoDurationToSeconds(m_data->repetitionInterval);
}
void TWinTaskTrigger::SetInterval(std::uint32_t secs) {
  m_data->repetitionInterval = SecondsToIsoDuration(secs);
}
std::uint32_t TWinTaskTrigger::Duration() const {
  return IsoDurationToSeconds(m_data->repetitionDuration);
}
void TWinTaskTrigger::SetDuration(std::uint32_t secs) {
  m_data->repetitionDuration = SecondsToIsoDuration(secs);
}

std::uint32_t TWinTaskTrigger::Delay() const {
  // The kind is checked on reading too, so a delay present in the data of another kind is reported
  // as 0.
  return Is({T::ttEvent, T::ttBoot, T::ttLogon}) ? IsoDurationToSeconds(m_data->delay) : 0;
}
void TWinTaskTrigger::SetDelay(std::uint32_t secs) {
  if (Is({T::ttEvent, T::ttBoot, T::ttLogon})) m_data->delay = SecondsToIsoDuration(secs);
}

namespace {
// The list lives at namespace scope because an initializer_list only refers to its array; here
// that array lasts as long as the program.
const std::initializer_list<TWinTaskTriggerType> kRandomDelayKinds = {
    T::ttTime, T::ttDaily, T::ttWeekly, T::ttMonthly, T::ttMonthlyDow};
}

std::uint32_t TWinTaskTrigger::RandomDelay() const {
  return Is(kRandomDelayKinds) ? IsoDurationToSeconds(m_data->randomDelay) : 0;
}
void TWinTaskTrigger::SetRandomDelay(std::uint32_t secs) {
  if (Is(kRandomDelayKinds)) m_data->randomDelay = SecondsToIsoDuration(secs);
}

std::int16_t TWinTaskTrigger::DaysInterval() const {
  return Is({T::ttDaily}) ? m_data->daysInterval : 0;
}
void TWinTaskTrigger::SetDaysInterval(std::int16_t value) {
  // An ignored value leaves the previous interval in place; it does not reset it.
  if (Is({T::ttDaily}) && value > 0) m_data->daysInterval = value;
}

int TWinTaskTrigger::DaysOfWeek() const {
  // Going through the unsigned type keeps a stored value with its top bit set from turning into a
  // negative int with extra bits set.
  return Is({T::ttWeekly, T::ttMonthlyDow}) ? static_cast<std::uint16_t>(m_data->daysOfWeek) : 0;
}
void TWinTaskTrigger::SetDaysOfWeek(int value) {
  // Seven weekdays need bits 0 to 6, so 127 is the full week. The new mask replaces the old one as
  // a whole: a caller adding a day must pass the existing days as well.
  if (Is({T::ttWeekly, T::ttMonthlyDow}) && value >= 1 && value <= 127)
    m_data->daysOfWeek = static_cast<std::int16_t>(value);
}

int TWinTaskTrigger::WeeksInterval() const { return Is({T::ttWeekly}) ? m_data->weeksInterval : 0; }
void TWinTaskTrigger::SetWeeksInterval(int value) {
  // The upper limit is the largest 16-bit signed value, so the cast below cannot change the
  // number.
  if (Is({T::ttWeekly}) && value > 0 && value <= 0x7FFF)
    m_data->weeksInterval = static_cast<std::int16_t>(value);
}

int TWinTaskTrigger::DaysOfMonth() const { return Is({T::ttMonthly}) ? m_data->daysOfMonth : 0; }
void TWinTaskTrigger::SetDaysOfMonth(int value) {
  // Bit 31 (the last day) makes the value negative; only 0 is no day at all.
  if (Is({T::ttMonthly}) && value != 0) m_data->daysOfMonth = value;
}

int TWinTaskTrigger::MonthsOfYear() const {
  return Is({T::ttMonthly, T::ttMonthlyDow}) ? static_cast<std::uint16_t>(m_data->monthsOfYear) : 0;
}
void TWinTaskTrigger::SetMonthsOfYear(int value) {
  // Twelve months need bits 0 to 11: 1 is January, 2048 December and 4095 the whole year.
  if (Is({T::ttMonthly, T::ttMonthlyDow}) && value >= 1 && value <= 4095)
    m_data->monthsOfYear = static_cast<std::int16_t>(value);
}

bool TWinTaskTrigger::RunOnLastDayOfMonth() const {
  return Is({T::ttMonthly}) && m_data->runOnLastDayOfMonth;
}
void TWinTaskTrigger::SetRunOnLastDayOfMonth(bool value) {
  if (Is({T::ttMonthly})) m_data->runOnLastDayOfMonth = value;
}

int TWinTaskTrigger::WeeksOfMonth() const {
  if (!Is({T::ttMonthlyDow})) return 0;
  // The last week is kept as a separate flag and merged in as bit 4: a stored mask of 1 with the
  // flag set reads as 17, first and last week.
  return static_cast<std::uint16_t>(m_data->weeksOfMonth) | (m_data->runOnLastWeekOfMonth ? 16 : 0);
}
void TWinTaskTrigger::SetWeeksOfMonth(int value) {
  if (Is({T::ttMonthlyDow}) && value >= 1 && value <= 31)
    m_data->weeksOfMonth = static_cast<std::int16_t>(value);
}

bool TWinTaskTrigger::RunOnLastWeekOfMonth() const {
  return Is({T::ttMonthlyDow}) && m_data->runOnLastWeekOfMonth;
}
void TWinTaskTrigger::SetRunOnLastWeekOfMonth(bool value) {
  if (Is({T::ttMonthlyDow})) m_data->runOnLastWeekOfMonth = value;
}

QString TWinTaskTrigger::LogonUserId() const {
  return Is({T::ttLogon}) ? m_data->userId : QString();
}
void TWinTaskTrigger::SetLogonUserId(const QString& value) {
  if (Is({T::ttLogon})) m_data->userId = value;
}
QString TWinTaskTrigger::Subscription() const {
  return Is({T::ttEvent}) ? m_data->subscription : QString();
}
void TWinTaskTrigger::SetSubscription(const QString& value) {
  if (Is({T::ttEvent})) m_data->subscription = value;
}

void TWinTaskTrigger::SetToDefault(const QString& userId) {
  // The clock is read once, so date and time belong to the same moment even around midnight.
  // Rebuilding the time from hour, minute and second drops the milliseconds.
  const QDateTime now = QDateTime::currentDateTime();
  SetStartTime(
      ToDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
  // Has an effect on logon triggers only; the setter ignores the other kinds.
  SetLogonUserId(userId);
}

namespace {

// Walks the bits from 0 upwards, so the names come in bit order; an empty mask gives an empty
// text. The mask is tested as unsigned because bit 31 is in use for the days of a month.
QString JoinBits(int set, int count, const std::function<QString(int)>& name) {
  QStringList items;
  for (int i = 0; i < count; ++i)
    if (static_cast<std::uint32_t>(set) & (1u << i)) items << name(i);
  return items.join(QStringLiteral(", "));
}

// ", starting at %0:s on %1:s" when the trigger has a start.
QString StartingSuffix(TDateTime start, const QString& t, const QString& d) {
  // A date below 1 counts as no start, so the suffix is left out instead of showing a meaningless
  // date.
  if (start < 1) return {};
  return SafeFormat(Tr(", starting at %0:s on %1:s"), t, d);
}

}  // namespace

QString WeekDaysText(int days) {
  // Qt counts Monday 1 .. Sunday 7; bit 0 is Sunday.
  return JoinBits(days, 7,
                  [](int i) { return QLocale().dayName(i == 0 ? 7 : i, QLocale::LongFormat); });
}

QString MonthsText(int months) {
  return JoinBits(months, 12,
                  [](int i) { return QLocale().monthName(i + 1, QLocale::LongFormat); });
}

QString DaysOfMonthText(int days) {
  // All 32 bits are visited: bits 0 to 30 give the numbers 1 to 31, bit 31 the word for the last
  // day.
  return JoinBits(days, 32, [](int i) { return i == 31 ? Tr("Last") : QString::number(i + 1); });
}

QString WeeksOfMonthText(int weeks) {
  static const char* const kNames[] = {"First", "Second", "Third", "Fourth", "Last"};
  return JoinBits(weeks, 5, [](int i) { return Tr(kNames[i]); });
}

// A count of 0 takes manyText too, as in "every 0 seconds"; manyText must hold one placeholder for
// an unsigned number.
QString SelectCountText(const QString& oneText, const QString& manyText, std::uint32_t count) {
  return count == 1 ? oneText : SafeFormat(manyText, count);
}

// Names the largest unit that fits and drops the rest: 5400 seconds give "every hour" and 86399
// give "every 23 hours". The tests must run from days down to seconds, since each relies on the
// larger units having been ruled out.
QString IntervalText(std::uint32_t secs) {
  if (secs >= 86400) return SelectCountText(Tr("every day"), Tr("every %u days"), secs / 86400);
  if (secs / 3600) return SelectCountText(Tr("every hour"), Tr("every %u hours"), secs / 3600);
  if (secs % 3600 / 60)
    return SelectCountText(Tr("every minute"), Tr("every %u minutes"), secs % 3600 / 60);
  return SelectCountText(Tr("every second"), Tr("every %u seconds"), secs % 60);
}

QString DurationText(std::uint32_t secs) {
  if (secs >= 86400) return SelectCountText(Tr("1 day"), Tr("%u days"), secs / 86400);
  if (secs / 3600) return SelectCountText(Tr("1 hour"), Tr("%u hours"), secs / 3600);
  if (secs % 3600 / 60) return SelectCountText(Tr("1 minute"), Tr("%u minutes"), secs % 3600 / 60);
  return SelectCountText(Tr("1 second"), Tr("%u seconds"), secs % 60);
}

QString TWinTaskTrigger::TriggerString() const {
  const TDateTime start = StartTime();
  // In this format "nn" stands for the minutes.
  const QString t = FormatDateTime(QStringLiteral("hh:nn"), start);
  const QString d = QLocale().toString(DateOf(start), QLocale::ShortFormat);
  // Switches on the stored code itself; a code without a case here ends as "Unknown", even if
  // TriggerTypeAsString has a name for it.
  switch (m_data->type) {
    case 0:
      return Tr("On an event") + StartingSuffix(start, t, d);
    case 1:
      return SafeFormat(Tr("At %0:s on %1:s"), t, d);
    case 2: {
      // Intervals 0 and 1 both read as every day, and this early return also leaves out a
      // repetition.
      if (DaysInterval() < 2) return SafeFormat(Tr("At %s every day"), t);
      QString text =
          SafeFormat(Tr("At %0:s every %1:u days"), t, static_cast<std::uint32_t>(DaysInterval()));
      // The interval text begins with "every" already, so the suffix does not repeat
      // it, and the duration is a length ("8 hours"), not a frequency.
      if (!m_data->repetitionInterval.isEmpty())
        text += SafeFormat(Tr(" - After triggered, repeat %0:s for a duration of %1:s"),
                           IntervalText(Interval()), DurationText(Duration()));
      return text;
    }
    case 3:
      // An interval of 0 or 1 takes the wording without a number, which avoids "every 1 weeks".
      if (WeeksInterval() < 2)
        return SafeFormat(Tr("At %0:s every %1:s of every week, starting %2:s"), t,
                          WeekDaysText(DaysOfWeek()), d);
      return SafeFormat(Tr("At %0:s every %1:s of every %2:u weeks, starting %3:s"), t,
                        WeekDaysText(DaysOfWeek()), static_cast<std::uint32_t>(WeeksInterval()), d);
    case 4:
      return SafeFormat(Tr("At %0:s on %1:s of %2:s, starting %3:s"), t,
                        DaysOfMonthText(DaysOfMonth()), MonthsText(MonthsOfYear()), d);
    case 5:
      return SafeFormat(Tr("Runs on the %0:s %1:s, each %2:s starting %3:s"),
                        WeeksOfMonthText(WeeksOfMonth()), WeekDaysText(DaysOfWeek()),
                        MonthsText(MonthsOfYear()), d);
    case 6:
      return Tr("When computer is idle");
    case 7:
      return Tr("When task is created or modified");
    case 8:
      return Tr("At system startup") + StartingSuffix(start, t, d);
    case 9: {
      const QString user = LogonUserId();
      // An empty user means that the trigger applies to every user's logon.
      const QString text =
          user.isEmpty() ? Tr("At logon of any user") : SafeFormat(Tr("At logon of %s"), user);
      return text + StartingSuffix(start, t, d);
    }
    default:
      return Tr("Unknown");
  }
}
