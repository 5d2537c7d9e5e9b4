// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// Last phase of a run: timestamp file, end lines, the program after the backup, the
// final status, the status lines, the report mail and the run's result.
#include "backup/backup_run.h"
#include "backup/dest_sync.h"
#include "backup/ftp_destination.h"
#include "backup/zip_run.h"
#include "foundation/file_error.h"
#include "foundation/long_path.h"
#include "foundation/network_shares.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"
#include "runkit/log_on_request.h"
#include "runkit/report_mail.h"
#include "task/date_texts.h"

namespace {

constexpr quint32 kEventRunFailed = 0xC0000011;
constexpr quint32 kColourClean = 0x503000;
constexpr TFileErrorCode kWarnDirTime = 527;

// The singular text is used as it stands, the plural one gets n filled in: 1 gives "1 warning", 3
// gives "3 warnings".
QString CountText(int n, const char* one, const char* many) {
  return n == 1 ? Tr(one) : SafeFormat(Tr(many), n);
}

// The headline of the final state: what became of the run, above the status lines that
// say why.
QString Headline(TResultStatus mode) {
  switch (mode) {
    case TResultStatus::psOK:
      return Tr("Backup completed");
    case TResultStatus::psWarning:
      return Tr("Backup completed with warnings");
    case TResultStatus::psError:
      return Tr("Backup completed with errors");
    case TResultStatus::psCancel:
      break;
  }
  return Tr("Backup aborted");
}

}  // namespace

// The state handed to the program after the backup: 5 for a stopped run, 4 when warnings or errors
// were counted, whatever m_exitCode says, else m_exitCode. A failure text raises only a 0 to 4:
// with m_exitCode 2 and no counts the result stays 2.
int TBackupRun::RunState() const {
  if (BuStatus != TBuStatus::bsOK) return 5;
  if (Counters().Warnings > 0 || Counters().Errors > 0 ||
      (m_exitCode == 0 && !FailureText.isEmpty()))
    return 4;
  return m_exitCode;
}

QString TBackupRun::CopyProgressText() const {
  return CopyProgressStr(Counters().CopiedFiles, Counters().TotalFiles, Counters().CopiedBytes,
                         Counters().TotalBytes);
}

int TBackupRun::ShowRunStatus(TResultStatus mode, quint32 colour, bool amounts,
                              const QString& status2, const QString& status1) {
  return ShowRunStatus(mode, Headline(mode), colour, amounts, status2, status1);
}

// status2 stands before status1 in the parameters, but ShowStatus takes them the other way round.
// The return value is the interface's answer, a modal result that carries the action after the
// run.
int TBackupRun::ShowRunStatus(TResultStatus mode, const QString& headline, quint32 colour,
                              bool amounts, const QString& status2, const QString& status1) {
  if (amounts && !Ui().Stopped()) {
    const bool bySize = State().ProgramSettings.ViewSettings.SizeProgress;
    const std::int64_t count = bySize ? Counters().TotalBytes : Counters().TotalFiles;
    if (count > 0)
      Ui().SetTotalAmount(bySize ? SizeToText(true, count) : FileCountStr(count, false));
  }
  const int code = Ui().ShowStatus(mode, headline, status1, status2, colour, WaitValue);
  if (!Host.DownTask) Ui().LastAppToFront();
  return code;
}

void TBackupRun::ReportFailedRunEvent(const QString& text) {
  if (State().EventSourceRegistered) m_logHost->ReportErrorEvent(kEventRunFailed, {text});
}

