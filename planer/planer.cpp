/*
 * Finds the named schedule, works out which step is due and starts korvane for it. RunSchedule
 * derives step, mode and folder from the date and the counters NextCyc, LastFull and LastDay, and
 * writes the counters back only after the step has started. Errors of the checks and starts go
 * through ReportError, which sets m_failed; since RunSchedule returns nothing, CheckSchedule reads
 * that flag for its outcome.
 */
#include "planer/planer.h"

#include <QFileInfo>
#include <QLocale>

#include "foundation/companion_program.h"
#include "foundation/korvane_starter.h"
#include "foundation/safe_format.h"
#include "foundation/stream_errors.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"
#include "planer/planer_settings.h"

namespace {

QString LongDayName(int day) {
  return day >= 1 && day <= 7 ? QLocale::system().dayName(day, QLocale::LongFormat) : QString();
}

QString MainProgramName() { return QString::fromLatin1(kMainProgramFile); }

}  // namespace

QStringList DefaultKorvaneOptions(bool useAltIni, const QString& iniName) {
  QStringList options{QStringLiteral("-hide"), QStringLiteral("-logmode:1")};
  if (useAltIni) options.append(QStringLiteral("-ini:") + iniName);
  return options;
}

QStringList StepArguments(const QString& task, const QString& jobDir, TStepMode mode,
                          const QString& folder, const QStringList& options) {
  QStringList args{KorvaneTaskArgument(task, jobDir), QStringLiteral("-startapp:kvplaner"),
                   QStringLiteral("-mode:") + StepModeOption(mode),
                   QStringLiteral("-backupdir:") + folder, QStringLiteral("-force")};
  args.append(options);
  return args;
}

TPlaner::TPlaner(TPlanerSetup setup, TSchedules schedules, IPlanerMessages& messages,
                 IPlanerEvents& events, IProgramStarter& starter, TPlanerClock clock)
    : m_setup(std::move(setup)),
      m_schedules(std::move(schedules)),
      m_messages(messages),
      m_events(events),
      m_starter(starter),
      m_clock(std::move(clock)) {}

TPlanerOutcome TPlaner::CheckSchedule() {
  m_failed = false;
  // No schedule is chosen yet, so its Silent flag cannot count here; the later reports ask
  // Quiet(task) instead.
  const bool quiet = m_setup.IsBatch;
  // A missing main program does not stop a run by name: its start fails and is
  // reported as a start error.
  if (m_setup.KvPath.isEmpty())
    ReportError(quiet, TEventType::Error, kEventMainProgramMissing, {}, KorvaneNotFoundText());
  const QStringList notFound{m_setup.SchedName, m_setup.IniName};
  // Tested before the settings file: a desktop start without a name asks for the window even if
  // that file does not exist.
  if (m_setup.SchedName.isEmpty()) {
    if (!quiet) return TPlanerOutcome::poWindowNeeded;
    ReportError(quiet, TEventType::Error, kEventScheduleNotFound, notFound,
                Tr("No schedule named: start kvplaner with the name of a schedule."));
    return TPlanerOutcome::poFailed;
  }
  if (!QFileInfo::exists(m_setup.IniName)) {
    ReportError(quiet, TEventType::Error, kEventScheduleNotFound, notFound,
                QStringLiteral("Korvane\r\n") +
                    SafeFormat(Tr("File\r\n\"%s\"\r\nnot found!"), m_setup.IniName));
    return TPlanerOutcome::poFailed;
  }
  for (int i = 0; i < m_schedules.size(); ++i) {
    // The first match without regard to case is run and ends the search, so names must be unique
    // in that sense, as CheckInput demands.
    if (m_schedules[i].SName.compare(m_setup.SchedName, Qt::CaseInsensitive) != 0) continue;
    // Options from the command line replace the defaults as a whole; the two lists are not merged.
    if (m_setup.OtherOptions.isEmpty()) m_setup.OtherOptions = m_setup.DefOptions;
    RunSchedule(i, m_setup.OtherOptions);
    return m_failed ? TPlanerOutcome::poFailed : TPlanerOutcome::poDone;
  }
  ReportError(quiet, TEventType::Error, kEventScheduleNotFound, notFound,
              SafeFormat(Tr("Schedule \"%s\" not found!"), m_setup.SchedName));
  return TPlanerOutcome::poFailed;
}

