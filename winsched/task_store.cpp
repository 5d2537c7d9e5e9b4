/*
 * Keeps scheduled tasks as files and has the user's systemd start them. A task is an XML
 * definition and a state text in a private folder; a task with calendar times also has a timer
 * unit in systemd's user folder. Names are matched without regard to case, and the spelling found
 * in the folder is then used for files and units. Changes write the files first and then tell
 * systemd through systemctl. Folders are opened when first needed, and failures leave as
 * exceptions that carry an HRESULT.
 */
#include "winsched/task_store.h"

#include <QCoreApplication>
#include <QDir>

#include "foundation/date_format.h"
#include "foundation/settings_folder.h"
#include "platform/child_process.h"
#include "platform/lock_file_handle.h"
#include "platform/private_folder.h"
#include "platform/user_account.h"
#include "winsched/iso_texts.h"
#include "winsched/run_calendar.h"
#include "winsched/systemd_units.h"
#include "winsched/task_names.h"
#include "winsched/task_xml.h"
#include "winsched/winsched_logging.h"

namespace {

const QString kXml = QStringLiteral(".xml");
const QString kState = QStringLiteral(".state");
constexpr HRESULT kHrFail = static_cast<HRESULT>(0x80004005u);

// There is a single flat folder: the empty path and the backslash both mean it, and methods that
// check their folder refuse other paths as not found.
bool IsRoot(const QString& folder) { return folder == u"\\" || folder.isEmpty(); }

// Turns a file operation's code into an exception: 0 is success, and another value is taken as a
// Win32 error number and wrapped in an HRESULT.
void Check(int code) {
  if (code != 0) ThrowSchedulerError(HResultFromWin32(static_cast<std::uint32_t>(code)));
}

}  // namespace

TTaskStore::TTaskStore(TTaskStorePaths paths, IPasswordChecker& checker, TClock clock)
    : m_paths(std::move(paths)), m_checker(checker), m_clock(std::move(clock)) {}

TTaskStorePaths TTaskStore::DefaultPaths() {
  QString appData, documents, programFiles;
  GetSettingsFolders(appData, documents, programFiles);
  // An unset and an empty variable are treated alike, and both fall back to .config in the home
  // folder.
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = UserHomeFolder() + QStringLiteral("/.config");
  // The settings folder is joined without a slash, so it has to end with one. The runner is
  // expected beside the program that is running now.
  return {appData + QStringLiteral("ScheduledTasks"), config + QStringLiteral("/systemd/user"),
          QCoreApplication::applicationDirPath() + QStringLiteral("/kvtaskrun")};
}

void TTaskStore::OpenFolders() {
  // Cheap to repeat, so methods call it whenever they need the folder. The folder is made private
  // before it is opened, as definitions and states are the user's own.
  if (m_store.IsOpen()) return;
  if (!MakePrivateFolder(m_paths.store)) ThrowSchedulerError(kHrAccessDenied);
  Check(m_store.Open(m_paths.store));
}

void TTaskStore::OpenUnits() {
  if (m_units.IsOpen()) return;
  // An ordinary folder, not a private one: it belongs to systemd's user configuration and may hold
  // units of other programs.
  if (!QDir().mkpath(m_paths.units)) ThrowSchedulerError(kHrAccessDenied);
  Check(m_units.Open(m_paths.units));
}

// Tells two failures apart. If systemctl cannot be started or cannot reach the service manager,
// this throws even with mayFail. If the manager was reached but refused the command, mayFail lets
// the call return quietly; otherwise the command's output becomes the error text.
void TTaskStore::SystemCtl(const QStringList& args, bool mayFail) {
  QList<QByteArray> argv{QByteArrayLiteral("--user")};
  for (const QString& a : args) argv << a.toUtf8();
  const TChildResult result = RunChildProcess(QByteArrayLiteral("systemctl"), argv);
  if (result.started && result.exitCode == 0) return;
  const QString output = QString::fromUtf8(result.output).trimmed();
  if (!result.started || output.contains(QStringLiteral("offline")) ||
      output.contains(QStringLiteral("Failed to connect")))
    ThrowSchedulerError(kHrServiceNotRunning);
  if (mayFail) return;
  throw EOleSysError(output.isEmpty() ? SchedulerErrorText(kHrFail) : output, kHrFail);
}