// Three ways out: an FTP destination finishes its own folder, a run with m_stepped unset removes a
// base folder that is still empty, and otherwise the folder gets its timestamp file and the run's
// start as its time, each under its own condition.
void TBackupRun::FinishBaseFolder() {
  const TBackupTask& t = Task();
  if (m_ftp) {
    m_ftp->FinishBaseFolder(m_stepped || t.ClearDest || t.WriteTsFile, QtToDateTime(StartTime));
    return;
  }
  if (!m_stepped && IsBackupDirEmpty(BaseDir)) {
    // A run that wrote nothing leaves no folder of its own behind.
    ExtEraseFile(Disk(), AddPathDelimiter(BaseDir) + QStringLiteral("$TimeStamp.kvu"), true);
    // A base folder that is the destination itself, under a name without date placeholders, stays
    // even when empty; others go.
    if (!(DirsEqual(BaseDir, m_destPath) && !HasDatePlaceholders(t.Destination)))
      ExtRemoveDir(Disk(), BaseDir, true);
    return;
  }
  if (m_stepped || t.ClearDest || t.WriteTsFile)
    WriteTimestampFile(Disk(), BaseDir, QtToDateTime(StartTime));
  // The folder's time comes after the timestamp file, because creating a file in a folder changes
  // the folder's time. A failure here is logged and the run goes on.
  if (!DirsEqual(m_lastDestDir, BaseDir) || t.DestMode == 2) {
    const std::uint32_t error = ExtSetLocalWriteTime(
        Disk(), BaseDir, LocalDateTimeToFileTime(QtToDateTime(StartTime)), true);
    if (error != 0)
      Log().WriteErrorToLog(
          6, QStringLiteral("B"),
          FileErrorMessage(kWarnDirTime, BaseDir, TimeStampToStr(QtToDateTime(StartTime))),
          SystemErrorText(error));
  }
}

// ErrorLevel is a bit mask of reasons to skip: 4 for state 0 with no file copied, 1 for states 2
// and 5, 2 for the other states. With a mask of 6, state 4 skips the program (6 & 2), state 5 runs
// it (6 & 1 is 0), and so does state 0 once a file was copied.
void TBackupRun::ExternalProgramAfter(int runState) {
  const TExternalProg& prog = Task().BuPostCmd;
  if (!(prog.Wait & TExternalProg::kProgActive)) return;
  const int conditions = prog.ErrorLevel;
  bool run;
  if (runState == 0)
    run = !(Counters().CopiedFiles == 0 && (conditions & 4));
  else if (runState == 2 || runState == 5)
    run = !(conditions & 1);
  else
    run = !(conditions & 2);
  if (!run) {
    Log().WriteToLog(QStringLiteral("  ### ") + Tr("External program after backup") +
                     QStringLiteral(" ") + Tr("was skipped") + QStringLiteral(" [") +
                     QString::number(runState) + u']');
    return;
  }
  Ui().SetDestination(BaseDest);
  Ui().UpdatePrompt(TSourceSelection::ssNoSrc, Tr("External program after backup"),
                    CommandLogText(prog.Command, -1), 0);
  Ui().SetLockStatus(2);
  const TProgramOutcome outcome = m_programs->RunExternalProgram(prog, IaMode, runState);
  Ui().SetLockStatus(0);
  MailProgramOutcome(outcome, CommandLogText(prog.Command, runState));
}

