/*
 * Translates between a task with its triggers and the plain values that the schedule pages edit,
 * and prepares names and task lists for new tasks. LoadScheduleValues reads the task-wide settings
 * and one trigger into TScheduleValues, and WriteScheduleValues puts them back, replacing the
 * trigger when its type changes. In both directions a part common to all triggers is handled apart
 * from the part that depends on the type. The pages number weekdays from Monday and triggers from
 * Sunday, so day sets are converted on each crossing. Delays and time spans are shown as a unit
 * with a number, and the unit is chosen by the size of the value.
 */
#include "winsched/schedule_values.h"

#include <QFileInfo>

#include "foundation/date_format.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "winsched/task_names.h"

namespace {

using TType = TWinTaskTriggerType;

QDateTime ToQDateTime(TDateTime value) { return QDateTime(DateOf(value), TimeOf(value)); }
TDateTime FromQDateTime(const QDateTime& value) { return ToDateTime(value.date(), value.time()); }

// The moment cut to its whole minute, as the pickers show it.
QDateTime WholeMinute(const QDateTime& moment) {
  const QTime t = moment.time();
  return QDateTime(moment.date(), QTime(t.hour(), t.minute()));
}

// The page of a trigger type; -1 for one the pages cannot show.
int KindOfType(TType type, bool hasLogonUser) {
  // Both monthly types share one page, and TypeOfValues tells them apart again by monthByDays. An
  // event trigger goes to the wake-up page whatever its query is; the query travels along in
  // wakeQuery.
  switch (type) {
    case TType::ttDaily:
      return static_cast<int>(TScheduleKind::kDaily);
    case TType::ttWeekly:
      return static_cast<int>(TScheduleKind::kWeekly);
    case TType::ttMonthly:
    case TType::ttMonthlyDow:
      return static_cast<int>(TScheduleKind::kMonthly);
    case TType::ttTime:
      return static_cast<int>(TScheduleKind::kOnce);
    case TType::ttLogon:
      // The logon page needs a user, so a logon trigger without one counts as not showable.
      return hasLogonUser ? static_cast<int>(TScheduleKind::kLogon) : -1;
    case TType::ttEvent:
      return static_cast<int>(TScheduleKind::kWakeUp);
    default:
      return -1;
  }
}

TType TypeOfValues(const TScheduleValues& v) {
  switch (v.kind) {
    case TScheduleKind::kDaily:
      return TType::ttDaily;
    case TScheduleKind::kWeekly:
      return TType::ttWeekly;
    case TScheduleKind::kMonthly:
      return v.monthByDays ? TType::ttMonthly : TType::ttMonthlyDow;
    case TScheduleKind::kOnce:
      return TType::ttTime;
    case TScheduleKind::kLogon:
      return TType::ttLogon;
    case TScheduleKind::kWakeUp:
      return TType::ttEvent;
  }
  // Reached by a kind outside the enumeration; it is treated as daily.
  return TType::ttDaily;
}

// Fills the fields of the trigger's own type and leaves the others as the caller set them, so v
// should come in with usable defaults.
void LoadTriggerKind(TWinTaskTrigger& t, TScheduleValues& v) {
  switch (t.TriggerType()) {
    case TType::ttEvent:
      v.wakeQuery = t.Subscription();
      // For event and logon triggers the start is optional, and a start text that is present means
      // the activation box is ticked. WriteTriggerKind clears the text to say the opposite.
      v.activate = !t.TaskTrigger()->startBoundary.isEmpty();
      // A delay of zero means no delay; the shown number then keeps its earlier value.
      v.delayOn = t.Delay() != 0;
      if (v.delayOn) v.delay = DelayShown(t.Delay());
      break;
    case TType::ttLogon:
      v.logonUser = t.LogonUserId();
      v.activate = !t.TaskTrigger()->startBoundary.isEmpty();
      v.delayOn = t.Delay() != 0;
      if (v.delayOn) v.delay = DelayShown(t.Delay());
      break;
    case TType::ttTime:
      v.randomDelayOn = t.RandomDelay() != 0;
      if (v.randomDelayOn) v.randomDelay = DelayShown(t.RandomDelay());
      break;
    case TType::ttDaily:
      v.daysInterval = qMax<int>(1, t.DaysInterval());
      break;
    case TType::ttWeekly:
      v.weeksInterval = qMax(1, t.WeeksInterval());
      v.weekDays = MondayFirstDays(t.DaysOfWeek());
      break;
    case TType::ttMonthly:
      v.monthByDays = true;
      v.monthDays = t.DaysOfMonth();
      v.months = t.MonthsOfYear();
      break;
    case TType::ttMonthlyDow:
      v.monthByDays = false;
      v.monthWeeks = t.WeeksOfMonth();
      v.monthWeekdays = MondayFirstDays(t.DaysOfWeek());
      v.months = t.MonthsOfYear();
      break;
    default:
      break;
  }
}

// Sets just the fields that belong to the type. An empty set of days, weeks or months would leave
// a trigger that never starts, so each is replaced by its first member.
void WriteTriggerKind(TWinTaskTrigger& t, const TScheduleValues& v) {
  const QDateTime start = WholeMinute(v.start);
  switch (TypeOfValues(v)) {
    case TType::ttTime:
      t.SetStartTime(FromQDateTime(start));
      t.SetRandomDelay(DelaySeconds(v.randomDelayOn, v.randomDelay.unit, v.randomDelay.value));
      break;
    case TType::ttDaily:
      t.SetDaysInterval(static_cast<std::int16_t>(qMax(1, v.daysInterval)));
      t.SetStartTime(FromQDateTime(start));
      break;
    case TType::ttWeekly:
      t.SetWeeksInterval(qMax(1, v.weeksInterval));
      // An empty set becomes 1, Monday in the pages' order, which SundayFirstDays turns into 2 for
      // the trigger.
      t.SetDaysOfWeek(SundayFirstDays(v.weekDays & 0x7F ? v.weekDays : 1));
      t.SetStartTime(FromQDateTime(start));
      break;
    case TType::ttMonthly:
      t.SetDaysOfMonth(v.monthDays ? v.monthDays : 1);
      t.SetMonthsOfYear(v.months & 0xFFF ? v.months & 0xFFF : 1);
      t.SetStartTime(FromQDateTime(start));
      break;
    case TType::ttMonthlyDow:
      // "Last" is a flag of its own beside the four numbered weeks.
      t.TaskTrigger()->weeksOfMonth =
          static_cast<std::int16_t>(v.monthWeeks & 0x1F ? v.monthWeeks & 0xF : 1);
      // With "last" alone, 0x10, the numbered weeks become 0 and just this flag is set. With no
      // week chosen the first week is used and the flag is off.
      t.SetRunOnLastWeekOfMonth((v.monthWeeks & 0x10) != 0);
      t.SetDaysOfWeek(SundayFirstDays(v.monthWeekdays & 0x7F ? v.monthWeekdays : 1));
      t.SetMonthsOfYear(v.months & 0xFFF ? v.months & 0xFFF : 1);
      t.SetStartTime(FromQDateTime(start));
      break;
    case TType::ttEvent:
    case TType::ttLogon:
      if (TypeOfValues(v) == TType::ttEvent)
        t.SetSubscription(v.wakeQuery);
      else
        t.SetLogonUserId(v.logonUser);
      if (v.activate)
        t.SetStartTime(FromQDateTime(start));
      else
        t.TaskTrigger()->startBoundary.clear();
      t.SetDelay(DelaySeconds(v.delayOn, v.delay.unit, v.delay.value));
      break;
    default:
      break;
  }
}

void WriteTriggerCommon(TWinTaskTrigger& t, const TScheduleValues& v) {
  t.SetEnabled(v.enabled);
  const TAdvancedSettings& a = v.adv;
  if (!a.UseEndDate) {
    t.SetEndTime(0);
  } else {
    // The end lies after the start written below, else one minute after it.
    const QDateTime start = WholeMinute(v.start);
    // The comparison is strict: a start and an end both at 08:30 give an end of 08:31.
    const QDateTime end = a.EndDate > start ? a.EndDate : start.addSecs(60);
    t.SetEndTime(FromQDateTime(end));
  }
  t.SetStopAtDurationEnd(a.StopEndDuration);
  // The pages count in minutes, the trigger in seconds. Zero is written for an unticked option,
  // and loading reads a zero interval or limit as unticked.
  t.SetDuration(a.RepeatTask ? static_cast<std::uint32_t>(a.MinutesDuration) * 60 : 0);
  t.SetInterval(a.RepeatTask ? static_cast<std::uint32_t>(a.MinutesInterval) * 60 : 0);
  t.SetExecutionTimeLimit(a.UseLimit ? static_cast<std::uint32_t>(a.MinutesLimit) * 60 : 0);
}

}  // namespace