bool TTaskStore::ServiceRunning() {
  // The exit code is not used, because systemctl also returns a failure for a manager that runs in
  // a degraded state. What counts is that it printed a state and that the text is not about being
  // offline or unreachable.
  const TChildResult result =
      RunChildProcess(QByteArrayLiteral("systemctl"),
                      {QByteArrayLiteral("--user"), QByteArrayLiteral("is-system-running")});
  const QString output = QString::fromUtf8(result.output);
  return result.started && !output.trimmed().isEmpty() &&
         !output.contains(QStringLiteral("offline")) &&
         !output.contains(QStringLiteral("Failed to connect"));
}

void TTaskStore::Connect() { OpenFolders(); }

QStringList TTaskStore::FolderNames(const QString& folder) {
  if (!IsRoot(folder)) ThrowSchedulerError(kHrFileNotFound);
  return {};
}

QStringList TTaskStore::TaskNames(const QString& folder) {
  if (!IsRoot(folder)) ThrowSchedulerError(kHrFileNotFound);
  OpenFolders();
  QStringList names;
  for (const QString& file : m_store.List(kXml)) {
    const QString name = file.chopped(kXml.size());
    // A file whose name could not belong to a task is passed over, so a stray XML file does not
    // show up as one.
    if (IsValidTaskName(name)) names << name;
  }
  return names;
}

// Linux file names depend on case but task names here do not: asking for "daily copy" finds "Daily
// Copy.xml" and returns "Daily Copy". File and unit names must be built from the returned
// spelling, or they miss the task.
QString TTaskStore::Existing(const QString& folder, const QString& name) {
  for (const QString& stored : TaskNames(folder))
    if (stored.compare(name, Qt::CaseInsensitive) == 0) return stored;
  ThrowSchedulerError(kHrFileNotFound);
}

QString TTaskStore::TaskXml(const QString& folder, const QString& name) {
  const QString stored = Existing(folder, name);
  QByteArray bytes;
  Check(m_store.Read(stored + kXml, bytes));
  return QString::fromUtf8(bytes);
}

TDefinitionData TTaskStore::Definition(const QString& name) {
  TDefinitionData data;
  QString error;
  // Parsed afresh from the file on each call, so a change made by another process is seen. A
  // definition that cannot be parsed is logged and thrown, never returned half filled.
  if (!XmlToDefinition(TaskXml(QStringLiteral("\\"), name), data, error)) {
    qCWarning(lcWinSched).noquote()
        << "The definition of the scheduled task" << name << "cannot be read:" << error;
    throw EOleSysError(SchedulerErrorText(kHrMalformedXml) + u' ' + error, kHrMalformedXml);
  }
  return data;
}

TTaskState TTaskStore::State(const QString& name) {
  OpenFolders();
  TTaskState state;
  QByteArray bytes;
  // No readable state file means a task that has not run yet, so the defaults are returned instead
  // of an error. The name is used as given and must have the stored spelling.
  if (m_store.Read(name + kState, bytes) != 0) return state;
  for (const QByteArray& line : bytes.split('\n')) {
    const QString text = QString::fromUtf8(line).trimmed();
    // Takes all that follows the first equals sign. Unknown lines are ignored, and a number that
    // cannot be parsed becomes 0.
    const QString value = text.section(u'=', 1);
    if (text.startsWith(QStringLiteral("LastRun=")))
      state.lastRun = IsoTextToDateTime(value).value;
    else if (text.startsWith(QStringLiteral("LastResult=")))
      state.lastResult = value.toInt();
    else if (text.startsWith(QStringLiteral("MissedRuns=")))
      state.missedRuns = value.toInt();
  }
  return state;
}

void TTaskStore::WriteState(const QString& name, const TTaskState& state) {
  OpenFolders();
  // The keys must stay the same as those State looks for. Results are written as signed decimals,
  // so 0x80070002 is stored as -2147024894 and read back to the same value.
  const QString text = QStringLiteral("LastRun=") + DateTimeToIsoText(state.lastRun, true) +
                       QStringLiteral("\nLastResult=") + QString::number(state.lastResult) +
                       QStringLiteral("\nMissedRuns=") + QString::number(state.missedRuns) + u'\n';
  Check(m_store.Write(name + kState, text.toUtf8(), 0600));
}