// The steps that finish the destination need it available; the end line, program, outcome and mail
// come in either case. FinishRunArchive has to come before RunState, which looks at its failure
// text, and ShowRunOutcome before StatusReport and the mail, because it sets StatusText and
// m_runSucceeded.
TBuResult TBackupRun::CompleteRun(int Nr, bool available) {
  TBackupTask& t = Task();
  if (available) {
    Log().WriteErrorSummary();
    if (Log().CurrentLogMode() >= 3) Log().WriteToLog();
    if (m_zip && t.DestMode == kFirstZipDestMode) {
      const QString failure = m_zip->FinishRunArchive();
      if (!failure.isEmpty()) FailureText = failure;
    }
    m_zip.reset();
    FinishBaseFolder();
    StoreSnapshotDocument();
  }
  ReleaseSnapshot();
  // Taken before the external program runs, so the elapsed time in the report leaves that program
  // out.
  EndTime = Now();
  const int runState = RunState();
  Ui().RestoreApplication();
  const QString end = QStringLiteral("  ==> ") + Tr("End") + QStringLiteral(": ") +
                      DateTimeText(EndTime) + QStringLiteral(" - ") + FullDesc;
  Log().WriteToLog(end);
  AddToMail(end);
  ExternalProgramAfter(runState);
  if (m_inhibitor >= 0) m_services.releaseInhibit(m_inhibitor);
  m_inhibitor = -1;

  const int code = ShowRunOutcome(Nr);
  EndNetConnection();
  const QString statusLabel = QStringLiteral("  ") + Tr("Status: ");
  const QStringList report = StatusReport(statusLabel);
  AnnounceAfterRunAction(code);

  // m_runSucceeded is also true for a run with warnings or errors; a stopped run and one with a
  // failure text take the first branch.
  if (!m_runSucceeded) {
    t.RestoreDirCounts();
  } else if (TAutoTask* autoTask = AutoTaskOf(Nr)) {
    if (autoTask->SchedProps.StepMode > 0)
      autoTask->SchedProps.LastZyk = autoTask->SchedProps.AktZyk;
    autoTask->LastTime = QtToDateTime(StartTime);
  }
  // The report is already built and logged, so this addition reaches just the status text given to
  // the mail.
  if (ExtProgFailed) StatusText += QStringLiteral(" (") + Tr("External program failed") + u')';
  // A standard exception from the mail is logged and goes no further: the action chosen for after
  // the run must still be returned.
  try {
    m_mail->SendMail(t.MailMode, t.MailData, StartTime, EndTime, t.LoadedTaskName, Tr("Backup on "),
                     report.join(QStringLiteral("\r\n")), statusLabel + StatusText,
                     Counters().Errors > 0 || !m_runSucceeded, IaMode);
  } catch (const std::exception& e) {
    Log().WriteToLog(QStringLiteral("  *** ") + Tr("Sending mail") + QStringLiteral(" (") +
                     QString::fromLocal8Bit(e.what()) + u')');
  }
  return ModalResultToActionIndex(code);
}

// Sets StatusText, and m_runSucceeded where the run counts as done, and returns the modal result
// for the action after the run. With WaitValue -1 a stop or a failure is reported as an event
// instead of a status, and the action from the command stands.
int TBackupRun::ShowRunOutcome(int Nr) {
  int code = ActionIndexToModalResult(m_command.BuAction);
  const QString status2 =
      SyncWarning ? Tr("Warning: There were errors during synchronization!") : QStringLiteral(" ");
  if (BuStatus != TBuStatus::bsOK) {
    Ui().CloseProgress();
    const QString text = BuStatus == TBuStatus::bsFull
                             ? Tr("Canceled because of full destination volume")
                         : BuStatus == TBuStatus::bsBroken ? Tr("FTP connection lost!")
                                                           : Tr("Canceled by user");
    StatusText = text;
    AddToMail(QStringLiteral("  *** ") + text);
    // A stop sets exit code 5 whatever was set before; the failure branches put 4 only over a 0.
    SetExitCode(5, Nr);
    if (WaitValue != -1)
      code = ShowRunStatus(TResultStatus::psCancel, kColourFailed, true, QStringLiteral(" "),
                           text + QStringLiteral(" - ") + CopyProgressText());
    else
      ReportFailedRunEvent(text);
  } else if (FailureText.isEmpty() && Counters().Warnings == 0 && Counters().Errors == 0) {
    QString first = CopyProgressText();
    if (SyncFlag && Counters().DeletedFiles > 0)
      first += QStringLiteral(" (") + SyncDeletedText(Counters().DeletedFiles) + u')';
    code = ShowRunStatus(TResultStatus::psOK, kColourClean, true, status2, first);
    StatusText = Tr("OK");
    m_runSucceeded = true;
  } else if (FailureText.isEmpty()) {
    code = ShowProblemsOutcome(Nr, code, status2);
  } else {
    if (m_exitCode == 0) SetExitCode(4, Nr);
    if (WaitValue == -1)
      ReportFailedRunEvent(FailureText);
    else
      code = ShowRunStatus(TResultStatus::psError, Tr("Backup failed"), kColourFailed, false,
                           status2, FailureText);
    StatusText = FailureText;
  }
  return code;
}