// Whole hours, and everything from 12 hours up, are shown in hours, so the minutes below stay
// within 719. Odd seconds under half an hour are shown in seconds, the rest in minutes. Thus 90
// gives 90 seconds, 5400 gives 90 minutes and 7200 gives 2 hours. Zero counts as whole hours and
// gives 0 hours. A remainder is dropped: 1830 gives 30 minutes.
TUnitValue DelayShown(std::uint32_t secs) {
  if (secs % 3600 == 0 || secs >= 43200)
    return {TDelayUnit::kHours, 24, static_cast<int>(qMin(secs / 3600, 24u)), 1};
  if (secs % 60 != 0 && secs < 1800)
    return {TDelayUnit::kSeconds, 599, static_cast<int>(qMin(secs, 599u)), 10};
  return {TDelayUnit::kMinutes, 719, static_cast<int>(secs / 60), 10};
}

// The values to start from when the user picks another unit: 1 hour, 1 minute or 30 seconds. The
// old number is not converted.
TUnitValue DelayUnitChosen(TDelayUnit unit) {
  switch (unit) {
    case TDelayUnit::kHours:
      return {unit, 24, 1, 1};
    case TDelayUnit::kMinutes:
      return {unit, 719, 1, 10};
    case TDelayUnit::kSeconds:
      break;
  }
  return {TDelayUnit::kSeconds, 599, 30, 10};
}

