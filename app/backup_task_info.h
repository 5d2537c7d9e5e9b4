#pragma once
// What the backup page shows of the selected task, read straight from its task file:
// name and description, the little icons, the destination with its kind, method,
// mode, log level, last backup and the automatic schedules that use it. The window
// paints it; every text and decision is made here. UI thread (reads one file).
#include <QString>
#include <QStringList>
#include <vector>

#include "engine/net/ftp_settings.h"
#include "foundation/auto_task.h"

struct TBackupTaskInfo {
  enum class TState { kNone, kShown, kMissing, kReadError };
  TState state = TState::kNone;
  QString path;           // the task file
  QString name;           // without folder and extension
  QString note;           // the description as a comma text ("#" read as a double quote)
  QStringList noteLines;  // the description, one field a line
  QString modeHint;       // the hint of the mode icon; empty: no icon
  bool securityCopies = false;
  bool mail = false;
  bool externalPrograms = false;
  bool account = false;
  bool ftp = false;
  int destKind = 0;          // 0 a folder, 1 a zip archive in a folder, 2 an FTP server
  QString destination;       // the destination text
  QString destinationHint;   // "Directories to be backed up:" and the task's summary
  QString method;            // "Method: " + the destination layout
  QString sync;              // the backup or synchronisation mode
  int logMode = -1;          // the task's log level, -1 when no task is shown
  QString logText;           // "Log: " + the log level
  QString lastBackup;        // "Last backed up: ..." or empty
  QString logName;           // the key LogName
  QStringList schedules;     // "k: text (n)"; empty: none uses the task
  QList<int> scheduleSlots;  // the slot number n of each line
};

// Reads the task file path (already resolved). slots are the sixteen automatic tasks.
TBackupTaskInfo ReadBackupTaskInfo(const QString& path, const std::vector<TAutoTask>& slots);

// The line of a schedule slot that runs a task: the text by its start kind.
QString ScheduleLineText(const TAutoTask& slot);

// The hint of "Show log": the log file that it shows (taskLogName), or, while the
// destination is not there and the log name (logName) lies below it ("%dest%"), that
// the log cannot be shown now.
QString ShowLogHint(bool destinationAvailable, const QString& logName, const QString& taskLogName);

// The task's description as memo lines: the comma text split into fields.
QStringList NoteLines(const QString& note);

// The FTP server a new task made from the backup page writes to: with no folder given
// (the page's destination is a server), the server of currentTask when that task
// writes to one, its settings in ftp; false when the new task writes to a folder.
bool NewTaskOnServer(const QString& folder, const QString& currentTask, TFtpParams& ftp);

// Writes note (a comma text) as the key Note of [Global] of the task file, every
// double quote stored as "#"; false when the file cannot be read or written.
bool WriteTaskNote(const QString& path, const QString& note);

// The log settings of a backup task: the level (LogFile, negative: none kept), the log
// file name (LogName, empty: the program's log) and whether it backs up to a server.
struct TTaskLogSettings {
  int mode = 1;
  QString name;
  bool ftp = false;
};
// Reads them from [Global] of the task file; false when it cannot be read.
bool ReadTaskLogSettings(const QString& path, TTaskLogSettings& log);
// Writes level and name together in one write of the file; false when it fails.
bool WriteTaskLogSettings(const QString& path, const TTaskLogSettings& log);