void TPlaner::ReportError(bool quiet, TEventType type, std::uint32_t id, const QStringList& strings,
                          const QString& text) {
  // Set for both ways of reporting, so a quiet run also ends as poFailed.
  m_failed = true;
  if (!quiet) {
    m_messages.ShowError(text);
    return;
  }
  m_events.WriteEvent(type, id, strings);
  m_messages.ErrorLine(text);
}

// Only a Yes to the question gives true. A quiet run writes an event and a run without IntAct
// shows an information; both return false, and RunSchedule then ends with the counters untouched.
bool TPlaner::ConfirmRunAgain(const TSchedTask& task, bool& runAgain) {
  runAgain = false;
  const QString text =
      SafeFormat(Tr("Backup already done for this day!\r\nSchedule: %s\r\nBackup task: %s"),
                 task.SName, task.Task);
  if (Quiet(task))
    m_events.WriteEvent(TEventType::Information, kEventAlreadyDone, {task.SName, task.Task});
  else if (m_setup.IntAct)
    runAgain = m_messages.AskYesNo(text + QStringLiteral("\r\n") + Tr("Run again?"));
  else
    m_messages.ShowInfo(text, m_setup.Wait);
  return runAgain;
}

void TPlaner::RunSchedule(int index, const QStringList& options) {
  // A reference, not a copy: the counters must change inside m_schedules, because StoreCounters
  // reads them from there.
  TSchedTask& task = m_schedules[index];
  const QDate date = m_clock();
  const qint32 today = DayNumber(date);
  const int weekday = date.dayOfWeek();
  bool runAgain = false;
  // The question comes up only when LastDay is today; on another day runAgain stays false and the
  // next step is due.
  if (task.LastDay == today && !ConfirmRunAgain(task, runAgain)) return;
  // NextCyc 0 means the schedule has not begun. A weekly one waits for its first weekday, any
  // other begins with step 1 at once. runAgain is cleared because no earlier step exists: stepping
  // back from 1 would land on the last step.
  if (task.NextCyc == 0) {
    if (!task.IsWeekly() || weekday == task.FirstDay) task.NextCyc = 1;
    runAgain = false;
  }
  if (task.NextCyc == 0) {
    if (Quiet(task))
      m_events.WriteEvent(TEventType::Information, kEventWaitsForFirstDay,
                          {LongDayName(task.FirstDay), task.SName, task.Task});
    else
      m_messages.ShowInfo(
          SafeFormat(Tr("First full backup on next \"%s\"!\r\nSchedule: %s\r\nBackup task: %s"),
                     LongDayName(task.FirstDay), task.SName, task.Task),
          m_setup.Wait);
    return;
  }
  const qint64 total = task.TotalSteps();
  // Run again: the step of the first run of today once more, into the same folder.
  if (runAgain) task.NextCyc = task.NextCyc == 1 ? qint32(total) : task.NextCyc - 1;
  // Taken before NextCyc moves on, so that mode, folder and report all speak of the same step.
  const int step = task.NextCyc;
  const TStepMode partial = task.Diff ? TStepMode::Differential : TStepMode::Incremental;
  TStepMode mode = partial;
  QString folder;
  if (task.IsWeekly()) {
    // Whole-number division groups the steps by seven: steps 1 to 7 are week 1, step 8 gives 7 / 7
    // + 1 = 2.
    const int week = (step - 1) / 7 + 1;
    // Without a recorded full backup the current week is assumed, so no catch-up is started.
    const int lastWeek = task.LastFull > 0 ? (task.LastFull - 1) / 7 + 1 : week;
    if (week != lastWeek) {
      // Notes the first step of this week, so that its later steps see a matching week and do not
      // catch up again. Step 10 with LastFull 1 is week 2 against week 1, and LastFull becomes 9 /
      // 7 * 7 + 1 = 8.
      task.LastFull = (step - 1) / 7 * 7 + 1;
      // On the first day itself the day's own full backup goes into the same folder:
      // a catch-up before it would only copy everything twice.
      if (weekday != task.FirstDay) CatchUpFullBackup(task, week, step, options);
    }
    // The weekday, not the step number, decides on a weekly full backup, so it stays on FirstDay
    // even when runs were missed.
    if (weekday == task.FirstDay) {
      mode = TStepMode::Full;
      task.LastFull = step;
    }
    folder = WeeklyStepFolder(weekday, week, mode);
  } else {
    // Each cycle opens with a full backup: with 7 steps and 2 cycles, steps 1 and 8 are full.
    // Steps must be at least 1, as it is the divisor.
    if ((step - 1) % task.Steps == 0) mode = TStepMode::Full;
    folder = NumberedStepFolder(step, total, mode);
  }
  ++task.NextCyc;
  // After the last step the numbering returns to 1, not to 0, which would mean a schedule that has
  // not begun.
  if (task.NextCyc > total) task.NextCyc = 1;
  // Not waited for, so code 0 says that korvane started, not that the backup succeeded.
  const std::uint32_t code = StartKorvane(task, mode, folder, options, false);
  ReportStart(task, mode, step, code);
  // Returning before StoreCounters leaves the old counters in the settings file.
  if (code != 0) return;  // the same step is tried again at the next start
  task.LastDay = today;
  StoreCounters(index);
}

