/*
 * Turns task lists from the command line into job runs, keeping exit code, run count and schedule
 * state in step. RunBackupTasks settles what an empty list means, then hands the list to
 * RunAutomaticTasks or RunTaskFiles; both reach the runner through RunRepeated. RunAutomaticTask
 * puts the schedule work around one run: find the step, catch up a missed full backup, run,
 * advance, save. The three tool kinds share RunToolTasks, which picks extension and job by kind.
 * Results go back as TBuResult, while the exit code lives in the shared m_state.
 */
#include "app/task_runs.h"

#include <QFileInfo>

#include "app/command_line.h"
#include "app/schedule_steps.h"
#include "foundation/placeholders.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/task_placeholders.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"

namespace {

// The events of a missing restore, verify and clean-up task file, by kind.
constexpr quint32 kEventToolTaskNotFound[] = {0xC000000F, 0xC0000014, 0xC0000010};
// The highest n accepted in "#n" and the bound of the loop over all automatic tasks.
constexpr int kAutoTaskCount = 16;

}  // namespace

TTaskRuns::TTaskRuns(TProgramState& state, TGlobalSettings& settings, IRunJobs& jobs,
                     ISystemActions& system)
    : m_state(state), m_settings(settings), m_jobs(jobs), m_system(system) {}

// Sets the program's exit code and FailedTask together so that both describe the same event. A
// taskNr of 0 goes with a reset or a failure that belongs to no automatic task.
void TTaskRuns::SetExitCode(int exitCode, int taskNr) {
  m_state.ProgramExitCode = exitCode;
  FailedTask = taskNr;
}

TBuResult TTaskRuns::RunBackupTasks(const QString& tasks, TInteraction iaMode,
                                    TThreadPriority priority) {
  QString list = tasks;
  if (HasReplacementSource && list.isEmpty()) {
    // A reference, so that a task chosen below is in the program settings before SaveDefaultTask
    // is called.
    QString& defaultTask = m_state.ProgramSettings.OtherSettings.DefaultTask;
    // The one task goes into the list quoted where its name holds a comma, so that
    // it stays one task.
    if (!defaultTask.isEmpty() &&
        QFileInfo::exists(MakeTaskPath(defaultTask, QStringLiteral("buj"), m_state))) {
      list = QuoteIfContains(defaultTask, QStringLiteral(","));
    } else if (QString chosen = defaultTask;
               m_system.Confirm(Tr("Until now, no default task for one-click backup was "
                                   "specified!\nSelect a task?")) &&
               m_system.GetDefaultTask(m_state.TaskFolder, chosen)) {
      defaultTask = chosen;
      m_settings.SaveDefaultTask();
      list = QuoteIfContains(chosen, QStringLiteral(","));
    }
  }
  // The later SetExitCode calls here report failures only, so a code left by an earlier call has
  // to be cleared first.
  SetExitCode(0, 0);
  if (list.isEmpty()) {
    if (!HasReplacementSource) return TBuResult::brOK;
    // A folder to back up without a task to do it with.
    SetExitCode(1, 0);
    return TBuResult::brError;
  }
  if (list.startsWith(QLatin1Char('#'))) return RunAutomaticTasks(list, iaMode);
  return RunTaskFiles(list, iaMode, priority);
}

TBuResult TTaskRuns::RunRepeated(int nr, TInteraction iaMode, TThreadPriority priority,
                                 const QString& path) {
  TBuResult result;
  ++TasksRun;
  // brRepeat is used up in this loop; callers never get it as a result.
  do {
    result = m_jobs.DoBackupJob(nr, iaMode, priority, path);
  } while (result == TBuResult::brRepeat);
  return result;
}

