#pragma once
// One alternating backup schedule and the names of its steps. A schedule alternates
// full backups with differential or incremental ones of one backup task over a cycle
// of steps; each step backs up into a folder of its own. Pure, any thread.
#include <QDate>
#include <QList>
#include <QString>

struct TSchedTask {
  QString SName;        // unique in the list, compared without regard to case
  QString Task;         // full path of the backup task file
  qint32 Cycles = 2;    // cycles kept before the step numbers start again
  qint32 Steps = 7;     // steps per cycle; 7 makes the schedule weekly
  qint32 FirstDay = 1;  // weekly: day of the full backup, 1 = Monday .. 7 = Sunday; else 0
  qint32 NextCyc = 0;   // the next step, 1 .. Cycles * Steps; 0 = not started yet
  qint32 LastFull = 0;  // weekly: step of the last full backup; 0 = none
  qint32 LastDay = 0;   // day number of the last started step; 0 = never
  bool Diff = true;     // partial backups are differential, else incremental
  bool Silent = false;  // report through the event log instead of messages
  bool Active = false;  // not stored: a scheduled start of this schedule exists

  bool IsWeekly() const { return Steps == 7; }
  // Cycles * Steps, computed without overflow for any stored values.
  qint64 TotalSteps() const { return qint64(Cycles) * Steps; }
};

using TSchedules = QList<TSchedTask>;

enum class TStepMode { Full, Differential, Incremental };

// "F", "D" or "I": the last letter of a step folder.
QChar StepModeLetter(TStepMode mode);
// "full", "differential" or "incremental": the value of korvane's option mode.
QString StepModeOption(TStepMode mode);
// The translated "Full", "Differential" or "Incremental" of reports.
QString StepModeText(TStepMode mode);

// The step folder of a weekly schedule: "Bu", the English two-letter code of weekday
// (1 = Monday "Mo" .. 7 = Sunday "Su"), the week of the cycle and the mode letter
// ("BuMo1F", "BuTu12D").
QString WeeklyStepFolder(int weekday, int week, TStepMode mode);
// The step folder of another schedule: "Bu", the step with leading zeros to two
// digits (three when totalSteps is above 99) and the mode letter ("Bu01F", "Bu014D").
QString NumberedStepFolder(int step, qint64 totalSteps, TStepMode mode);

// The whole-day number of date as settings files store it: day 0 is 1899-12-30.
qint32 DayNumber(const QDate& date);