// Waits for the full backup to end, so that the day's partial step starts after it. The folder is
// named for FirstDay, as if the backup had run on that day. A failure is reported and marks the
// run as failed, but the day's step still follows.
void TPlaner::CatchUpFullBackup(const TSchedTask& task, int week, int step,
                                const QStringList& options) {
  const QString folder = WeeklyStepFolder(task.FirstDay, week, TStepMode::Full);
  ReportStart(task, TStepMode::Full, step,
              StartKorvane(task, TStepMode::Full, folder, options, true));
}

std::uint32_t TPlaner::StartKorvane(const TSchedTask& task, TStepMode mode, const QString& folder,
                                    const QStringList& options, bool wait) {
  return m_starter.StartAndWait(
      m_setup.KvPath, StepArguments(task.Task, m_setup.JobDir, mode, folder, options), wait);
}

void TPlaner::ReportStart(const TSchedTask& task, TStepMode mode, int step, std::uint32_t code) {
  const bool quiet = Quiet(task);
  if (code == 0) {
    const QString modeText = StepModeText(mode);
    if (quiet)
      m_events.WriteEvent(TEventType::Information, kEventStepStarted,
                          {task.SName, task.Task, modeText, QString::number(step)});
    else
      m_messages.ShowInfo(
          SafeFormat(
              Tr("Backup started for schedule: %s\r\nBackup task: %s\r\nMode: %s / Step: %s"),
              task.SName, task.Task, modeText, QString::number(step)),
          m_setup.Wait);
    return;
  }
  // Tested before the error branch, or a flagged exit code would be looked up as a system error.
  // The low byte holds the code itself: 0x20000002 gives 2. Only a waited start, the catch-up, can
  // end here.
  if (code & kExitCodeFlag) {
    const std::uint32_t exitCode = code & 0xFF;
    ReportError(quiet, TEventType::Information, kEventStartFailed,
                {QStringLiteral("ExitCode = %1").arg(exitCode), task.SName, task.Task},
                SafeFormat(Tr("\"%s\" returned exit code: %u\r\nSchedule: %s\r\nBackup task: %s"),
                           MainProgramName(), exitCode, task.SName, task.Task));
    return;
  }
  ReportError(quiet, TEventType::Error, kEventStartFailed,
              {SystemErrorText(code), task.SName, task.Task},
              SafeFormat(Tr("Error %s on starting \"%s\"!\r\nSchedule: %s\r\nBackup task: %s"),
                         SystemErrorText(code), MainProgramName(), task.SName, task.Task));
}

// Runs after the step has started, so a failed write is shown but leaves m_failed as it is.
void TPlaner::StoreCounters(int index) {
  try {
    WriteScheduleCounters(m_setup.IniName, index, m_schedules[index]);
  } catch (const EStreamError& e) {
    m_messages.ShowError(e.Message());
  }
}