TBuResult TTaskRuns::RunTaskFiles(const QString& tasks, TInteraction iaMode,
                                  TThreadPriority priority) {
  // Task files named directly have no AutoEnd to take a mode from.
  if (iaMode == TInteraction::iaNone) iaMode = TInteraction::iaDelay;
  TBuResult result = TBuResult::brOK;
  for (const QString& entry : SplitTaskList(tasks)) {
    const QString path = MakeTaskPath(entry, QStringLiteral("buj"), m_state);
    const TBuResult run = RunRepeated(AllowAction ? -1 : 0, iaMode, priority, path);
    if (m_jobs.BuStatus() != TBuStatus::bsOK) break;
    // The first result other than brOK is kept; later runs cannot replace it.
    if (result == TBuResult::brOK) result = run;
  }
  return result;
}

TBuResult TTaskRuns::RunAutomaticTasks(const QString& tasks, TInteraction iaMode) {
  bool ok = false;
  // At most two characters are read: "#7" gives 7 and "#12" gives 12. A bare "#" does not parse
  // and becomes -1, the mark for all active tasks.
  int n = tasks.mid(1, 2).toInt(&ok);
  if (!ok) n = -1;
  auto notFound = [&](int nr) {
    m_system.ShowError(SafeFormat(Tr("Automatic backup %u: "), nr) + BackupResultText(1));
    SetExitCode(1, nr);
    return TBuResult::brError;
  };
  // "#17" ends here, with exit code 1 and FailedTask 17.
  if (n > kAutoTaskCount) return notFound(n);
  if (n >= 1) {
    if (m_settings.AutoTasks[static_cast<std::size_t>(n - 1)].TaskPath.isEmpty())
      return notFound(n);
    // With evenWithoutStep true the optional is always filled, so it can be dereferenced.
    return *RunAutomaticTask(n - 1, TAutoStart::asLogon, iaMode, m_settings.Clock(), true);
  }
  TBuResult result = TBuResult::brOK;
  // Taken once, so that a series running past midnight still judges each task by the time it
  // began.
  const TDateTime now = m_settings.Clock();
  for (int i = 0; i < kAutoTaskCount && i < static_cast<int>(m_settings.AutoTasks.size()); ++i) {
    const TAutoTask& task = m_settings.AutoTasks[static_cast<std::size_t>(i)];
    if (task.TaskPath.isEmpty()) continue;
    // By-request tasks join when their weekdays include today, even for "#0"; the others need -1
    // and must be active.
    const bool runs = (n == -1 && task.IsActive()) ||
                      (task.BuProcess == TAutoStart::asByRequest && task.WeekdayInSchedule(now));
    if (!runs) continue;
    if (iaMode == TInteraction::iaNone) iaMode = task.AutoEnd;
    if (*RunAutomaticTask(i, TAutoStart::asLogon, iaMode, now, true) == TBuResult::brError)
      result = TBuResult::brError;
    // Unlike in RunTaskFiles, a status other than bsCancelAll lets the next task start.
    if (m_jobs.BuStatus() == TBuStatus::bsCancelAll) break;
  }
  return result;
}

std::optional<TBuResult> TTaskRuns::RunAutomaticTask(int i, TAutoStart kind, TInteraction iaMode,
                                                     TDateTime d, bool evenWithoutStep) {
  TAutoTask& task = m_settings.AutoTasks[static_cast<std::size_t>(i)];
  // Below 0 no run is due, at 0 the run needs no step work, above 0 there is a step to apply. A
  // negative step gets past the next line only with evenWithoutStep, and then skips the step work
  // too.
  int step = GetScheduleStep(task, kind, d);
  if (step < 0 && !evenWithoutStep) return std::nullopt;
  if (step > 0) {
    // Comes before ApplyScheduleStep because the catch-up borrows AktZyk and puts back the value
    // it found.
    RunMissedFullBackup(i, iaMode, d);
    step = ApplyScheduleStep(task, step);
  }
  const TInteraction mode = iaMode == TInteraction::iaNone ? task.AutoEnd : iaMode;
  const TBuResult result = RunRepeated(i + 1, mode, task.ThPr, task.TaskPath);
  // After brError the step is not advanced, but the state is saved either way.
  if (result != TBuResult::brError) AdvanceScheduleStep(task, step);
  m_settings.SaveScheduleState(i, m_state.ProgramExitCode, m_jobs.BuStatus() == TBuStatus::bsOK);
  return result;
}

