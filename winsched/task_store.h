#pragma once
// The Linux task service: one definition per task, in the scheduler's XML layout,
// in a private folder (0700) under the settings folder, written whole and reached
// without following links; beside it the state the runner writes (last run, last
// result) and the runner's lock. Each task has a user timer
// korvane-task@<escaped name>.timer; one template service starts the runner with
// the task name as its instance. Operations call `systemctl --user` (found on
// PATH); when the user's service manager cannot be reached they fail with
// kHrServiceNotRunning.
//
// Only the root folder exists. Names are checked (task_names.h): a refused name gives
// kHrInvalidArg. Tasks run as the current user: another account gives
// kHrAccessDenied; a password (logon with password) is checked through the
// IPasswordChecker and never stored or logged. A definition that cannot be read is
// reported and left as it is. One thread at a time.
#include <QDateTime>
#include <functional>

#include "platform/folder_files.h"
#include "winsched/task_backend.h"
#include "winsched/task_data.h"

struct TTaskStorePaths {
  QString store;   // the definitions' folder
  QString units;   // the user's unit folder ($XDG_CONFIG_HOME/systemd/user)
  QString runner;  // the runner program (absolute)
};

// The state file of a task, written by the runner.
struct TTaskState {
  TDateTime lastRun = 0;
  int lastResult = 0;
  int missedRuns = 0;
};

class TTaskStore final : public ITaskBackend {
 public:
  using TClock = std::function<QDateTime()>;

  TTaskStore(TTaskStorePaths paths, IPasswordChecker& checker,
             TClock clock = &QDateTime::currentDateTime);

  // The folders of this user: the settings folder's "ScheduledTasks/", the user
  // unit folder, and the runner "kvtaskrun" beside the running program.
  static TTaskStorePaths DefaultPaths();

  bool ServiceRunning() override;
  void Connect() override;
  QStringList FolderNames(const QString& folder) override;
  QStringList TaskNames(const QString& folder) override;
  QString TaskXml(const QString& folder, const QString& name) override;
  TTaskRuntime Runtime(const QString& folder, const QString& name) override;
  void RegisterTask(const QString& folder, const QString& name, const QString& xml,
                    TLogonType logonType, const QString& user, const QString& password) override;
  void DeleteTask(const QString& folder, const QString& name) override;
  void SetEnabled(const QString& folder, const QString& name, bool enabled) override;
  void RunTask(const QString& folder, const QString& name) override;
  void StopTask(const QString& folder, const QString& name) override;
  void CreateFolder(const QString& folder, const QString& name) override;
  void DeleteFolder(const QString& folder, const QString& name) override;

  // The runner's side: the definition of a task (throws like TaskXml, and
  // kHrMalformedXml for one that cannot be read), its state, the lock file's path.
  TDefinitionData Definition(const QString& name);
  TTaskState State(const QString& name);
  void WriteState(const QString& name, const TTaskState& state);
  QString LockPath(const QString& name) const;

 private:
  void OpenFolders();
  void OpenUnits();
  // The stored name that equals name ignoring case; throws kHrFileNotFound.
  QString Existing(const QString& folder, const QString& name);
  void WriteUnits(const QString& name, const TDefinitionData& definition);
  // Reloads the units and starts or stops the task's timer; throws when refused.
  void ActivateUnits(const QString& stored, const TDefinitionData& definition);
  void SystemCtl(const QStringList& args, bool mayFail = false);

  TTaskStorePaths m_paths;
  IPasswordChecker& m_checker;
  TClock m_clock;
  TFolderFiles m_store;
  TFolderFiles m_units;
};
