/*
 * Turns what the schedules page shows into slot values and start times, and slots into text. A
 * newly chosen kind gets its defaults from PageForNewKind, NextTimeOnPageChange derives a start
 * from them, and StoreSlotPage writes the page into the slot. The last two share NextAtPicker, so
 * both treat a picked minute that has come in the same way. Nothing is remembered between calls;
 * the current time is passed in, while texts and the short time format come from program-wide
 * settings.
 */
#include "app/schedule_page_rules.h"

#include <QStringList>
#include <array>
#include <cmath>

#include "app/schedule_steps.h"
#include "foundation/date_format.h"
#include "foundation/program_state.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

// TDateTime counts days, so a tenth of a second is 0.1 / 86400, about 0.00000116.
constexpr TDateTime kTenthSecond = 0.1 / 86400.0;
// Seven weekday bits set: 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127.
constexpr quint32 kAllWeekdays = 127;
constexpr quint32 kMonday = 1;

// The position is the combo index in both directions, so the order must match the items of the
// combo. iaNone is left out and takes the fallback in StatusWindowItem.
constexpr std::array<TInteraction, 5> kStatusWindowModes = {
    TInteraction::iaPrompt, TInteraction::iaDelay, TInteraction::iaQuiet,
    TInteraction::iaErrorPrompt, TInteraction::iaQuietError};
constexpr std::array<TThreadPriority, 4> kPriorities = {
    TThreadPriority::tpNormal, TThreadPriority::tpLowest, TThreadPriority::tpLower,
    TThreadPriority::tpHigher};

// The fraction is the time of day, so rounding down gives midnight.
TDateTime Today(TDateTime now) { return std::floor(now); }

// Today at the picked hour and minute, or tomorrow when that moment has come.
TDateTime NextAtPicker(const QTime& picker, TDateTime now) {
  // The seconds are dropped: with 14:37 picked at 14:37:20, the candidate is 14:37:00, which has
  // come, so the result is tomorrow 14:37.
  const TDateTime at = ToDateTime(DateOf(now), QTime(picker.hour(), picker.minute()));
  // Equality counts as come, which keeps the result strictly later than now.
  return at <= now ? at + 1 : at;
}

bool RunsUnattended(TAutoStart kind) {
  return kind == TAutoStart::asDailyAt || kind == TAutoStart::asLogoff ||
         kind == TAutoStart::asWeekDay;
}

// There is no default label, so a compiler that checks switches over enums can report a kind added
// later. asNone leaves the switch for the last text.
QString StartText(const TAutoTask& slot) {
  const QString time = FormatDateTime(ProgramState().LocShortTimeFormat, slot.NextTime);
  const QString days = WeekdaysToStr(slot.WeekDay);
  switch (slot.BuProcess) {
    case TAutoStart::asLogon:
      return Tr("Always on logon");
    case TAutoStart::asDaily:
      return Tr("Once per day on logon");
    case TAutoStart::asDailyAt:
      return SafeFormat(Tr("At %s on %s"), time, days);
    case TAutoStart::asLogoff:
      return SafeFormat(Tr("On logoff not before %s"), time);
    case TAutoStart::asWeekly:
      return Tr("On first logon on ") + days;
    case TAutoStart::asWeekDay:
      return Tr("On first logoff on ") + days;
    case TAutoStart::asByRequest:
      return Tr("By request");
    case TAutoStart::asNone:
      break;
  }
  return Tr("Deactivated");
}

}  // namespace

// NextTimeOnPageChange also asks this, so showing the picker for another kind changes its next
// start too.
bool PickerVisible(TAutoStart kind) {
  return kind == TAutoStart::asDailyAt || kind == TAutoStart::asLogoff;
}

bool WeekdaysVisible(TAutoStart kind) {
  return kind == TAutoStart::asDailyAt || kind == TAutoStart::asWeekly ||
         kind == TAutoStart::asWeekDay || kind == TAutoStart::asByRequest;
}

bool RunIfMissedVisible(TAutoStart kind) {
  return WeekdaysVisible(kind) && kind != TAutoStart::asByRequest;
}

int StatusWindowItem(TInteraction mode) {
  for (std::size_t i = 0; i < kStatusWindowModes.size(); ++i)
    if (kStatusWindowModes[i] == mode) return static_cast<int>(i);
  return 1;  // iaNone shows as "Close automatically"
}

TInteraction StatusWindowMode(int item) {
  // The range is checked before the cast, because -1, the index of a combo without a selection,
  // would become a huge unsigned value.
  if (item < 0 || item >= static_cast<int>(kStatusWindowModes.size())) return TInteraction::iaDelay;
  return kStatusWindowModes[static_cast<std::size_t>(item)];
}

int PriorityItem(TThreadPriority priority) {
  for (std::size_t i = 0; i < kPriorities.size(); ++i)
    if (kPriorities[i] == priority) return static_cast<int>(i);
  return 0;
}

TThreadPriority PriorityOfItem(int item) {
  if (item < 0 || item >= static_cast<int>(kPriorities.size())) return TThreadPriority::tpNormal;
  return kPriorities[static_cast<std::size_t>(item)];
}