void TTaskRuns::RunMissedFullBackup(int i, TInteraction iaMode, TDateTime d) {
  TAutoTask& task = m_settings.AutoTasks[static_cast<std::size_t>(i)];
  if (!IsFullBackupMissed(task, d)) return;
  const int aktZyk = task.SchedProps.AktZyk;
  const TDateTime lastTime = task.LastTime;
  // AktZyk is set for this one job and then put back together with LastTime, so that the regular
  // run finds both as they were. Calling DoBackupJob directly keeps the job out of TasksRun.
  task.SchedProps.AktZyk = FullBackupStep(task, d);
  m_jobs.DoBackupJob(i + 1, iaMode == TInteraction::iaNone ? task.AutoEnd : iaMode, task.ThPr,
                     task.TaskPath);
  task.SchedProps.AktZyk = aktZyk;
  task.LastTime = lastTime;
}

void TTaskRuns::ReportMissingToolTask(TToolKind kind, const QString& path, TInteraction iaMode) {
  // A quiet start, or one with StartedBy set, gets no message box; the event log takes the report
  // if an event source is registered.
  if (IsQuietMode(iaMode) || m_state.StartedBy != 0) {
    if (m_state.EventSourceRegistered)
      m_system.WriteEvent(1, kEventToolTaskNotFound[static_cast<int>(kind)], {path});
  } else {
    m_system.ShowError(SafeFormat(Tr("File\n\"%s\"\nnot found!"), path));
  }
}

TBuResult TTaskRuns::RunToolTasks(TToolKind kind, const QString& tasks, int selAction,
                                  TInteraction iaMode) {
  // Indexed by TToolKind, as is kEventToolTaskNotFound, so both tables must keep the order of the
  // enum.
  static const char* const kExt[] = {"rsj", "vfj", "cuj"};
  const QString ext = QString::fromLatin1(kExt[static_cast<int>(kind)]);
  const int waitTime = m_state.ProgramSettings.ViewSettings.AutoWaitTime;
  TBuResult result = TBuResult::brOK;
  QString rest = tasks;
  // Each pass takes one field off rest. A missing file leaves result unchanged and shows only in
  // the exit code.
  while (!rest.trimmed().isEmpty() && result != TBuResult::brError) {
    const QString field = ReadNextQuotedStr(rest, QLatin1Char(','), QLatin1Char('"'));
    if (field.isEmpty()) continue;
    const QString path = MakeTaskPath(ExpandPathPlaceholders(field), ext, m_state);
    // A missing task fails the start but not the tasks after it.
    if (!QFileInfo::exists(path)) {
      ReportMissingToolTask(kind, path, iaMode);
      SetExitCode(1, 0);
    } else if (kind == TToolKind::Restore) {
      result = m_jobs.StartRestoreJob(path, waitTime, selAction, iaMode);
    } else if (kind == TToolKind::Verify) {
      result = m_jobs.StartVerifyJob(path, GetLogModeBits(0x08), waitTime, selAction, iaMode);
    } else {
      result = m_jobs.StartCleanupJob(path, waitTime, selAction, iaMode);
    }
  }
  return result;
}

TBuResult TTaskRuns::RunRestoreTasks(const QString& tasks, int selAction, TInteraction iaMode) {
  return RunToolTasks(TToolKind::Restore, tasks, selAction, iaMode);
}

TBuResult TTaskRuns::RunVerifyTasks(const QString& tasks, int selAction, TInteraction iaMode) {
  return RunToolTasks(TToolKind::Verify, tasks, selAction, iaMode);
}

TBuResult TTaskRuns::RunCleanupTasks(const QString& tasks, int selAction, TInteraction iaMode) {
  return RunToolTasks(TToolKind::Cleanup, tasks, selAction, iaMode);
}
