/*
 * Presents the tasks and folders of a scheduler backend as lists that callers can search and
 * change. The scheduler holds one current folder, and the folder builds a registered task for each
 * name by parsing its XML. Run state is not stored: each query asks the backend again. A change
 * goes to the backend first and the folder is then read anew, which destroys the earlier task
 * objects, so keep no pointers to them across it. Folder changes turn EOleSysError into a return
 * value and keep its text and code, while registered tasks let it through.
 */
#include "winsched/win_task_scheduler.h"

#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "winsched/iso_texts.h"
#include "winsched/task_xml.h"
#include "winsched/winsched_logging.h"

// Parses the XML once, into a definition of its own. Text that cannot be parsed throws with
// kHrMalformedXml, the code by which TWinTaskFolder::Refresh knows to leave out just this task.
TWinRegisteredTask::TWinRegisteredTask(ITaskBackend& backend, QString folder, QString name)
    : m_backend(backend), m_folder(std::move(folder)), m_name(std::move(name)) {
  auto data = std::make_shared<TDefinitionData>();
  QString error;
  if (!XmlToDefinition(m_backend.TaskXml(m_folder, m_name), *data, error))
    throw EOleSysError(SchedulerErrorText(kHrMalformedXml) + u' ' + error, kHrMalformedXml);
  m_task = std::make_unique<TWinTask>(data);
}

// State code 1 is the disabled one; every other code counts as enabled.
bool TWinRegisteredTask::Enabled() const { return m_backend.Runtime(m_folder, m_name).state != 1; }
void TWinRegisteredTask::SetEnabled(bool value) { m_backend.SetEnabled(m_folder, m_name, value); }
TWinTaskStatus TWinRegisteredTask::Status() const {
  return TaskStatusFromCode(m_backend.Runtime(m_folder, m_name).state);
}
int TWinRegisteredTask::LastResult() const {
  return m_backend.Runtime(m_folder, m_name).lastResult;
}
TDateTime TWinRegisteredTask::LastRunTime() const {
  return m_backend.Runtime(m_folder, m_name).lastRun;
}
TDateTime TWinRegisteredTask::NextRunTime() const {
  return m_backend.Runtime(m_folder, m_name).nextRun;
}
QString TWinRegisteredTask::LastRunTimeAsString() const {
  return DateTimeToDisplayText(LastRunTime());
}
QString TWinRegisteredTask::NextRunTimeAsString() const {
  return DateTimeToDisplayText(NextRunTime());
}
int TWinRegisteredTask::NumberOfMissedRuns() const {
  return m_backend.Runtime(m_folder, m_name).missedRuns;
}
// The root path already ends in a backslash, so none is added: "\" and "Backup" give "\Backup".
QString TWinRegisteredTask::Path() const {
  return DequoteProgramPath((m_folder.endsWith(u'\\') ? m_folder : m_folder + u'\\') + m_name);
}
// The text registered now, not the parsed definition: edits to that one show here after it has
// been registered again.
QString TWinRegisteredTask::Xml() const { return m_backend.TaskXml(m_folder, m_name); }
void TWinRegisteredTask::Run() { m_backend.RunTask(m_folder, m_name); }
void TWinRegisteredTask::Stop() { m_backend.StopTask(m_folder, m_name); }

TWinTaskFolder::TWinTaskFolder(ITaskBackend& backend, QString path)
    : m_backend(backend), m_path(std::move(path)) {}

// The part after the last backslash, so "\A\B" gives "B"; the root has an empty name.
QString TWinTaskFolder::FolderName() const {
  if (m_path == u"\\") return {};
  return m_path.mid(m_path.lastIndexOf(u'\\') + 1);
}

void TWinTaskFolder::ClearError() {
  m_errMsg.clear();
  m_errorCode = 0;
}

void TWinTaskFolder::KeepError(const EOleSysError& e) {
  m_errMsg = e.Message();
  m_errorCode = static_cast<std::uint32_t>(e.ErrorCode());
}

HRESULT TWinTaskFolder::Refresh() {
  try {
    // Both lists are fetched before anything is cleared, so a failure in these two calls leaves
    // the old tasks and folders in place.
    const QStringList names = m_backend.TaskNames(m_path);
    const QStringList folders = m_backend.FolderNames(m_path);
    m_tasks.clear();
    for (const QString& name : names) {
      std::unique_ptr<TWinRegisteredTask> task;
      try {
        task = std::make_unique<TWinRegisteredTask>(m_backend, m_path, name);
      } catch (const EOleSysError& e) {
        // One unreadable definition must not hide the other tasks. Other errors go on to the outer
        // handler and end the refresh.
        if (e.ErrorCode() != kHrMalformedXml) throw;
        qCWarning(lcWinSched).noquote()
            << "The scheduled task" << name << "is left out:" << e.Message();
        continue;
      }
      if (task->Definition().Settings().Hidden()) continue;
      // The index is the position in m_tasks, after the omissions: with the second of three tasks
      // hidden, the third gets index 1.
      task->SetTaskIndex(static_cast<int>(m_tasks.size()));
      m_tasks.push_back(std::move(task));
    }
    m_folders.clear();
    const QString base = m_path.endsWith(u'\\') ? m_path : m_path + u'\\';
    for (const QString& f : folders)
      m_folders.push_back(std::make_unique<TWinTaskSubFolder>(f, base + f));
    ClearError();
    return 0;
  } catch (const EOleSysError& e) {
    KeepError(e);
    return e.ErrorCode();
  }
}