QString TTaskStore::LockPath(const QString& name) const {
  return m_paths.store + u'/' + name + QStringLiteral(".lock");
}

TTaskRuntime TTaskStore::Runtime(const QString& folder, const QString& name) {
  const QString stored = Existing(folder, name);
  const TDefinitionData def = Definition(stored);
  const TTaskState state = State(stored);
  TTaskRuntime runtime;
  runtime.lastRun = state.lastRun;
  runtime.lastResult = state.lastResult;
  runtime.missedRuns = state.missedRuns;
  QByteArray content;
  QDateTime modified;
  // A disabled task reports 1 without a look at its lock, even if an action is still running.
  // Otherwise a held lock means 4, running; if neither applies, the default state stays.
  if (!def.settings->enabled)
    runtime.state = 1;
  else if (TakeStaleLockFile(LockPath(stored), 1, content, modified) == TLockFileState::Held)
    runtime.state = 4;
  // Without a coming run time nextRun keeps its default.
  const QDateTime next = NextRunTime(def, m_clock());
  if (next.isValid()) runtime.nextRun = ToDateTime(next.date(), next.time());
  return runtime;
}

void TTaskStore::WriteUnits(const QString& name, const TDefinitionData& definition) {
  OpenUnits();
  // These two units are shared by the tasks and are written each time, so they name the runner and
  // store paths that this object uses.
  Check(m_units.Write(QString::fromLatin1(kTaskServiceTemplate),
                      ServiceTemplateText(m_paths.runner, m_paths.store).toUtf8(), 0644));
  Check(m_units.Write(QString::fromLatin1(kWakeService),
                      WakeServiceText(m_paths.runner, m_paths.store).toUtf8(), 0644));
  const QString timer = TimerUnitText(definition);
  // No timer text means no calendar times, for example with just a log-on trigger. A timer file
  // from an earlier definition is then removed.
  if (timer.isEmpty()) {
    m_units.Remove(TaskTimerUnit(name));
    return;
  }
  Check(m_units.Write(TaskTimerUnit(name), timer.toUtf8(), 0644));
}

void TTaskStore::RegisterTask(const QString& folder, const QString& name, const QString& xml,
                              TLogonType logonType, const QString& user, const QString& password) {
  if (!IsRoot(folder)) ThrowSchedulerError(kHrFileNotFound);
  // The name becomes part of file and unit names, so it is checked before a path is built from it.
  // The checks down to the password come before the first write, so a refusal there leaves the
  // task as it was.
  if (!IsValidTaskName(name)) ThrowSchedulerError(kHrInvalidArg);
  TDefinitionData def;
  QString error;
  if (!XmlToDefinition(xml, def, error))
    throw EOleSysError(SchedulerErrorText(kHrMalformedXml) + u' ' + error, kHrMalformedXml);
  // Tasks run as this user; another account would need rights that a user's
  // service manager does not have.
  if (!user.isEmpty() && user != EffectiveUserName()) ThrowSchedulerError(kHrAccessDenied);
  // The password is checked for these two log-on types and is not written to the definition or the
  // units.
  const bool withPassword =
      logonType == TLogonType::ltPassword || logonType == TLogonType::ltTokenPassword;
  if (withPassword && !m_checker.CheckPassword(EffectiveUserName(), password))
    ThrowSchedulerError(kHrLogonFailure);
  OpenFolders();
  OpenUnits();
  // A name that differs from an existing one just in case replaces that task under its old
  // spelling: registering "backup" over "Backup" writes Backup.xml.
  QString stored = name;
  for (const QString& existing : TaskNames(folder))
    if (existing.compare(name, Qt::CaseInsensitive) == 0) stored = existing;
  // What the task had before: a refusal of the service manager puts it back, so that
  // the store and the timers never disagree.
  QByteArray oldXml, oldTimer;
  // Both reads must come before the writes below. A false value later tells the rollback to remove
  // the file instead of restoring it.
  const bool hadXml = m_store.Read(stored + kXml, oldXml) == 0;
  const bool hadTimer = m_units.Read(TaskTimerUnit(stored), oldTimer) == 0;
  Check(m_store.Write(stored + kXml, DefinitionToXml(def).toUtf8(), 0600));
  try {
    WriteUnits(stored, def);
    ActivateUnits(stored, def);
  } catch (const EOleSysError&) {
    // The codes of these calls are ignored on purpose of the rethrow: the caller gets the service
    // manager's refusal, not a later error from putting the files back.
    if (hadXml)
      m_store.Write(stored + kXml, oldXml, 0600);
    else
      m_store.Remove(stored + kXml);
    if (hadTimer)
      m_units.Write(TaskTimerUnit(stored), oldTimer, 0644);
    else
      m_units.Remove(TaskTimerUnit(stored));
    throw;
  }
}

