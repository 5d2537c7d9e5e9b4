#pragma once
// The start of a backup by hand: from the task editor ("Start backup", "Simulate
// backup ...") or from the main window's start button. It makes sure the task is
// loaded and current, refuses a task that alternating schedules use, asks the user,
// settles the zip archive's name, runs the backup until it no longer asks to be
// repeated (the run writes the results back into the task file, the simulated run
// does not) and hands the after-run action to the main window. The editor and the
// main window are reached through IDirectStartEditor; the run through a function,
// so that the start is tested without one. UI thread only.
#include <QPoint>
#include <QString>
#include <functional>

#include "foundation/settings_types.h"
#include "foundation/task_placeholders.h"
#include "platform/file_system.h"
#include "task/backup_task.h"

// The zip archive name of a run of task for pattern: empty gives "KV-Zip-" and the date
// of context.now; otherwise the pattern with the first source's volume label, the run
// number and the dates put in. ".zip" is added where the name has no extension.
QString TaskZipName(const TBackupTask& task, const QString& pattern, const TNameContext& context);

// The editor's side of a start by hand.
class IDirectStartEditor {
 public:
  virtual ~IDirectStartEditor() = default;
  // Opens the task file into the editor; false when that failed (the editor has said why).
  virtual bool OpenTask(const QString& path) = 0;
  // Rescans the checked source folders with the status window (the task's ScanDirs).
  virtual void RescanSources() = 0;
  // The task in the editor, and its file (empty while it was never saved).
  virtual const TBackupTask& Task() const = 0;
  virtual QString TaskPath() const = 0;
  // True when an automatic task with alternating schedules uses the task file.
  virtual bool UsedByAlternatingSchedule(const QString& path) = 0;
  // Validates the task and asks "Do you really want to execute this task?"; true to go on.
  virtual bool CheckTaskSettings(QPoint pos) = 0;
  // Saves the task with the user's help (a name for a new task); false when not saved.
  virtual bool SaveTaskInteractive() = 0;
  // The file the run loads: the saved task, or a private copy of an unsaved one.
  virtual QString TaskFileForRun() = 0;
  // The editor's zip-name and destination fields.
  virtual QString ZipNameField() const = 0;
  virtual QString DestinationField() const = 0;
  // After a run: unsaved changes kept, the selected folder's new totals, the viewer's
  // text reloaded, and the after-run action carried out by the main window.
  virtual bool Changed() const = 0;
  virtual void StoreTask() = 0;
  virtual void ShowDirSummary() = 0;
  virtual void ReloadViewer() = 0;
  virtual void PerformAction(TBuResult action) = 0;
  // The questions of the start, at pos: an error; Yes (1), No (0) or Cancel (-1); Yes
  // (true) or No; a text in a dialog with title and label (false when cancelled).
  virtual void ShowError(const QString& text, QPoint pos) = 0;
  virtual int AskYesNoCancel(const QString& text, QPoint pos) = 0;
  virtual bool AskYesNo(const QString& text, QPoint pos) = 0;
  virtual bool AskText(const QString& title, const QString& label, QString& text) = 0;
};

// One run of the task file taskFile: zipPattern is the zip archive's name pattern for
// the run (empty: the task's own), simulate clears DoBackup, priority the copy threads'.
using TDirectRun = std::function<TBuResult(const QString& taskFile, const QString& zipPattern,
                                           bool simulate, int priority)>;

class TDirectStart final {
 public:
  // editor and disk (where an existing archive is looked for) must outlive the object;
  // makeZipName turns a pattern into an archive name.
  TDirectStart(IDirectStartEditor& editor, TDirectRun run,
               std::function<QString(const QString&)> makeZipName,
               IFileSystem& disk = RealFileSystem());

  // The start: doBackup false simulates. taskName empty: the task in the editor.
  // Returns the result of the last run, or brError when the start stopped before one.
  TBuResult StartDirectBackup(QPoint pos, const QString& taskName, bool doBackup);
  // The zip archive name the last start settled ("" when none).
  const QString& ZipNameForTests() const { return m_zipName; }

 private:
  // Steps of the start: the task current, the zip archive's name; false stops it.
  bool PrepareTask(QPoint pos, const QString& taskName);
  bool SettleZipName(QPoint pos);

  IDirectStartEditor& m_editor;
  TDirectRun m_run;
  std::function<QString(const QString&)> m_makeZipName;
  IFileSystem& m_disk;
  QString m_zipName;
};
