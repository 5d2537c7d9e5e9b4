/*
 * Turns schedules into what the planner window shows and its input back into schedules, without
 * touching a widget. A stored schedule becomes the editor's values in EditOfSchedule and returns
 * through ScheduleOfEdit with its run counters reset. Registered start names pass through
 * ActiveScheduleNames before MarkActiveSchedules compares them with the schedules.
 */
#include "planer/planer_window_rules.h"

#include <QFileInfo>
#include <algorithm>

#include "foundation/companion_utils.h"
#include "foundation/program_texts.h"
#include "foundation/translate.h"

QStringList ScheduleColumns(const TSchedTask& task, const QLocale& locale) {
  // A first day outside 1..7 gives an empty text; day 5 in English gives "Fri".
  const QString start = task.FirstDay >= 1 && task.FirstDay <= 7
                            ? locale.dayName(task.FirstDay, QLocale::ShortFormat)
                            : QString();
  return {task.SName,
          QFileInfo(task.Task).fileName(),
          task.Active ? QStringLiteral("A") : QStringLiteral(" "),
          QString::number(task.Cycles),
          QString::number(task.Steps),
          start,
          task.Diff ? Tr("Diff") : Tr("Incr")};
}

TScheduleEdit NewScheduleEdit() { return {}; }

TScheduleEdit EditOfSchedule(const TSchedTask& task) {
  TScheduleEdit edit;
  edit.Name = task.SName;
  edit.Task = task.Task;
  edit.Cycles = task.Cycles;
  edit.Steps = task.Steps;
  // The value becomes an index of the weekday box with its entries 0..7, so a stored 9 is shown as
  // 7.
  edit.Weekday = task.IsWeekly() ? std::clamp(task.FirstDay, 0, 7) : 0;
  edit.Diff = task.Diff;
  edit.Silent = task.Silent;
  return edit;
}

// Active stays false in the result, so the caller has to mark the schedules again.
TSchedTask ScheduleOfEdit(const TScheduleEdit& edit) {
  TSchedTask task;
  task.SName = edit.Name;
  task.Task = edit.Task;
  task.Cycles = edit.Cycles;
  task.Steps = edit.Steps;
  task.FirstDay = edit.Steps == 7 ? edit.Weekday : 0;
  task.Diff = edit.Diff;
  task.Silent = edit.Silent;
  task.NextCyc = 0;
  task.LastFull = 0;
  task.LastDay = 0;
  return task;
}

int WeekdayForSteps(int steps, int lastWd) {
  if (steps != 7) return 0;
  return lastWd >= 1 && lastWd <= 7 ? lastWd : 1;
}

int RowAfterRemove(int row, int count) {
  // std::clamp needs an upper bound not below the lower one, so an empty list must leave before
  // count - 1 becomes -1.
  if (count <= 0) return -1;
  return std::clamp(row, 0, count - 1);
}

QStringList ActiveScheduleNames(const QStringList& registered) {
  static const QString kMark = QStringLiteral("Schedule-");
  QStringList names;
  for (const QString& name : registered) {
    // In "Korvane-Schedule-documents" the mark starts at 8 and is 9 long, so the name begins at
    // 17.
    const qsizetype at = name.indexOf(kMark);
    names.append(at >= 0 ? name.mid(at + kMark.size()) : name);
  }
  return names;
}

void MarkActiveSchedules(TSchedules& schedules, const QStringList& active) {
  // Assigning both outcomes also clears the mark of a schedule whose start is gone.
  for (TSchedTask& task : schedules) task.Active = active.contains(task.SName, Qt::CaseInsensitive);
}

QStringList EditTaskArguments(const QString& task) {
  return {task, QStringLiteral("-startapp:kvplaner"), QStringLiteral("-edit")};
}

QString ScheduleShortcutName(const QString& name) {
  return QStringLiteral("KvSched-") + QFileInfo(name).completeBaseName();
}

QString ScheduleShortcutArgs(const QString& name, const QString& options) {
  // options follows the closing quote directly, so it must bring its own leading blank.
  return QLatin1Char('"') + name + QLatin1Char('"') + options +
         AddOption(QStringLiteral("interactive"));
}

QPoint PlanerWindowPlace(const QRect& stored, const QList<QRect>& workAreas, int pixelsPerInch) {
  if (workAreas.size() != 1) return stored.topLeft();
  return FitRectIntoWorkArea(workAreas.constFirst(), pixelsPerInch, stored);
}