// Errors outrank warnings in the text: 2 errors and 5 warnings give "2 errors during backup",
// followed by the size not copied if there is one. With 10 files copied the headline is then
// "Backup completed with errors", with none "Backup failed".
int TBackupRun::ShowProblemsOutcome(int Nr, int code, const QString& status2) {
  QString text =
      Counters().Errors == 0
          ? CountText(Counters().Warnings, "1 warning", "%u warnings") + Tr(" during backup")
          : CountText(Counters().Errors, "1 error", "%u errors") + Tr(" during backup");
  if (Counters().Errors > 0 && Counters().BytesNotCopied > 0)
    text += QStringLiteral(" (") + SizeToText(true, Counters().BytesNotCopied) + u')';
  if (m_exitCode == 0) SetExitCode(4, Nr);
  if (WaitValue == -1) {
    ReportFailedRunEvent(text);
    code = Ui().Terminate();
  } else {
    // Errors and not a file copied: nothing of the backup was done.
    const TResultStatus mode =
        Counters().Errors == 0 ? TResultStatus::psWarning : TResultStatus::psError;
    const bool nothing = Counters().Errors > 0 && Counters().CopiedFiles == 0;
    code = ShowRunStatus(mode, nothing ? Tr("Backup failed") : Headline(mode), kColourFailed, true,
                         status2, text + QStringLiteral(" - ") + CopyProgressText());
  }
  StatusText = text;
  m_runSucceeded = true;
  return code;
}

// A 0 from CancelNetConnection means a connection was ended, a positive value is the system error,
// and a negative one logs nothing. The numbers in the placeholders pick the argument: %0 is the
// share, %1 the user.
void TBackupRun::EndNetConnection() {
  QString share, user;
  const int cancelled = NetShares().CancelNetConnection(share, user);
  if (cancelled == 0)
    Log().WriteToLog(
        QStringLiteral("  ==> ") +
        SafeFormat(Tr("Connection as \"%1:s\" to \"%0:s\" was terminated"), share, user));
  else if (cancelled > 0)
    Log().WriteToLog(
        QStringLiteral("  *** ") +
        SafeFormat(Tr("Error on terminating the connection as \"%1:s\" to \"%0:s\": %2:s"), share,
                   user, SystemErrorText(static_cast<std::uint32_t>(cancelled))));
}

QStringList TBackupRun::StatusReport(const QString& statusLabel) {
  // A clock set back during the run would give a negative span, which counts as 0. For 3725
  // seconds the parts are 1, 2 and 5, shown as 01:02:05; from 100 hours on the first part just
  // grows wider.
  const qint64 seconds = std::max<qint64>(0, StartTime.secsTo(EndTime));
  const QString elapsed = QStringLiteral("%1:%2:%3")
                              .arg(seconds / 3600, 2, 10, QChar(u'0'))
                              .arg((seconds / 60) % 60, 2, 10, QChar(u'0'))
                              .arg(seconds % 60, 2, 10, QChar(u'0'));
  QStringList report{statusLabel + StatusText + QStringLiteral(" - ") + Tr("Elapsed time: ") +
                     elapsed};
  const QString indent(statusLabel.size(), u' ');
  report << indent + Tr("Backup: ") + CopyProgressText();
  if (SyncFlag)
    report << indent + Tr("Synchronization: ") + SyncDeletedText(Counters().DeletedFiles);
  for (const QString& line : report) Log().WriteToLog(1, line);
  return report;
}

void TBackupRun::AnnounceAfterRunAction(int code) {
  ShowLogOnRequest(code, Log(), Ui());
  static const char* const kNotices[] = {
      "The system will be shut down!", "The user will be logged off!",
      "The system will enter the standby state!", "The system will enter the hibernate state!"};
  // The flag is taken off first, so that codes 9 to 12 pick their notice with or without it: 10
  // takes index 1, the logoff. The order of kNotices has to match these codes.
  const int action = code & ~kShowLogFlag;
  if (action >= 9 && action <= 12) {
    const QString notice = QStringLiteral("  ==> ") + Tr(kNotices[action - 9]);
    Log().WriteToLog(notice);
    AddToMail(notice);
  }
}