// Ignores case, comparing by the rules of the current locale; -1 when no listed task has the name.
int TWinTaskFolder::IndexOfTask(const QString& taskName) const {
  for (size_t i = 0; i < m_tasks.size(); ++i)
    if (QString::localeAwareCompare(m_tasks[i]->TaskName().toLower(), taskName.toLower()) == 0)
      return static_cast<int>(i);
  return -1;
}

// True needs both the removal and the new reading of the folder to succeed; the kept error tells
// what failed.
bool TWinTaskFolder::DeleteTask(const QString& taskName) {
  ClearError();
  try {
    m_backend.DeleteTask(m_path, taskName);
  } catch (const EOleSysError& e) {
    KeepError(e);
    return false;
  }
  return Refresh() >= 0;
}

// A token logon is registered without user name and password, a service logon with the user name
// alone; other logons pass both on. The result is the task's index in the refreshed list, so a
// hidden task gives -1 with no error kept.
int TWinTaskFolder::RegisterTask(const QString& taskName, TWinTask& task, const QString& userName,
                                 const QString& password) {
  ClearError();
  const TLogonType logon = task.LogonType();
  const bool token = logon == TLogonType::ltToken;
  try {
    m_backend.RegisterTask(m_path, taskName, task.XmlText(), logon, token ? QString() : userName,
                           token || logon == TLogonType::ltService ? QString() : password);
  } catch (const EOleSysError& e) {
    KeepError(e);
    return -1;
  }
  Refresh();
  return IndexOfTask(taskName);
}

int TWinTaskFolder::IndexOfFolder(const QString& folderName) const {
  for (size_t i = 0; i < m_folders.size(); ++i)
    if (m_folders[i]->Name().compare(folderName, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  return -1;
}

// The list is read again before the search, since the index refers to the new list.
int TWinTaskFolder::CreateFolder(const QString& name) {
  ClearError();
  try {
    m_backend.CreateFolder(m_path, name);
  } catch (const EOleSysError& e) {
    KeepError(e);
    return -1;
  }
  if (Refresh() < 0) return -1;
  return IndexOfFolder(name);
}

bool TWinTaskFolder::DeleteFolder(const QString& name) {
  ClearError();
  try {
    m_backend.DeleteFolder(m_path, name);
  } catch (const EOleSysError& e) {
    KeepError(e);
    return false;
  }
  return Refresh() >= 0;
}

TWinTaskScheduler::TWinTaskScheduler(ITaskBackend& backend) : m_backend(backend) {}

void TWinTaskScheduler::SetPath(const QString& path) {
  m_folder = path;
  Refresh();
}

// The connection has to come before the first reading. An error thrown by Connect passes to the
// caller, whereas one from the reading comes back as a code.
HRESULT TWinTaskScheduler::Init() {
  m_backend.Connect();
  return Refresh();
}

HRESULT TWinTaskScheduler::Refresh() {
  // Dropped first, so that after a failure no folder is left instead of the one for an earlier
  // path.
  m_taskFolder.reset();
  try {
    // Called for its exception alone: a path that cannot be read ends here, before a folder object
    // is made for it.
    m_backend.FolderNames(m_folder);
  } catch (const EOleSysError& e) {
    return e.ErrorCode();
  }
  m_taskFolder = std::make_unique<TWinTaskFolder>(m_backend, m_folder);
  return m_taskFolder->Refresh();
}

// The task belongs to the caller and is unknown to the backend until a folder registers it.
std::unique_ptr<TWinTask> TWinTaskScheduler::NewTask() {
  auto task = std::make_unique<TWinTask>(std::make_shared<TDefinitionData>());
  task->Settings().SetCompatibility(CurrentCompatibility());
  return task;
}

// Leaves scheduler untouched when the service is not running. Otherwise it is set even if Init
// then returns an error, so check the code and not the pointer.
HRESULT InitWinTaskScheduler(ITaskBackend& backend, std::unique_ptr<TWinTaskScheduler>& scheduler) {
  if (!TWinTaskScheduler::IsRunning(backend)) return kHrServiceNotRunning;
  scheduler = std::make_unique<TWinTaskScheduler>(backend);
  return scheduler->Init();
}

QString TaskSchedulerErrorText(HRESULT code) {
  return SafeFormat(Tr("Error on connecting to the systemd user manager:\r\n%s"),
                    SchedulerErrorText(code));
}
