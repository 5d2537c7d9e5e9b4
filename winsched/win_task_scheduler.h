#pragma once
// The connection to the task service, its folders and registered tasks, over a
// task backend (task_backend.h). The scheduler owns its open folder; a folder owns
// its registered tasks and sub-folders; a registered task owns its definition.
// Refresh of a folder (also inside RegisterTask, DeleteTask, CreateFolder and
// DeleteFolder) and of the scheduler frees and rebuilds these objects, so a caller
// keeps none of them across such a call. A definition from NewTask belongs to the
// caller. Folder operations catch EOleSysError and keep its message and code; other
// calls let it pass. One thread at a time.
#include <QString>
#include <memory>
#include <vector>

#include "winsched/task_backend.h"
#include "winsched/win_task.h"

class TWinTaskSubFolder final {
 public:
  TWinTaskSubFolder(QString name, QString path)
      : m_name(std::move(name)), m_path(std::move(path)) {}
  const QString& Name() const { return m_name; }
  const QString& Path() const { return m_path; }

 private:
  QString m_name;
  QString m_path;
};

class TWinRegisteredTask final {
 public:
  // Reads the task's definition; throws EOleSysError when it cannot be read or is
  // no task definition.
  TWinRegisteredTask(ITaskBackend& backend, QString folder, QString name);
  TWinRegisteredTask(const TWinRegisteredTask&) = delete;
  TWinRegisteredTask& operator=(const TWinRegisteredTask&) = delete;

  const QString& TaskName() const { return m_name; }
  int TaskIndex() const { return m_index; }
  void SetTaskIndex(int index) { m_index = index; }
  TWinTask& Definition() { return *m_task; }
  bool Enabled() const;
  void SetEnabled(bool value);
  TWinTaskStatus Status() const;
  QString StatusAsString() const { return TaskStatusText(Status()); }
  int LastResult() const;
  TDateTime LastRunTime() const;
  TDateTime NextRunTime() const;
  QString LastRunTimeAsString() const;
  QString NextRunTimeAsString() const;
  int NumberOfMissedRuns() const;
  // The task's path in the service ("\name" in the root folder).
  QString Path() const;
  QString Xml() const;

  void Refresh() { m_task->Refresh(); }
  void Run();
  void Stop();
  int IndexOfApp(const QString& appFilter) { return m_task->IndexOfApp(appFilter); }

 private:
  ITaskBackend& m_backend;
  QString m_folder;
  QString m_name;
  int m_index = -1;
  std::unique_ptr<TWinTask> m_task;
};

class TWinTaskFolder final {
 public:
  TWinTaskFolder(ITaskBackend& backend, QString path);
  TWinTaskFolder(const TWinTaskFolder&) = delete;
  TWinTaskFolder& operator=(const TWinTaskFolder&) = delete;

  std::uint32_t ErrorCode() const { return m_errorCode; }
  const QString& ErrorMessage() const { return m_errMsg; }
  // Empty for the root folder.
  QString FolderName() const;
  const QString& FolderPath() const { return m_path; }
  int FolderCount() const { return static_cast<int>(m_folders.size()); }
  int NumberOfTasks() const { return static_cast<int>(m_tasks.size()); }
  int TaskCount() const { return NumberOfTasks(); }
  TWinRegisteredTask& Tasks(int index) { return *m_tasks.at(static_cast<size_t>(index)); }
  TWinTaskSubFolder& Folders(int index) { return *m_folders.at(static_cast<size_t>(index)); }

  // Reads the folder's tasks (hidden ones and corrupt definitions left out; a
  // corrupt one is reported in the log and its file left as it is) and sub-folders.
  // 0, or the failing code (kept in ErrorCode and ErrorMessage).
  HRESULT Refresh();
  int IndexOfTask(const QString& taskName) const;
  bool DeleteTask(const QString& taskName);
  // Registers task under taskName (create or replace) and refreshes: the task's
  // index, -1 on failure. A token logon sends no user and no password; a service
  // logon no password.
  int RegisterTask(const QString& taskName, TWinTask& task, const QString& userName,
                   const QString& password);
  int IndexOfFolder(const QString& folderName) const;
  int CreateFolder(const QString& name);
  bool DeleteFolder(const QString& name);

 private:
  void ClearError();
  void KeepError(const EOleSysError& e);

  ITaskBackend& m_backend;
  QString m_path;
  std::vector<std::unique_ptr<TWinRegisteredTask>> m_tasks;
  std::vector<std::unique_ptr<TWinTaskSubFolder>> m_folders;
  QString m_errMsg;
  std::uint32_t m_errorCode = 0;
};

class TWinTaskScheduler final {
 public:
  explicit TWinTaskScheduler(ITaskBackend& backend);
  TWinTaskScheduler(const TWinTaskScheduler&) = delete;
  TWinTaskScheduler& operator=(const TWinTaskScheduler&) = delete;

  const QString& Path() const { return m_folder; }
  void SetPath(const QString& path);  // stores the path and refreshes
  // The open folder; nullptr before the first successful Refresh.
  TWinTaskFolder* TaskFolder() { return m_taskFolder.get(); }
  // Connects (an exception of the connection passes) and refreshes.
  HRESULT Init();
  HRESULT Refresh();
  // A new empty definition for the caller.
  std::unique_ptr<TWinTask> NewTask();
  static bool IsRunning(ITaskBackend& backend) { return backend.ServiceRunning(); }

 private:
  ITaskBackend& m_backend;
  QString m_folder = QStringLiteral("\\");
  std::unique_ptr<TWinTaskFolder> m_taskFolder;
};

// The start-up of scheduling: kHrServiceNotRunning when the service manager does not
// answer, else a new scheduler in scheduler and its Init. 0 or more on success.
HRESULT InitWinTaskScheduler(ITaskBackend& backend, std::unique_ptr<TWinTaskScheduler>& scheduler);
// "Error on connecting to the systemd user manager:" and the code's text.
QString TaskSchedulerErrorText(HRESULT code);
