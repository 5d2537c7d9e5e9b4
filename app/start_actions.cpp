/*
 * Carries out a batch start from the parsed command line up to the pending shut-down. The
 * constructor passes the command values to the jobs, RunBatch picks one kind of start, and Finish,
 * called after it, requests a shut-down or log-off that is still pending. The command line object
 * is working state here: the start methods change its task list, interaction and AllowAction, and
 * ApplyEndAction rewrites its end modes from the result of the runs. DownTask carries the pending
 * end to Finish.
 */
#include "app/start_actions.h"

#include <QFileInfo>
#include <cmath>

#include "app/parallel_runs.h"
#include "foundation/korvane_starter.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "task/task_log_name.h"

namespace {

// ApplyEndAction receives a run result cast to int, so these numbers have to stay equal to the
// matching TBuResult values.
constexpr int kActionNone = 0;
constexpr int kActionShutdown = 1;
constexpr int kActionLogOff = 2;
constexpr int kActionStandby = 3;
constexpr int kActionHibernate = 4;

}  // namespace

TStartActions::TStartActions(TCommandLine& cmd, TProgramState& state, TGlobalSettings& settings,
                             IRunJobs& jobs, ISystemActions& system)
    : m_cmd(cmd),
      m_state(state),
      m_settings(settings),
      m_jobs(jobs),
      m_system(system),
      m_runs(state, settings, jobs, system) {
  m_state.StartedBy = cmd.StartedBy;
  DownTask = cmd.LogOffMode != TDownMode::dmNone;
  m_runs.HasReplacementSource = !cmd.SDir.isEmpty();

  TJobCommandValues values;
  // Only a zip extension is dropped, in upper or lower case: "Week.ZIP" becomes "Week", while a
  // name with another extension stays whole.
  values.CmdZip = GetExtNoDot(cmd.AltZip).compare(QStringLiteral("zip"), Qt::CaseInsensitive) == 0
                      ? RemoveExt(cmd.AltZip)
                      : cmd.AltZip;
  values.CmdTmPeriod = ParseTimeSpan(cmd.TimeSlot, std::floor(settings.Clock()));
  values.CmdProtMode = cmd.Pm;
  values.BuDir = cmd.SubDir;
  if (cmd.ForceTask) values.ReplSourceDrv = cmd.ReplSDrv;
  values.ReplSourceDir = cmd.SDir;
  values.AltUser = cmd.User;
  values.AltPassword = cmd.Pwd;
  values.SpecMode = cmd.BuM > 0 ? cmd.BuM : 0;
  values.DelTemp = cmd.DelTemp;
  values.DownTask = DownTask;
  jobs.SetCommandValues(values);
  // A negative Wt leaves the configured wait time alone; 0 is a value and replaces it.
  if (cmd.Wt >= 0) m_state.ProgramSettings.ViewSettings.AutoWaitTime = cmd.Wt;
}

bool TStartActions::IsBatchStart() const {
  return m_cmd.ProtTask || m_cmd.CleanTask || m_cmd.VerifyTask || m_cmd.RestTask ||
         m_cmd.ForceTask || DownTask;
}

void TStartActions::RunBatch() {
  // Kept now because ApplyEndAction clears LogOffMode, and action code 1 alone can't tell an idle
  // shut-down from a plain one.
  m_idleOffAsked = m_cmd.LogOffMode == TDownMode::dmIdleOff;
  if (m_cmd.ProtTask)
    ShowLogOfTask();
  else if (m_cmd.CleanTask || m_cmd.VerifyTask || m_cmd.RestTask)
    RunToolStart();
  else if (m_cmd.ForceTask || DownTask)
    RunBackupStart();
}

void TStartActions::ReportBatchStart() {
  if (m_state.EventSourceRegistered &&
      (IsQuietMode(m_cmd.InterActiveMode) || m_state.StartedBy != 0))
    m_system.WriteEvent(4, kEventBatchStart, {m_cmd.CmdTasks});
}

void TStartActions::ShowLogOfTask() {
  const QStringList tasks = SplitTaskList(m_cmd.CmdTasks);
  QString name;
  if (!tasks.isEmpty()) {
    const QString entry = ExpandPathPlaceholders(tasks.first());
    // A backup task file stands for the log it writes; any other name is a log name
    // in the log folder.
    if (GetExtNoDot(entry).compare(QStringLiteral("buj"), Qt::CaseInsensitive) == 0) {
      name = BackupTaskLogFile(MakeTaskPath(entry, QStringLiteral("buj"), m_state), m_state);
    } else {
      name = MakeAbsolutePath(GetLogFolder(m_state), entry);
      name = AddExt(name, QStringLiteral("log"), 0);
    }
  }
  if (!m_system.ShowLog(name)) m_state.ProgramExitCode = 1;
}