std::uint32_t DelaySeconds(bool ticked, TDelayUnit unit, int value) {
  // Testing the sign before the cast keeps a negative number from turning into a huge unsigned
  // one.
  if (!ticked || value <= 0) return 0;
  const auto v = static_cast<std::uint32_t>(value);
  return unit == TDelayUnit::kHours ? v * 3600 : unit == TDelayUnit::kMinutes ? v * 60 : v;
}

// Sunday moves from bit 0 to bit 6 and the other days move down by one. Monday, Friday and Sunday
// are 35 in the trigger (2, 32 and 1) and 81 on the pages (1, 16 and 64). SundayFirstDays reverses
// this, and both drop bits beyond the seven days.
int MondayFirstDays(int d) { return ((d >> 1) & 0x3F) | ((d & 1) ? 0x40 : 0); }
int SundayFirstDays(int d) { return ((d << 1) & 0x7E) | ((d & 0x40) ? 1 : 0); }

// 90 minutes stay minutes, while 120 become 2 hours. There is no day unit for repetitions.
TSpanValue RepeatSpanShown(int minutes) {
  if (minutes % 60 != 0) return {TSpanUnit::kMinutes, 1439, minutes, 10};
  return {TSpanUnit::kHours, 167, minutes / 60, 1};
}

// Whole days and anything from a week up are shown in days, which keeps the hours within 167. So
// 4320 gives 3 days, 1500 gives 25 hours and 90 stays in minutes. Between a day and a week odd
// minutes are dropped: 1530 also gives 25 hours.
TSpanValue LimitSpanShown(int minutes) {
  if (minutes % 1440 == 0 || minutes >= 10080) return {TSpanUnit::kDays, 365, minutes / 1440, 1};
  if (minutes % 60 != 0 && minutes < 1440) return {TSpanUnit::kMinutes, 1439, minutes, 10};
  return {TSpanUnit::kHours, 167, minutes / 60, 1};
}

TSpanValue SpanUnitChosen(TSpanUnit unit, bool limit) {
  switch (unit) {
    case TSpanUnit::kDays:
      return {unit, 3650, 3, 1};
    case TSpanUnit::kHours:
      // An execution limit starts from 6 hours, a repetition from 1.
      return {unit, 167, limit ? 6 : 1, 1};
    case TSpanUnit::kMinutes:
      break;
  }
  return {TSpanUnit::kMinutes, 1439, 30, 10};
}

int SpanMinutes(TSpanUnit unit, int value) {
  const int v = qMax(0, value);
  return unit == TSpanUnit::kDays ? v * 1440 : unit == TSpanUnit::kHours ? v * 60 : v;
}

QString WakeUpUnavailableReason() {
  // A user's timers may not set the wake-up alarm: that right belongs to the system.
  return Tr("Waking the computer needs a system timer, which only the administrator can set up.");
}

QString StopBatteryUnavailableReason() {
  return Tr("A running task is not stopped when the computer switches to battery power.");
}

