#pragma once
// The values of the scheduled-task dialog's schedule and account pages and of its
// advanced options, read from one trigger of a definition and written back into it.
// The dialog's windows only show and collect these values; every rule of how a
// control maps onto the definition lives here, where tables test it.
//
// Day sets on the pages count Monday first (bit 0 Monday .. bit 6 Sunday); the
// definition counts Sunday first. Pure, any thread.
#include <QDateTime>
#include <QString>
#include <cstdint>

#include "winsched/task_command_line.h"
#include "winsched/win_task.h"

// The unit box of a delay: "hour(s)", "minute(s)", "seconds(s)".
enum class TDelayUnit { kHours = 0, kMinutes = 1, kSeconds = 2 };

struct TUnitValue {
  TDelayUnit unit = TDelayUnit::kSeconds;
  int maximum = 599;
  int value = 30;
  int step = 10;
};

// How a delay of secs is shown: whole hours (or 12 hours and more) in hours, up to
// 24; less than 30 minutes that are no whole minutes in seconds, up to 599; the rest
// in minutes, up to 719. Smaller parts are dropped.
TUnitValue DelayShown(std::uint32_t secs);
// The number box after its unit was chosen: its range, first value and step.
TUnitValue DelayUnitChosen(TDelayUnit unit);
// The seconds of a shown delay; 0 when its box is not ticked.
std::uint32_t DelaySeconds(bool ticked, TDelayUnit unit, int value);

// Day sets between the pages (Monday first) and the definition (Sunday first).
int MondayFirstDays(int days);
int SundayFirstDays(int days);

// The extra settings of a scheduled task ("Advanced settings ...").
struct TAdvancedSettings {
  bool UseEndDate = false;
  bool RepeatTask = false;
  bool StopEndDuration = false;
  bool UseLimit = false;
  bool ReRun = false;
  bool PowerOnly = true;
  bool StopBattery = true;
  bool WakeUp = false;
  bool NetworkOnly = false;
  QDateTime EndDate;
  int MinutesLimit = 4320;
  int MinutesInterval = 60;
  int MinutesDuration = 480;
};

// The unit box of a span in the advanced options: "day(s)", "hour(s)", "minute(s)".
enum class TSpanUnit { kDays = 0, kHours = 1, kMinutes = 2 };

struct TSpanValue {
  TSpanUnit unit = TSpanUnit::kHours;
  int maximum = 167;
  int value = 1;
  int step = 1;
};

// A repetition interval or duration: minutes that are no whole hours in minutes (up
// to 1439), else hours (up to 167).
TSpanValue RepeatSpanShown(int minutes);
// A run-time limit: whole days or a week and more in days (up to 365, the rest
// dropped); below a day and no whole hours in minutes (up to 1439); else hours.
TSpanValue LimitSpanShown(int minutes);
// The number box after a unit was chosen (limit: the limit's unit box).
TSpanValue SpanUnitChosen(TSpanUnit unit, bool limit);
int SpanMinutes(TSpanUnit unit, int value);

// The advanced options that the user's timers cannot carry out, each with the reason
// the dialog shows beside it disabled; empty when the option works.
QString WakeUpUnavailableReason();
QString StopBatteryUnavailableReason();

// The kinds of the schedule page, in the order of "Perform this task:".
enum class TScheduleKind { kDaily = 0, kWeekly, kMonthly, kOnce, kLogon, kWakeUp };

struct TScheduleValues {
  TScheduleKind kind = TScheduleKind::kDaily;
  bool enabled = true;
  QDateTime start;       // all date and time pickers
  int daysInterval = 1;  // 1: "Every day"
  int weeksInterval = 1;
  int weekDays = 1;         // weekly: the day boxes, Monday first
  bool monthByDays = true;  // "Days:" or "On:"
  int monthDays = 1;        // bit n-1 day n, bit 31 "Last"
  int monthWeeks = 1;       // "First" .. "Fourth", bit 4 "Last"
  int monthWeekdays = 1;    // Monday first
  int months = 0xFFF;       // bit 0 January
  bool randomDelayOn = false;
  TUnitValue randomDelay = DelayUnitChosen(TDelayUnit::kSeconds);
  bool delayOn = false;
  TUnitValue delay = DelayUnitChosen(TDelayUnit::kSeconds);
  bool activate = true;  // event page: the trigger has a start
  QString wakeQuery;
  QString logonUser;
  TAdvancedSettings adv;
  // The account page.
  QString description;
  bool asLoggedOnUser = true;
  bool highestRunLevel = false;
};

// The computer's power events that wake-up triggers follow.
QString DefaultWakeQuery();

// The page's values for a new schedule at now (the reset button and a new task).
TScheduleValues DefaultScheduleValues(const QDateTime& now);

// Reads the account, the settings and trigger index of task into values (index < 0:
// no trigger, the defaults of now stay). False, with the trigger's kind name in
// unsupported, for a trigger the pages cannot show.
bool LoadScheduleValues(TWinTask& task, int index, const QDateTime& now, TScheduleValues& values,
                        QString& unsupported);

// Writes values into task: the account, the settings, and the trigger: a new one
// when index < 0, trigger index when it has the same kind, else trigger index
// replaced by a new one at the end. When the old trigger cannot be deleted, it is
// changed in place and kept (when given) becomes true. The index of the written trigger.
int WriteScheduleValues(TWinTask& task, int index, const TScheduleValues& values,
                        bool* kept = nullptr);
// The message when trigger index of the task named taskName could not be deleted for
// one of another kind.
QString TriggerNotDeletedText(int index, const QString& taskName);

// A new scheduled task's name and its program page's task list: the action's
// prefix and the first task's file name without extension ("Schedule-" and the
// schedule's name); the entries of tasks (comma-separated) made relative to folder
// and quoted when they hold a blank or a comma.
struct TNewTaskProposal {
  QString name;
  QString tasks;
};
TNewTaskProposal ProposeNewTask(TKvAction action, const QString& folder, const QString& tasks);

// The entries of the program page's task list that are no files: each entry, made
// absolute against folder and given the action's extension when it has none. The
// first missing one, empty when all exist (schedules always pass).
QString FirstMissingTask(TKvAction action, const QString& folder, const QString& tasks);

// The invalid-name message for a scheduled task's name; empty when the name is valid.
QString InvalidTaskNameMessage(const QString& name);