void TStartActions::ReportNoTask(const char* option) {
  m_system.ShowError(
      SafeFormat(Tr("No task given: -%s needs a task file."), QString::fromLatin1(option)));
  m_state.ProgramExitCode = 1;
}

void TStartActions::RunToolStart() {
  if (SplitTaskList(m_cmd.CmdTasks).isEmpty())
    return ReportNoTask(m_cmd.CleanTask ? "clean" : m_cmd.VerifyTask ? "verify" : "restore");
  if (m_cmd.InterActiveMode == TInteraction::iaNone) m_cmd.InterActiveMode = TInteraction::iaDelay;
  m_system.ShowRunStart(m_cmd.CleanTask    ? Tr("Cleanup task")
                        : m_cmd.VerifyTask ? Tr("Verify task")
                                           : Tr("Restore task"),
                        m_cmd.CmdTasks);
  ReportBatchStart();
  m_runs.AllowAction = m_cmd.AllowAction;
  // Read before the runs, since ApplyEndAction afterwards overwrites the modes it is derived from.
  const int action = GetEndAction();
  TBuResult result;
  if (m_cmd.CleanTask)
    result = m_runs.RunCleanupTasks(m_cmd.CmdTasks, action, m_cmd.InterActiveMode);
  else if (m_cmd.VerifyTask)
    result = m_runs.RunVerifyTasks(m_cmd.CmdTasks, action, m_cmd.InterActiveMode);
  else
    result = m_runs.RunRestoreTasks(m_cmd.CmdTasks, action, m_cmd.InterActiveMode);
  ApplyEndAction(static_cast<int>(result));
}

void TStartActions::RunBackupStart() {
  ReportBatchStart();
  // Has to be noted before the list is filled with "#", as the check after the runs depends on it.
  // With a source folder given, an empty list stays empty and is passed on that way.
  const bool noTaskNamed = m_cmd.CmdTasks.isEmpty() && m_cmd.SDir.isEmpty();
  if (noTaskNamed) m_cmd.CmdTasks = QStringLiteral("#");
  if (m_cmd.LockDown) m_system.RequestPower(TPowerAction::LockSession);
  if (m_cmd.StartDelay > 0) m_system.WaitSeconds(m_cmd.StartDelay);
  if (m_cmd.InterActiveMode == TInteraction::iaNone) m_cmd.InterActiveMode = TInteraction::iaDelay;
  // Automatic tasks bring their own after-run settings; a restart or hybrid shut-down
  // of the command line waits for the end of the program.
  if (m_cmd.CmdTasks.startsWith(QLatin1Char('#')))
    m_cmd.AllowAction = false;
  else if (m_cmd.LogOffMode == TDownMode::dmRestart || m_cmd.LogOffMode == TDownMode::dmHybrid)
    m_cmd.AllowAction = false;
  if (m_cmd.BuParallel && !m_cmd.CmdTasks.startsWith(QLatin1Char('#')) &&
      SplitTaskList(m_cmd.CmdTasks).size() >= 2)
    return RunParallelStart();
  m_runs.AllowAction = m_cmd.AllowAction;
  m_jobs.SetBuAction(GetEndAction());
  m_system.ShowRunStart(Tr("Backup task"), m_cmd.CmdTasks);
  const TBuResult result =
      m_runs.RunBackupTasks(m_cmd.CmdTasks, m_cmd.InterActiveMode, m_cmd.BuThPr);
  // Without a task the automatic tasks run; when none of them is due, the start did
  // nothing and says why.
  if (m_cmd.ForceTask && noTaskNamed && m_runs.TasksRun == 0) ReportNoTask("force");
  // With AllowAction off, LogOffMode and DownTask stay as they were before the runs. For
  // -end:restart the runs thus get action 0, and Finish still requests the restart.
  if (m_cmd.AllowAction) ApplyEndAction(static_cast<int>(result));
}

