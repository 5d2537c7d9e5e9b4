#pragma once
// The rules of the scheduled-tasks page that need no window: which scheduled task
// runs a task file, the task files of a task's arguments, the texts of its schedule
// count and of the listed times, and which schedule buttons a task allows. Pure
// except where a folder of the scheduler is read. Main thread.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "winsched/win_task_scheduler.h"

// Whether args (blank-separated, a quoted item is one parameter) names task among its
// non-option parameters (an option begins with "-", or with "/" where it names a known
// option: a path begins with "/" too), comparing file names without regard to case.
bool ArgumentsNameTask(const QString& args, const QString& task);
// The non-option parameters of args made relative to folder, joined by ",".
QString TaskFilesOfArguments(const QString& args, const QString& folder);
// The folder position of the first task that starts programName and whose arguments
// name task; -1 when none (or without a folder).
int GetSchedIndex(TWinTaskFolder* folder, const QString& programName, const QString& task);

// "<name>: No schedule", "<name>: 1 schedule", "<name>: <n> schedules".
QString ScheduleCountText(const QString& name, int count);
// "Schedule %u:" for index, and " (Disabled)" after it for a disabled trigger.
QString ScheduleNumberText(int index, bool enabled);

// The enabled schedule buttons of a task with count triggers showing trigger current.
struct TTriggerButtons {
  bool previous = false;
  bool next = false;
  bool remove = false;
};
TTriggerButtons TriggerButtons(int count, int current);

// The main window's ways to scheduled tasks (the page button and its menu item, the
// pages' "Task Scheduler" buttons) by whether the user's scheduler could be reached
// (status: why not): usable only then; otherwise the page button's hint says why.
struct TSchedulerControls {
  bool enabled = false;
  QString pageHint;
};
TSchedulerControls SchedulerControls(bool ready, HRESULT status);

// The encodings a scheduled task is exported in, in the order of the save dialog.
enum class TExportEncoding { kUnicode = 0, kUtf8 = 1, kAnsi = 2, kAscii = 3 };
// Their names as the save dialog offers them.
QStringList ExportEncodingNames();
// The definition's XML text as the export writes it: "Unicode" as UTF-16LE and "UTF-8"
// each behind its byte-order mark; "ANSI" in the system's 8-bit encoding (UTF-8 here)
// and "ASCII" (every character outside it as "?") without one.
QByteArray ExportedXml(const QString& xml, TExportEncoding encoding);