QString DefaultWakeQuery() {
  // WakeDelay recognises a wake-up trigger by "Kernel-Power" in its query, or by an empty query,
  // so that text has to stay in here.
  return QStringLiteral(
      "<QueryList><Query Id=\"0\" Path=\"System\"><Select Path=\"System\">*[System[Provider[@Name="
      "'Microsoft-Windows-Kernel-Power'] and (EventID=107 or EventID=507)]]</Select></Query>"
      "</QueryList>");
}

TScheduleValues DefaultScheduleValues(const QDateTime& now) {
  TScheduleValues v;
  v.start = WholeMinute(now);
  // Equal to the start on purpose of a simple default; if the end date is switched on unchanged,
  // WriteTriggerCommon moves it one minute past the start.
  v.adv.EndDate = v.start;
  v.wakeQuery = DefaultWakeQuery();
  return v;
}

// Returns false just for a trigger that the pages cannot show, with its type name in unsupported.
// The task-wide values are filled by then, the trigger's are not.
bool LoadScheduleValues(TWinTask& task, int index, const QDateTime& now, TScheduleValues& v,
                        QString& unsupported) {
  v.description = task.Description();
  v.asLoggedOnUser = task.LogonType() == TLogonType::ltToken;
  v.highestRunLevel = task.HighestRunLevel();
  TWinTaskSettings& s = task.Settings();
  v.adv.ReRun = s.RunIfMissed();
  v.adv.PowerOnly = s.DisallowOnBatteries();
  v.adv.StopBattery = s.StopOnBatteries();
  v.adv.WakeUp = s.WakeToRun();
  v.adv.NetworkOnly = s.RunOnlyIfNetwork();
  // An index outside the list, such as -1, stands for a trigger yet to be added, and the trigger
  // fields keep what the caller put in.
  if (index < 0 || index >= task.TriggerCount()) return true;
  TWinTaskTrigger& t = task.Triggers(index);
  const int kind = KindOfType(t.TriggerType(), !t.LogonUserId().isEmpty());
  if (kind < 0) {
    unsupported = t.TriggerTypeAsString();
    return false;
  }
  v.kind = static_cast<TScheduleKind>(kind);
  v.enabled = t.Enabled();
  // A stored start keeps its seconds here; they are cut when the values are written.
  v.start =
      t.TaskTrigger()->startBoundary.isEmpty() ? WholeMinute(now) : ToQDateTime(t.StartTime());
  const QDateTime nowMinute = WholeMinute(now);
  const bool hasEnd = !t.TaskTrigger()->endBoundary.isEmpty();
  const QDateTime end = hasEnd ? ToQDateTime(t.EndTime()) : QDateTime();
  // An end that has already passed is loaded as no end date.
  v.adv.UseEndDate = hasEnd && end > now;
  // A valid end is moved to the last second of its day. Otherwise a date about a year ahead is
  // proposed: 1 May 2024 08:30 gives 2 May 2025 08:29:59.
  v.adv.EndDate = v.adv.UseEndDate ? QDateTime(end.date(), QTime(23, 59, 59))
                                   : nowMinute.addDays(366).addSecs(-1);
  v.adv.RepeatTask = t.Interval() != 0;
  if (v.adv.RepeatTask) {
    // Whole minutes only, so an interval of 90 seconds is loaded as 1.
    v.adv.MinutesInterval = static_cast<int>(t.Interval() / 60);
    v.adv.MinutesDuration = static_cast<int>(t.Duration() / 60);
  }
  v.adv.StopEndDuration = t.StopAtDurationEnd();
  v.adv.UseLimit = t.ExecutionTimeLimit() != 0;
  if (v.adv.UseLimit) v.adv.MinutesLimit = static_cast<int>(t.ExecutionTimeLimit() / 60);
  LoadTriggerKind(t, v);
  return true;
}

