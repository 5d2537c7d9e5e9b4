#pragma once
// The decisions of KvPlaner's window: the texts of a schedule's row, the editor's
// values and the schedule they make, the weekday box, the row kept after a removal,
// which schedules have a scheduled start, where the window opens, and the command lines of "Edit
// task" and of a schedule's desktop shortcut. Pure; any thread.
#include <QList>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include "planer/sched_task.h"

// The list's columns in order: Name, Task, "A", Cycles, Steps, Start, Type.
inline constexpr int kScheduleColumnCount = 7;

// A row's texts: the name, the task file without its folder, "A" when a scheduled
// start exists (else a blank), cycles, steps, the short name of the first day in
// locale (empty for 0) and "Diff" or "Incr".
QStringList ScheduleColumns(const TSchedTask& task, const QLocale& locale);

// What the editor shows of a schedule.
struct TScheduleEdit {
  QString Name;
  QString Task;
  int Cycles = 2;
  int Steps = 7;
  int Weekday = 1;  // the weekday box: 0 the blank entry, 1 = Monday .. 7 = Sunday
  bool Diff = false;
  bool Silent = false;  // kept from the schedule; the editor shows no box for it
  bool operator==(const TScheduleEdit&) const = default;
};

// The editor of "New": no name or task, 2 cycles of 7 steps from Monday, incremental.
TScheduleEdit NewScheduleEdit();
// The editor showing task: the weekday box shows the first day only for a weekly
// schedule (else the blank entry).
TScheduleEdit EditOfSchedule(const TSchedTask& task);
// The schedule that Add and Replace make of the editor: the first day is the weekday
// box's entry for a weekly schedule, else 0; the counters start over at 0.
TSchedTask ScheduleOfEdit(const TScheduleEdit& edit);
// The weekday box's entry after the steps changed: lastWd (Monday for none) when the
// schedule is weekly, where the box is enabled; else the blank entry.
int WeekdayForSteps(int steps, int lastWd);

// The row selected after row was removed from a list that now has count rows: the
// same index, or the last row; -1 when the list is empty.
int RowAfterRemove(int row, int count);

// The schedules that registered starts run: each registered name, or the text after
// "Schedule-" where it holds that.
QStringList ActiveScheduleNames(const QStringList& registered);
// Sets each schedule's Active flag: a name of active (without regard to case).
void MarkActiveSchedules(TSchedules& schedules, const QStringList& active);

// Where the window opens at the stored rectangle: on a desktop of exactly one monitor
// fitted into its work area (foundation/companion_utils.h FitRectIntoWorkArea, the
// margin scaled to pixelsPerInch); with several monitors the stored place stands, as it
// may lie on any of them.
QPoint PlanerWindowPlace(const QRect& stored, const QList<QRect>& workAreas, int pixelsPerInch);

// korvane's arguments for editing task: the task file, "-startapp:kvplaner", "-edit".
QStringList EditTaskArguments(const QString& task);

// The name of a schedule's desktop shortcut: "KvSched-" and the name without folder
// and extension.
QString ScheduleShortcutName(const QString& name);
// The arguments of a schedule's desktop shortcut as one command-line text: the name in
// double quotes, options (as the shortcut dialog gives them) and "-interactive".
QString ScheduleShortcutArgs(const QString& name, const QString& options);