void TStartActions::RunParallelStart() {
  const QString program = ChildProgram.isEmpty() ? KorvaneExecutable() : ChildProgram;
  TRunTasks runner(
      program,
      ChildBaseArguments(m_settings.IniName,
                         ChildRunOptions(m_cmd.BuThPr, m_cmd.InterActiveMode, m_cmd.StartedBy),
                         m_settings.CmdLogDir),
      m_system);
  // Each entry of the list: its task file, and whether it exists; a missing one is
  // reported by the runner in this process as runs one after another report it.
  QList<QPair<QString, bool>> entries;
  for (const QString& entry : SplitTaskList(m_cmd.CmdTasks)) {
    const QString path =
        MakeTaskPath(ExpandPathPlaceholders(entry), QStringLiteral("buj"), m_state);
    const bool exists = QFileInfo::exists(path);
    if (exists) runner.AddTask(path);
    entries.append({path, exists});
  }
  for (const auto& [path, exists] : entries)
    if (!exists) m_jobs.DoBackupJob(0, m_cmd.InterActiveMode, m_cmd.BuThPr, path);
  const std::vector<int> childCodes = runner.Execute();
  std::vector<int> codes;
  // Codes are put back into list order, a missing file counting as 1 and a repeated one taking the
  // code of its single child. For a missing file followed by children ending with 4 and 0, codes
  // is {1, 4, 0} and the exit code 4; with the missing file last, {4, 0, 1} gives 1.
  for (const auto& [path, exists] : entries)
    codes.push_back(exists ? childCodes[static_cast<std::size_t>(runner.Tasks().indexOf(path))]
                           : 1);
  m_state.ProgramExitCode = LastFailureCode(codes);
  // The children hand back exit codes and no run result, so the command line's own modes decide
  // here, without ApplyEndAction. Clearing DownTask keeps Finish from acting.
  if (!ActionAllowedAfterExit()) {
    DownTask = false;
    return;
  }
  if (m_cmd.SuspendMode != TSuspendMode::smNone)
    SuspendSystem();
  else
    DownTask = m_cmd.LogOffMode != TDownMode::dmNone;
}

int TStartActions::GetEndAction() const {
  if (!m_cmd.AllowAction) return kActionNone;
  // A shut-down or log-off takes precedence over a suspend. Every mode but dmLogOff gives 1, so
  // ApplyEndAction has to recover the idle kind from m_idleOffAsked.
  if (DownTask) return m_cmd.LogOffMode == TDownMode::dmLogOff ? kActionLogOff : kActionShutdown;
  if (m_cmd.SuspendMode == TSuspendMode::smStandby) return kActionStandby;
  if (m_cmd.SuspendMode == TSuspendMode::smHibernate) return kActionHibernate;
  return kActionNone;
}

bool TStartActions::ActionAllowedAfterExit() const {
  const int code = m_state.ProgramExitCode;
  if (code == 5 || m_cmd.NoActionOnError == 0) return true;
  // A code without a case, such as 0, keeps bit 0 and is never held back. The bits don't follow
  // the order of the codes: code 4 maps to 16, so mask 16 forbids the action (16 & 16 is not 0)
  // and mask 2 allows it (2 & 16 is 0).
  int bit = 0;
  switch (code) {
    case 1:
      bit = 1;
      break;
    case 2:
      bit = 2;
      break;
    case 3:
      bit = 4;
      break;
    case 6:
      bit = 8;
      break;
    case 4:
      bit = 16;
      break;
    default:
      break;
  }
  return (m_cmd.NoActionOnError & bit) == 0;
}

void TStartActions::ApplyEndAction(int action) {
  // Both modes are cleared first, so the command line's wish survives only if the runs returned
  // it: after -end:shutdown, a result outside 1 to 4 leaves nothing pending.
  m_cmd.LogOffMode = TDownMode::dmNone;
  m_cmd.SuspendMode = TSuspendMode::smNone;
  if (ActionAllowedAfterExit() && m_cmd.AllowAction) {
    switch (action) {
      case kActionShutdown:
        m_cmd.LogOffMode = m_idleOffAsked ? TDownMode::dmIdleOff : TDownMode::dmShutdown;
        break;
      case kActionLogOff:
        m_cmd.LogOffMode = TDownMode::dmLogOff;
        break;
      case kActionStandby:
        m_cmd.SuspendMode = TSuspendMode::smStandby;
        break;
      case kActionHibernate:
        m_cmd.SuspendMode = TSuspendMode::smHibernate;
        break;
      default:
        break;
    }
  }
  if (m_cmd.SuspendMode != TSuspendMode::smNone) {
    DownTask = false;
    SuspendSystem();
  } else {
    DownTask = m_cmd.LogOffMode != TDownMode::dmNone;
  }
}

// The leading :: is needed in this wrapper and the next, since the member name hides the free
// function of the same name.
void TStartActions::SuspendSystem() {
  ::SuspendSystem(m_cmd.SuspendMode, m_cmd.InterActiveMode, m_system, m_state);
}

void TStartActions::ShutdownSystem() {
  ::ShutdownSystem(m_cmd.LogOffMode, m_cmd.InterActiveMode, m_system, m_state);
}

// The session count matters only for dmIdleOff, and only a count above 0 holds the shut-down back;
// -1, for instance, lets it go on.
void TStartActions::Finish() {
  if (!DownTask) return;
  // An idle shut-down leaves a computer that other users still work on running.
  if (m_cmd.LogOffMode == TDownMode::dmIdleOff && m_system.LoggedOnSessionCount() > 0) return;
  ShutdownSystem();
}