// Returns the index of the trigger written, which can differ from the one passed in, so callers
// must go on with the result. kept may be null; it becomes true when the old trigger should have
// been replaced but could not be deleted.
int WriteScheduleValues(TWinTask& task, int index, const TScheduleValues& v, bool* kept) {
  if (kept) *kept = false;
  task.SetDescription(v.description);
  task.SetLogonType(v.asLoggedOnUser ? TLogonType::ltToken : TLogonType::ltPassword);
  task.SetHighestRunLevel(v.highestRunLevel);
  TWinTaskSettings& s = task.Settings();
  s.SetRunIfMissed(v.adv.ReRun);
  s.SetDisallowOnBatteries(v.adv.PowerOnly);
  // Stopping on battery is stored just together with the condition that forbids starting on
  // battery.
  s.SetStopOnBatteries(v.adv.PowerOnly && v.adv.StopBattery);
  s.SetWakeToRun(v.adv.WakeUp);
  s.SetRunOnlyIfNetwork(v.adv.NetworkOnly);
  const TType type = TypeOfValues(v);
  int written = index;
  if (index < 0 || index >= task.TriggerCount()) {
    task.NewTrigger(type);
    written = task.TriggerCount() - 1;
  } else if (task.Triggers(index).TriggerType() != type) {
    // Another kind: the old trigger goes and the new one is added at the end.
    if (task.DeleteTrigger(index)) {
      // Triggers behind the deleted one move down by one. Of three triggers with index 0 replaced,
      // two remain and the new one gets index 2.
      task.NewTrigger(type);
      written = task.TriggerCount() - 1;
    } else if (kept) {
      *kept = true;
    }
  }
  // Fetched after the list has its final shape, since adding or deleting above decides which
  // trigger is meant.
  TWinTaskTrigger& t = task.Triggers(written);
  WriteTriggerCommon(t, v);
  WriteTriggerKind(t, v);
  return written;
}

QString TriggerNotDeletedText(int index, const QString& taskName) {
  // The task name is appended after formatting, so a percent sign in it is not taken for a format
  // code.
  return SafeFormat(Tr("Could not delete trigger (%u)\r\nTask: "), index) + taskName;
}

TNewTaskProposal ProposeNewTask(TKvAction action, const QString& folder, const QString& tasks) {
  // Indexed by the numeric value of the action, so the order must follow TKvAction and a new
  // action needs an entry here. The last two have no prefix.
  static const char* const kPrefixes[] = {"Backup-", "Restore-", "Cleanup-", "Schedule-",
                                          "Verify-", "",         ""};
  const QString prefix = QString::fromLatin1(kPrefixes[static_cast<int>(action)]);
  // Here tasks is taken as one single name, not as a list, and is quoted whole if it holds a space
  // or comma.
  if (action == TKvAction::paSchedule)
    return {prefix + tasks, QuoteIfContains(tasks, QStringLiteral(" ,"))};
  TNewTaskProposal p;
  QString rest = tasks;
  QString first;
  while (!rest.trimmed().isEmpty()) {
    // Each call must take its entry off rest, or the loop would not end. Blank entries, as between
    // two commas, are skipped.
    const QString entry = ReadNextQuotedStr(rest, u',', u'"').trimmed();
    if (entry.isEmpty()) continue;
    if (first.isEmpty()) first = entry;
    QString relative = MakeRelativePath(AddPathDelimiter(folder), entry);
    if (!p.tasks.isEmpty()) p.tasks += u',';
    // Quoting keeps a path with a comma or space in one piece when the list is split again.
    p.tasks += QuoteIfContains(relative, QStringLiteral(" ,"));
    // A backup takes the whole list, other actions just its first entry.
    if (action != TKvAction::paBackup) break;
  }
  // Just the last extension is removed, so "a.b.c" gives "a.b". An empty list leaves the bare
  // prefix.
  p.name = prefix + QFileInfo(first).completeBaseName();
  return p;
}

// Returns the full path of the first entry that is not an existing file, or an empty string when
// all are there. A folder of that name counts as missing. Schedule entries are not looked up on
// disk.
QString FirstMissingTask(TKvAction action, const QString& folder, const QString& tasks) {
  if (action == TKvAction::paSchedule) return {};
  QString rest = tasks;
  while (!rest.trimmed().isEmpty()) {
    const QString entry = ReadNextQuotedStr(rest, u',', u'"').trimmed();
    if (entry.isEmpty()) continue;
    QString path = MakeAbsolutePath(folder, entry);
    // An entry may be written without its extension; the action's own is added before the look-up.
    if (GetExtNoDot(path).isEmpty()) path += ActionExtension(action);
    if (!QFileInfo(path).isFile()) return path;
  }
  return {};
}

QString InvalidTaskNameMessage(const QString& name) {
  // An empty result means the name is valid. The characters listed below are display text, so they
  // have to be kept in step with IsValidTaskName by hand.
  if (IsValidTaskName(name)) return {};
  return Tr("Task Scheduler") + QStringLiteral("\r\n") +
         SafeFormat(Tr("\"%s\" contains invalid characters (%s)!"), name,
                    QStringLiteral("* ? < > : \" / \\ |"));
}
