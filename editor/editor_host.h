#pragma once
// What the task editor takes from the main window: the task folder, the list of
// backup tasks, the automatic schedules that name a task file, the history of opened
// tasks and the new-task wizard. The main window implements it (app/); tests use a
// recording form. UI thread only.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "engine/net/ftp_settings.h"

// What the new-task wizard answers: the destination, the layout and processing, the
// source folders, the new task file and the automatic schedule it chose.
struct TNewTaskAnswers {
  QString TargetDir;       // local destination
  bool FtpTarget = false;  // the destination is FtpSettings
  TFtpParams FtpSettings;
  int TargetMode = 0;  // destination layout 0..7
  QString ZipName;
  bool ZipComp = false;  // compress as zip
  bool GzComp = false;   // compress as gzip
  bool Verify = false;
  bool Encrypt = false;
  QString EncPwd;          // fixed encryption password; empty none
  QString DirList;         // the source folders as comma text (fields may be quoted)
  QString NewTaskName;     // path of the task file to write
  int AutoNr = -1;         // schedule slot to fill, -1 none
  int AutoMode = 0;        // the schedule's start kind (TAutoStart ordinal)
  double AutoTime = 0;     // its time of day
  quint32 AutoDays = 127;  // its weekdays
  bool Resume = true;      // start a missed run later
};

// The result of the wizard: mrYes "Done", mrNo "Configure task", mrCancel.
enum class TWizardResult : std::uint8_t { mrCancel = 0, mrYes = 1, mrNo = 2 };

class IEditorHost {
 public:
  virtual ~IEditorHost() = default;

  // The folder where task files are kept, with a trailing "/".
  virtual QString TaskFolder() const = 0;
  // The history of opened tasks (task-folder relative where below it), most recent first.
  virtual QStringList& TaskHistory() = 0;
  // The first used automatic schedule at or after fromIndex whose task file is path
  // (compared exactly); -1 when none.
  virtual int AutoTaskIndexOf(const QString& path, int fromIndex) const = 0;
  // The schedule runs taskPath from now on, named by its file name.
  virtual void SetAutoTaskPath(int slot, const QString& taskPath) = 0;
  // The list of backup tasks gains the file.
  virtual void AddBackupTask(const QString& taskPath) = 0;
  // The schedule the wizard chose is filled from its answers.
  virtual void SetAutoTask(const TNewTaskAnswers& answers) = 0;
  // The first unused automatic schedule slot; -1 when all are used.
  virtual int GetFreeAutoTask() const = 0;
  // Whether a new task starts with the wizard; the wizard itself on answers.
  virtual bool UseWizard() const = 0;
  virtual TWizardResult RunWizard(TNewTaskAnswers& answers) = 0;
};