void TTaskStore::ActivateUnits(const QString& stored, const TDefinitionData& def) {
  // systemd must read the new unit files before it can enable them.
  SystemCtl({QStringLiteral("daemon-reload")});
  // A negative delay means no wake-up trigger; 0 is a valid delay that starts the task at once,
  // hence the comparison with 0.
  if (WakeDelay(def) >= 0)
    SystemCtl(
        {QStringLiteral("enable"), QStringLiteral("--now"), QString::fromLatin1(kWakeService)});
  if (TimerUnitText(def).isEmpty()) return;
  if (def.settings->enabled)
    SystemCtl({QStringLiteral("enable"), QStringLiteral("--now"), TaskTimerUnit(stored)});
  else
    SystemCtl({QStringLiteral("disable"), QStringLiteral("--now"), TaskTimerUnit(stored)}, true);
}

void TTaskStore::DeleteTask(const QString& folder, const QString& name) {
  const QString stored = Existing(folder, name);
  // Done while the timer file still exists, so that systemd can find the unit. A task without a
  // timer makes the command fail, which is accepted; an unreachable manager throws here, before a
  // file has been removed.
  SystemCtl({QStringLiteral("disable"), QStringLiteral("--now"), TaskTimerUnit(stored)}, true);
  OpenUnits();
  m_units.Remove(TaskTimerUnit(stored));
  m_store.Remove(stored + kState);
  // The definition goes last and is checked: the task is listed by this file, so if the removal
  // fails the task can still be found and deleted again.
  Check(m_store.Remove(stored + kXml));
  SystemCtl({QStringLiteral("daemon-reload")});
}

void TTaskStore::SetEnabled(const QString& folder, const QString& name, bool enabled) {
  const QString stored = Existing(folder, name);
  TDefinitionData def = Definition(stored);
  def.settings->enabled = enabled;
  // The flag is saved before the timer is switched, and the runner reads it too. A task without a
  // timer needs nothing more. The unit files do not change, so no reload is needed.
  Check(m_store.Write(stored + kXml, DefinitionToXml(def).toUtf8(), 0600));
  if (TimerUnitText(def).isEmpty()) return;
  SystemCtl({enabled ? QStringLiteral("enable") : QStringLiteral("disable"),
             QStringLiteral("--now"), TaskTimerUnit(stored)},
            !enabled);
}

void TTaskStore::RunTask(const QString& folder, const QString& name) {
  // With --no-block the call returns once the start is queued instead of waiting for the action to
  // end.
  SystemCtl({QStringLiteral("start"), QStringLiteral("--no-block"),
             TaskServiceUnit(Existing(folder, name))});
}

void TTaskStore::StopTask(const QString& folder, const QString& name) {
  // Without --no-block this waits until systemd has stopped the service.
  SystemCtl({QStringLiteral("stop"), TaskServiceUnit(Existing(folder, name))});
}

// The store has no folders below the root, so creating and deleting them is refused whatever the
// arguments.
void TTaskStore::CreateFolder(const QString&, const QString&) {
  ThrowSchedulerError(kHrNotSupported);
}
void TTaskStore::DeleteFolder(const QString&, const QString&) {
  ThrowSchedulerError(kHrNotSupported);
}