bool StoreSlotPage(TAutoTask& slot, const TSlotPage& page, TDateTime now) {
  slot.TaskName = page.name;
  // Must be compared before the lines below overwrite the kind and the weekdays, or the change
  // would go unseen.
  const bool changed = slot.BuProcess != page.mode || slot.WeekDay != page.weekdays;
  slot.BuProcess = page.mode;
  switch (page.mode) {
    case TAutoStart::asWeekly:
    case TAutoStart::asWeekDay:
      slot.WeekDay = page.weekdays;
      slot.RunIfMissed = page.runIfMissed;
      // Storing an unchanged page keeps the pending start. On a change, Monday 10:30 with only
      // Monday selected gives the next Monday 10:30 for asWeekly, which excludes today, and today
      // 10:30 for asWeekDay, which includes it.
      if (changed)
        slot.NextTime = NextScheduleDay(page.weekdays, page.mode == TAutoStart::asWeekDay, now);
      break;
    // NextTime is left as it is for this kind and for asByRequest.
    case TAutoStart::asDailyAt:
      slot.WeekDay = page.weekdays;
      slot.RunIfMissed = page.runIfMissed;
      break;
    case TAutoStart::asByRequest:
      slot.WeekDay = page.weekdays;
      slot.RunIfMissed = false;
      break;
    // Covers asNone, asLogon, asDaily and asLogoff; the slot's weekdays stay. An unreadable picker
    // gives midnight plus 1.5 days, which is tomorrow 12:00.
    default:
      slot.RunIfMissed = false;
      slot.NextTime = page.picker.isValid() ? NextAtPicker(page.picker, now) : Today(now) + 1.5;
      break;
  }
  slot.AutoEnd = StatusWindowMode(page.statusWindowItem);
  slot.ThPr = PriorityOfItem(page.priorityItem);
  return changed;
}

TDateTime NextTimeOnPageChange(const TSlotPage& page, TDateTime now) {
  TDateTime base = 0;
  if (PickerVisible(page.mode) && page.picker.isValid())
    base = NextAtPicker(page.picker, now);
  else
    base = Today(now) + kTenthSecond + (page.mode == TAutoStart::asWeekly ? 1 : 0);
  // The search includes the day of base, so asWeekly relies on the extra day added above: on
  // Monday the 14th with only Monday selected, base is the 15th and the result the 21st. asWeekDay
  // starts from the 14th and stays there.
  return WeekdaysVisible(page.mode) ? NextScheduleDay(page.weekdays, true, base) : base;
}

TSlotPage PageForNewKind(const TSlotPage& page, TAutoStart kind, TDateTime now) {
  TSlotPage result = page;
  result.mode = kind;
  if (kind == TAutoStart::asDailyAt) {
    // The current minute has already come for NextAtPicker, so an untouched default starts
    // tomorrow at the earliest.
    const QTime t = TimeOf(now);
    result.picker = QTime(t.hour(), t.minute());
  } else if (kind == TAutoStart::asLogoff) {
    result.picker = QTime(8, 0);
  }
  // The conditional operator binds weaker than ||, so both comparisons together choose between the
  // two values.
  result.weekdays =
      kind == TAutoStart::asDailyAt || kind == TAutoStart::asByRequest ? kAllWeekdays : kMonday;
  result.runIfMissed = true;
  result.statusWindowItem =
      StatusWindowItem(RunsUnattended(kind) ? TInteraction::iaDelay : TInteraction::iaPrompt);
  return result;
}

QString KindChangeQuestion(TAutoStart from, TAutoStart to, const QString& name) {
  if (from == to || from == TAutoStart::asNone) return QString();
  if (to == TAutoStart::asNone)
    return SafeFormat(Tr("Do you really want to disable this automatic backup (%s)?"), name);
  return SafeFormat(Tr("Do you really want to change this automatic backup (%s)?"), name);
}

QString SchedulesTable(const std::vector<TAutoTask>& slots, const QString& title) {
  QStringList rows;
  int longest = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const TAutoTask& slot = slots[i];
    if (slot.TaskName.isEmpty()) continue;
    QString start = StartText(slot);
    const QString alternating = slot.GetAltSchedDesc();
    // leftJustified pads but does not cut, so a start text of 35 characters or more is followed
    // directly by the alternating text.
    if (slot.IsActive() && !alternating.isEmpty()) start = start.leftJustified(35) + alternating;
    // The number is the slot's position plus one, so skipped slots leave gaps. 5 + 25 characters
    // put the schedule under its column heading, unless the name is longer than 25.
    const QString row = QStringLiteral("%1:").arg(i + 1, 2).leftJustified(5) +
                        slot.TaskName.leftJustified(25) + start;
    longest = std::max(longest, static_cast<int>(row.size()));
    rows << row;
  }
  const QString head = title + QStringLiteral(" - ") + Tr("Automatic backups");
  // The dashes are as long as the longest row, and with no used slot that line is empty.
  QStringList lines{
      head, QString(head.size(), QLatin1Char('=')),
      QString(5, QLatin1Char(' ')) + Tr("Backup task").leftJustified(25) + Tr("Schedule"),
      QString(longest, QLatin1Char('-'))};
  lines << rows;
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
