/*
 * Runs a restore task: it loads the task, checks the backup and the destination, scans the backup
 * into a list, asks for confirmation and then copies and synchronises. StartRestore and RunShown
 * both lead to DoRestore for a backup on disk, or hand the whole run to TFtpRestoreRun for one on
 * a server. The scan fills m_list and m_scan, which the confirmation, the copying and the final
 * status then read, so nothing is written to a target before the scan has ended and the run was
 * allowed to go on. Outcomes travel through StatusText, Counters and the frame's exit code as well
 * as the returned value.
 */
#include "tools/restore_run.h"

#include <QFileInfo>

#include "engine/net/sendrix.h"
#include "engine/zip_read.h"
#include "foundation/count_texts.h"
#include "foundation/destinations.h"
#include "foundation/file_error.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/settings_folder.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "platform/logind.h"
#include "task/date_texts.h"
#include "task/ftp_params.h"
#include "task/task_paths.h"
#include "tools/ftp_restore_run.h"
#include "tools/origin_folders.h"
#include "tools/restore_end.h"
#include "tools/task_file_rules.h"
#include "tools/zip_scan.h"

namespace {

const QString kGroup = QStringLiteral("R");

// An unknown mode reads as separated files. The caption is only for the log line; the branches
// elsewhere compare the mode itself.
QString RestoreModeCaption(int mode) {
  switch (mode) {
    case kRestoreZipPerFolder:
      return Tr("Zip archives per directory");
    case kRestoreSingleZip:
      return Tr("Single zip archive");
    default:
      return Tr("Separated files");
  }
}

// Values other than the two named ones are shown as the cautious choice, overwriting nothing.
QString OverwriteText(int mode) {
  switch (mode) {
    case kOverwriteAll:
      return Tr("overwrite all files");
    case kOverwriteOlder:
      return Tr("overwrite older files");
    default:
      return Tr("overwrite no files");
  }
}

}  // namespace

TBuResult StartRestoreJob(TRestoreRun& run, const QString& taskFile, int wait, int selAction,
                          TInteraction mode) {
  return run.StartRestore(taskFile, wait, selAction, mode);
}

TRestoreRun::TRestoreRun(TRestoreServices services)
    : m_frame(std::move(services), Tr("Restore in progress")) {}

TRestoreRun::~TRestoreRun() = default;

// m_files is set only while RunRestore copies files, so a pause during the scan or the
// synchronisation has no effect here.
void TRestoreRun::PauseRun(bool pause) {
  if (m_files) m_files->Pause(pause);
}

// The stop flag is set even when no copying is under way: the scan and the deleting loop of
// Synchronize poll it, while the copying is told directly.
void TRestoreRun::CancelRun(bool) {
  m_frame.Ui().SetStopped(true);
  if (m_files) m_files->Cancel();
}

// Loads the task anew, runs it and reports the outcome. brError stands for a run that could not
// start or was stopped in its scan; a run that the user declined comes back as brOK, so the exit
// code must be read too.
TBuResult TRestoreRun::StartRestore(const QString& taskFile, int wait, int selAction,
                                    TInteraction iaMode) {
  m_quiet = IsQuietMode(iaMode);
  m_selAction = selAction;
  m_frame.SetExitCode(0);
  StatusText.clear();
  Counters = {};
  Deleted = 0;
  RJobName = taskFile;
  // Paired with Release at the end. The branches below set result and message instead of
  // returning, so that the log is closed and the inhibit released on each path.
  m_frame.Inhibit();
  const QDate today = m_frame.Now().date();
  Task = DefaultRestoreTask(m_frame.State().ProgramSettings, today);
  LoadRestoreTask(taskFile, Task, m_frame.State().ProgramSettings, today);
  const bool mailLog =
      Task.MailMode != TMailMode::mmNone && Task.MailData.LogMode != TMailMode::mmNone;
  m_frame.Log().CheckLogError(
      m_frame.Log().OpenLogFile(Task.LogMode, ExpandLogName1(Task.LogName, taskFile), mailLog),
      !m_quiet);
  m_frame.Log().InitLog(Tr("Restore files from backup"));
  if (m_quiet) m_frame.Ui().StartIconAnimate(u'R');
  TBuResult result = TBuResult::brError;
  QString message;
  // The backup and the folder restored into as the run uses them: a relative one would
  // lie below the folder the program was started in.
  const QString unusableKey =
      UnusableFolderKey({{QStringLiteral("Source"), Task.FtpBackup ? QString() : Task.Source},
                         {QStringLiteral("DestDir"), Task.Origin ? QString() : Task.DestDir}});
  if (!unusableKey.isEmpty()) {
    message =
        Tr("Invalid task configuration") + QStringLiteral(": ") + InvalidPathKeyText(unusableKey);
    // Exit codes set in this method: 6 for an unusable path in the task, 3 for a folder that could
    // not be found. DoRestore adds 5 for a stopped scan and 4 for a run that did not go on because
    // of an error, and RunRestore 2 for a destination that could not be made.
    m_frame.SetExitCode(6);
  } else if (!Task.Origin && !ResolveLabelledFolder(Tr("Restore files"), Task.DestDir, m_quiet)) {
    message =
        SafeFormat(Tr("Could not find directory: \"%s\""), Task.DestDir) + QStringLiteral(" (D)");
    m_frame.SetExitCode(3);
  } else if (Task.FtpBackup) {
    TFtpRestoreRun ftp(Task, RJobName, m_frame, m_selAction, m_quiet);
    result = ftp.DoFtpRestore(iaMode == TInteraction::iaPrompt, wait, message);
    // The server run keeps its own status and counters; they are copied so that callers read the
    // same fields after either kind of run.
    StatusText = ftp.StatusText;
    Counters = ftp.Counters;
  } else {
    int kind = 0;
    result = DoRestore(iaMode == TInteraction::iaPrompt, m_quiet, kind, wait);
    // Emptying the destination holds for one run. RunShown uses Task without loading it again, so
    // a flag left set would empty the folder once more.
    Task.ClearDest = false;
    // DoRestore sets exit code 5 when the scan was stopped. This must be tested first, since the
    // branch below replaces the exit code with 3.
    if (result == TBuResult::brError && m_frame.ExitCode() == 5) {
      message = Tr("Canceled by user");
    } else if (result == TBuResult::brError && message.isEmpty()) {
      // StatusText is filled here when OriginTargets failed and names the missing origin.
      // Otherwise kind tells which folder to name: 1 is the source, anything else the destination.
      message = StatusText.isEmpty()
                    ? SafeFormat(Tr("Could not find directory: \"%s\""),
                                 kind == 1 ? Task.Source : Task.DestDir) +
                          (kind == 1 ? QStringLiteral(" (S)") : QStringLiteral(" (D)"))
                    : StatusText;
      m_frame.SetExitCode(3);
    }
  }
  if (m_quiet) m_frame.Ui().StopIconAnimate();
  if (result == TBuResult::brError) {
    StatusText = message;
    if (iaMode == TInteraction::iaPrompt) m_frame.Ui().ErrorMsg(message, 0);
    m_frame.LeaveTrace(Tr("Restore task") + QStringLiteral(": ") + RJobName, message, Task.MailMode,
                       Task.MailData, Tr("Restore files from backup"), Tr("Restore on "), RJobName,
                       iaMode);
  }
  m_frame.Log().CloseLogFile(false, m_frame.ExitCode());
  m_frame.Release();
  return result;
}

// Splits the source into the folder to scan and, for the zip modes, the archive's name, then
// checks that they exist. For a zip mode, a Source of /b/set.zip gives the base /b/ and the
// zipName set.zip; for separate files zipName stays empty.
bool TRestoreRun::CheckSource(bool quiet, QString& base, QString& zipName) {
  if (Task.RestoreMode == kRestoreSeparateFiles) {
    base = AddPathDelimiter(Task.Source);
  } else {
    base = AddPathDelimiter(GetParentDir(Task.Source));
    zipName = QFileInfo(Task.Source).fileName();
  }
  if (!CheckDestination(Tr("Restore files"), Task.UserAccount, Task.UserPwd, base, quiet))
    return false;
  // The checks below and the scan join base and zipName directly, so base has to end with a
  // delimiter after CheckDestination too.
  base = AddPathDelimiter(base);
  // A single archive must be there as a file, and a folder of that name does not count. With an
  // archive per folder only the base is checked here; ScanTargets looks for the root archive.
  if (Task.RestoreMode == kRestoreSingleZip)
    return ExtFileExists(m_frame.Disk(), base + zipName, true) &&
           !ExtDirectoryExists(m_frame.Disk(), base + zipName, true);
  return ExtDirectoryExists(m_frame.Disk(), base, true);
}

// Finds where the backup came from and adds a target for each origin. It returns false only when
// an origin is known but not mounted. A true result with no targets means that nothing is known
// about the origin, which Decide reports.
bool TRestoreRun::OriginTargets(const QString& base, QList<TRestoreTarget>& targets,
                                QString& error) {
  const TOriginFolders origins(Task.DriveIdent, m_frame.Volumes());
  TBackupOrigin origin;
  QStringList unmounted;
  QString label;
  if (origins.OfPath(base, origin, label)) {
    targets << TRestoreTarget{origin.Backup, origin.Origin};
    return true;
  }
  // A label left by OfPath means that the folder was recognised but its origin is missing, so the
  // search over the backup's root is only for a base that was not recognised at all.
  if (label.isEmpty() && Task.RestoreMode == kRestoreSeparateFiles) {
    // The backup's root: each drive or volume folder in it goes back to its origin.
    for (const TBackupOrigin& o : origins.OfRoot(base, unmounted))
      targets << TRestoreTarget{o.Backup, o.Origin};
    // One missing origin is enough to refuse the whole restore, and only the first is named in the
    // message.
    if (!unmounted.isEmpty()) label = unmounted.first();
  }
  if (label.isEmpty()) return true;
  // Nothing is written while one of the origins is not there.
  targets.clear();
  error = SafeFormat(Tr("Could not find directory: \"%s\""), UnmountedOriginName(label)) +
          QStringLiteral(" (D)");
  return false;
}

QString TRestoreRun::TargetList(const QList<TRestoreTarget>& targets) {
  QStringList dests;
  for (const TRestoreTarget& t : targets) dests << t.Dest;
  return dests.join(QStringLiteral(", "));
}

QString TRestoreRun::TargetText(const QList<TRestoreTarget>& targets) const {
  if (!Task.Origin) return Tr("to: ") + Task.DestDir;
  return Tr("to source directory") + QStringLiteral(" (") + TargetList(targets) + u')';
}

void TRestoreRun::AddTargetLine(const TRestoreTarget& target) {
  m_list->AddItem(QStringLiteral("=> ") + target.Dest, TFileType::ftTarget, QString(), QString(), 0,
                  0);
}

// Fills m_list and m_scan from each target in turn, on the calling thread; tick keeps the windows
// responsive meanwhile. ScanIntoList does the same work for separate files on a worker.
void TRestoreRun::ScanTargets(const QList<TRestoreTarget>& targets, const QString& zipFolder,
                              const QString& zipName, const TAgeSelection& age) {
  IToolRunUi& status = m_frame.ToolUi();
  // A stop can come from the run's own window or from the scan's status window, and either one
  // ends the scan.
  const auto stopped = [this, &status] { return m_frame.Ui().Stopped() || status.ScanStopped(); };
  const auto tick = [this, &status] {
    status.SetScanInfo(FoundText(m_scan.Selected));
    m_frame.Ui().ProcessMessages();
  };
  for (const TRestoreTarget& t : targets) {
    if (!Task.Origin || Task.RestoreMode == kRestoreSeparateFiles) AddTargetLine(t);
    const auto folderStatus = [&status](const QString& text) { status.SetScanStatus(text); };
    if (Task.RestoreMode == kRestoreSeparateFiles) {
      TBackupScan scan(m_frame.Disk(), Task, age, *m_list, m_scan, stopped, tick);
      scan.SetFolderHook(folderStatus);
      scan.ScanBackupDir(t.Backup, t.Dest, m_linksAllowed);
      continue;
    }
    TZipScan scan(m_frame.Disk(), Task, age, *m_list, m_scan, m_frame.Log(), stopped, tick);
    scan.SetFolderHook(folderStatus);
    scan.SetPasswordAsk([this](const QString& prompt, QString& password) {
      return PasswordAnswer(
          m_frame.Ui().QueryRunPassword(Tr("Restore files from backup"), prompt, false, password));
    });
    if (Task.RestoreMode == kRestoreSingleZip) {
      status.SetScanStatus(Tr("File") + QStringLiteral(": ") + zipName);
      scan.ScanZipArchive(zipFolder, zipName, t.Dest);
      // The scan object ends with this pass of the loop, so the archive is taken out of it and
      // kept until RunRestore hands it to TRestoreFiles.
      m_scannedZip = scan.TakeArchive();
    } else if (!scan.RootArchiveExists(t.Backup, zipName)) {
      // Marks a missing root archive. Nothing in the scan sets the value back, so Decide refuses
      // the run and DoRestore ends it with exit code 4.
      m_targetCount = -1;
    } else {
      scan.ScanZipFolders(t.Backup, zipName, t.Dest);
      SelectNewestVersions(*m_list);
    }
    // These fields hold one password and are enough: OriginTargets adds several targets only for
    // separate files, so a zip mode has at most one target.
    m_zipPassword = scan.Password();
    m_zipKeyMode = scan.KeyMode();
    // A stop at the password question ends the run as a cancel of its scan does.
    if (scan.PasswordStopped()) m_frame.Ui().SetStopped(true);
  }
}

// Warns in the log, and with a message when prompting, about task options that a destination
// cannot keep. It changes neither the options nor the decision to go on.
void TRestoreRun::WriteFileSystemWarnings(const QList<TRestoreTarget>& targets, bool prompt) {
  for (const TRestoreTarget& t : targets) {
    // The destination may not exist yet, as RunRestore makes it later, so the file system is asked
    // of a folder that already exists.
    const TFileSystem fs =
        GetFileSystemType(GetExistingDir(t.Dest, QStringLiteral("/")), m_frame.Volumes());
    const bool fat = fs == TFileSystem::fsFat || fs == TFileSystem::fsExtFat;
    QStringList texts;
    if (Task.CopyPermissions && fat)
      texts << Tr("The file system at the %s does not support file permissions!");
    if (Task.AllowJunctions && fat)
      texts << Tr("The file system at the %s does not support creating of symbolic links!");
    // Unlike the two warnings above, this one does not depend on the file system's type.
    if (Task.CopySummary)
      texts << Tr("The file system at the %s does not support document summaries!");
    for (const QString& text : texts) {
      const QString line = SafeFormat(text, Tr("destination"));
      if (prompt) m_frame.Ui().ErrorMsg(line, 0);
      m_frame.Log().WriteToLog(2, QStringLiteral("  *** ") + line);
    }
  }
}

// Tells whether the run goes on after a scan in the status window, and gives the message for the
// log when it does not. Without a prompt, a scan that selected something is enough.
bool TRestoreRun::Decide(bool prompt, const QList<TRestoreTarget>& targets,
                         const TAgeSelection& age, QString& message) {
  if (targets.isEmpty() || m_targetCount < 0) {
    message = m_targetCount < 0
                  ? Tr(" - Error on restore!")
                  : Tr("No information found to which source the files are to be restored!");
    if (prompt) m_frame.ToolUi().ShowInfo(message);
    return false;
  }
  if (m_scan.Selected == 0) {
    message = Tr("No matching files for Restore found!");
    if (prompt) m_frame.ToolUi().ShowInfo(message + SkippedText());
    // With nothing to copy, a synchronising run still goes on, so that Synchronize can delete what
    // the backup no longer holds. RunRestore then skips the copying.
    return Task.SyncMode;
  }
  if (!prompt) return true;
  const TConfirmAnswer answer =
      m_frame.ToolUi().ShowConfirmFiles(ConfirmRequest(targets, age), *m_list);
  if (ConfirmGoesOn(answer)) return true;
  message = answer == TConfirmAnswer::caCancelled ? Tr("Canceled by user") : NoConfirmationText();
  // A question that got no answer differs from a cancel: DoRestore logs it as an error and sets
  // exit code 4, while a cancel alone leaves the exit code as it was.
  if (answer == TConfirmAnswer::caNoAnswer) m_unconfirmed = true;
  return false;
}

// The list can grow during the scan only for separate files with a prompt. The zip scan may have
// to ask for a password, which needs the run's windows and so cannot be done on the worker.
bool TRestoreRun::GrowsInList(bool prompt, const QList<TRestoreTarget>& targets) const {
  return prompt && Task.RestoreMode == kRestoreSeparateFiles && !targets.isEmpty() &&
         m_frame.ToolUi().ConfirmsWhileScanning();
}

bool TRestoreRun::ScanIntoList(const QList<TRestoreTarget>& targets, const TAgeSelection& age,
                               QString& message) {
  // The scan runs on a worker while the list shows what it has found: it touches the
  // list only under the feed's lock, and nothing of the run's windows.
  const auto scan = [this, &targets, &age](TListScanFeed& feed) {
    for (const TRestoreTarget& t : targets) {
      {
        // The lock covers just this one row. The scan below takes the same mutex through
        // SetListLock, so holding it across ScanBackupDir would make the worker wait for itself.
        const std::lock_guard<std::mutex> guard(feed.Lock());
        AddTargetLine(t);
      }
      // The stop request and the progress go through the feed here, not through m_frame.Ui() as in
      // ScanTargets, because this code runs on the worker.
      TBackupScan folders(
          m_frame.Disk(), Task, age, *m_list, m_scan, [&feed] { return feed.StopRequested(); },
          [&feed] { feed.Publish(); });
      folders.SetListLock(&feed.Lock());
      folders.ScanBackupDir(t.Backup, t.Dest, m_linksAllowed);
    }
  };
  // The request is built before the scan begins, so its Count is still 0, as DoRestore has just
  // reset m_scan. The final number is read from m_scan.Selected after the call.
  const TConfirmAnswer answer =
      m_frame.ToolUi().ScanIntoConfirmFiles(ConfirmRequest(targets, age), *m_list, scan);
  if (answer == TConfirmAnswer::caCancelled) {
    message = Tr("Canceled by user");
    return false;
  }
  // An empty result is tested before the answer, since an answer to an empty list confirms
  // nothing. As in Decide, only a synchronising task goes on from here.
  if (m_scan.Selected == 0) {
    message = Tr("No matching files for Restore found!");
    m_frame.ToolUi().ShowInfo(message + SkippedText());
    return Task.SyncMode;
  }
  if (ConfirmGoesOn(answer)) return true;
  message = NoConfirmationText();
  m_unconfirmed = true;
  return false;
}

// Describes the restore for the confirmation list, for both ways of scanning. The names, filter
// and age shown are the ones the scan itself works with.
TConfirmRequest TRestoreRun::ConfirmRequest(const QList<TRestoreTarget>& targets,
                                            const TAgeSelection& age) const {
  TConfirmRequest request;
  request.Mode =
      Task.RestoreMode == kRestoreSingleZip ? TConfMode::cmRestoreZip : TConfMode::cmRestore;
  request.Context = TContextMode::cmAll;
  request.Task = RJobName;
  // Separate files show the base that CheckSource settled on, while the zip modes show the
  // archive's path, because their base is only its parent folder.
  request.Source = Task.RestoreMode == kRestoreSeparateFiles ? m_sourceBase : Task.Source;
  request.Destination = Task.Origin ? Tr("to source directory") + QStringLiteral(" (") +
                                          ShortenPath(TargetList(targets), 80) + u')'
                                    : Tr("to: ") + ShortenPath(Task.DestDir, 80);
  TTextFilter filter(true, true);
  SetupNameFilter(Task, filter);
  request.Notes = {SafeFormat(Tr("Mode: %s"), OverwriteText(Task.Overwrite)),
                   SafeFormat(Tr("Age: %s"), age.Text),
                   SafeFormat(Tr("Filter: %s"), FilterDescription(filter))};
  // A password the scan ended up with comes before the task's default one. When the list grows
  // during the scan, it is the default, as only the zip scan sets m_zipPassword.
  request.Password = m_zipPassword.isEmpty() ? Task.DefPwd : m_zipPassword;
  request.KeyMode = m_zipKeyMode;
  request.ShowEmpty = Task.EmptyDirs;
  request.Count = m_scan.Selected;
  return request;
}

// Explains an empty result: files left out because of the overwrite mode are counted on a new
// line, with a reason that fits the mode. It is empty when none were skipped, so callers can
// append it as it is.
QString TRestoreRun::SkippedText() const {
  if (m_scan.Skipped == 0) return QString();
  return QStringLiteral("\n") +
         FormatCount(QString(), Tr("1 file is "), Tr("%u files are "), true, m_scan.Skipped) +
         (Task.Overwrite == kOverwriteOlder ? Tr("up to date!") : Tr("already existing!"));
}

void TRestoreRun::ScanInStatusWindow(const QList<TRestoreTarget>& targets, const QString& base,
                                     const QString& zipName, const TAgeSelection& age, bool quiet) {
  IToolRunUi& scanWindow = m_frame.ToolUi();
  if (!quiet)
    scanWindow.ShowScanStatus(Task.RestoreMode == kRestoreSingleZip ? Tr("Scanning zip archive")
                                                                    : Tr("Scanning directories"));
  ScanTargets(targets, base, zipName, age);
  if (!quiet) {
    // The stop is carried over to the run before the window closes; DoRestore looks only at the
    // run's own flag afterwards.
    if (scanWindow.ScanStopped()) m_frame.Ui().SetStopped(true);
    scanWindow.CloseScanStatus();
  }
}

// Does one restore from disk with the Task already loaded. On brError, kind 1 means the source and
// 2 the destination; kind 0 means that StatusText has the reason or that exit code 5 marks a
// stopped scan. A later failure is told by the exit code and StatusText.
TBuResult TRestoreRun::DoRestore(bool prompt, bool quiet, int& kind, int wait) {
  kind = 0;
  m_targetCount = 0;
  m_frame.Ui().SetStopped(false);
  if (Task.Source.isEmpty())
    kind = 1;
  else if (!Task.Origin && Task.DestDir.isEmpty())
    kind = 2;
  QString base, zipName;
  if (kind == 0 && !CheckSource(quiet, base, zipName)) kind = 1;
  if (kind != 0) return TBuResult::brError;
  m_sourceBase = base;
  const TAgeSelection age = GetAgeSelection(Task.AgeMode, Task.TimeCount, Task.Date, m_frame.Now());
  // The state of an earlier run on this object is dropped here, since StartRestore and RunShown
  // may both come this way.
  m_list = std::make_unique<TFileTransferList>();
  m_scannedZip.reset();
  m_scan = {};
  QList<TRestoreTarget> targets;
  QString error;
  if (Task.Origin) {
    if (!OriginTargets(base, targets, error)) {
      StatusText = error;
      return TBuResult::brError;
    }
  } else {
    targets << TRestoreTarget{base, Task.DestDir};
  }
  m_linksAllowed = Task.AllowJunctions;
  m_zipPassword.clear();
  m_zipKeyMode = 0;
  m_unconfirmed = false;
  QString message;
  bool goOn = false;
  // When the list opens at once, the warnings have to come before it. In the other branch they
  // follow the scan and precede the confirmation.
  if (GrowsInList(prompt, targets)) {
    WriteFileSystemWarnings(targets, prompt);
    goOn = ScanIntoList(targets, age, message);
    // The counters start from the members the scan refused, so a run that copies everything else
    // still ends with errors. With 2 refused and no other error, Counters.Errors is 2 at the end
    // of the copying.
    Counters = {};
    Counters.Errors = m_scan.Refused;
  } else {
    ScanInStatusWindow(targets, base, zipName, age, quiet);
    Counters = {};
    Counters.Errors = m_scan.Refused;
    WriteFileSystemWarnings(targets, prompt);
    // A stopped scan leaves before BeginLog and InitMail, so no run is logged and no mail is sent
    // from here. A cancel in the growing list instead goes on to the log lines below and ends with
    // brOK.
    if (m_frame.Ui().Stopped()) {
      m_frame.SetExitCode(5);
      return TBuResult::brError;
    }
    goOn = Decide(prompt, targets, age, message);
  }
  m_startTime = m_frame.Now();
  m_description =
      RJobName.isEmpty() ? Tr("Restoring") : Tr("Restore task") + QStringLiteral(": ") + RJobName;
  m_frame.Log().BeginLog(m_startTime, m_description);
  m_frame.Mail().InitMail(Task.MailMode, m_startTime, Tr("Restore files from backup"),
                          m_description);
  m_frame.Log().WriteToLog(QStringLiteral("  ") + Tr("Restore from") + u' ' +
                           RestoreModeCaption(Task.RestoreMode));
  const QString from = QStringLiteral("  ") + Tr("From: ") + base + u' ' + TargetText(targets);
  m_frame.Log().WriteToLog(from);
  m_frame.Mail().AddToMail(Task.MailMode, from);
  TTextFilter filter(true, true);
  SetupNameFilter(Task, filter);
  m_frame.Log().WriteToLog(SelectionLine(age, filter));
  bool failed = false;
  int code = kAfterRunNone;
  if (!goOn) {
    if (m_unconfirmed) m_frame.Log().WriteErrorToLog(1, kGroup, message);
    m_frame.Log().WriteToLog(QStringLiteral("  ==> ") + message);
    m_frame.Mail().AddToMail(Task.MailMode, QStringLiteral("  ==> ") + message);
    // Declining, or finding nothing to restore, is a normal end: the status stays OK and the exit
    // code is untouched unless one of the errors below applies.
    StatusText = Tr("OK");
    // A root archive that is missing, or members refused, are errors of the run.
    if (m_targetCount < 0 || Counters.Errors > 0 || m_unconfirmed) {
      StatusText = m_targetCount < 0 || m_unconfirmed
                       ? message.trimmed()
                       : SafeFormat(Tr("%u error(s) during restore"), Counters.Errors);
      m_frame.SetExitCode(4);
    }
  } else {
    RunRestore(targets, prompt, wait, failed);
    code = FinalStatus(failed, wait);
  }
  const bool failedRun = m_frame.ExitCode() != 0;
  const QString status = QStringLiteral("  ") + Tr("Status: ") + StatusText;
  m_frame.Mail().SendMail(Task.MailMode, Task.MailData, m_startTime, m_frame.Now(), RJobName,
                          Tr("Restore on "), status, status, failedRun, prompt);
  m_list.reset();
  m_scannedZip.reset();
  // A run that did not go on gives brOK even with exit code 4, so StartRestore does not report it
  // a second time through its brError branch.
  return goOn ? ModalResultToActionIndex(code) : TBuResult::brOK;
}

// Prepares the destination, copies and then synchronises. failed is set only when the destination
// could not be made or emptied; errors of single files are counted in Counters instead.
void TRestoreRun::RunRestore(const QList<TRestoreTarget>& targets, bool prompt, int wait,
                             bool& failed) {
  if (!Task.Origin && !ExtDirectoryExists(m_frame.Disk(), Task.DestDir, true) &&
      !ExtForceDirectories(m_frame.Disk(), Task.DestDir)) {
    const QString text = SafeFormat(Tr("Could not create directory: \"%s\""), Task.DestDir);
    if (prompt) m_frame.Ui().ErrorMsg(text, 0);
    m_frame.Log().WriteToLog(QStringLiteral("  *** ") + text);
    m_frame.SetExitCode(2);
    StatusText = text;
    failed = true;
    return;
  }
  // The sign of the wait value carries the mode: a wait of 10 is passed as 0 with a prompt, as -10
  // when quiet and as 10 otherwise.
  m_frame.Ui().ShowProgress(
      this, m_description, Task.Origin ? Tr("to source directory") : Task.DestDir,
      Tr("Destination"), TProgressOptions{TProgressOption::poAction, TProgressOption::poPause},
      m_selAction, prompt ? 0 : (m_quiet ? -wait : wait), false);
  // The emptying comes after the scan and the confirmation, so a declined run deletes nothing. It
  // is left out when restoring to the origin, where the targets are the user's source folders.
  if (Task.ClearDest && !Task.Origin) {
    if (ExtRemoveDir(m_frame.Disk(), Task.DestDir, true) != 0 &&
        !ExtForceDirectories(m_frame.Disk(), Task.DestDir)) {
      m_frame.Log().WriteErrorToLog(
          1, kGroup, SafeFormat(Tr("Could not empty directory: \"%s\""), Task.DestDir));
      failed = true;
      return;
    }
    ExtForceDirectories(m_frame.Disk(), Task.DestDir);
    m_frame.Log().WriteToLog(
        2, QStringLiteral("      ") +
               SafeFormat(Tr("Contents of directory was deleted: \"%s\""), Task.DestDir));
  }
  if (m_scan.Selected > 0) {
    TRestoreFiles files(m_frame.Disk(), Task, m_frame.Ui(), m_frame.Log(), Counters,
                        m_linksAllowed);
    // m_files points to a local object while it copies, so that PauseRun and CancelRun can reach
    // it. It must be cleared before the block ends, or a late cancel would use a destroyed object.
    m_files = &files;
    if (!m_zipPassword.isEmpty()) files.SetPassword(m_zipPassword, m_zipKeyMode);
    files.AdoptArchive(std::move(m_scannedZip));
    files.RestoreFiles(*m_list);
    m_files = nullptr;
    // The speed belongs to the copying; the synchronisation and the final state have none.
    m_frame.Ui().SetSpeed(QString());
  }
  // Deleting comes last and not after a stop. The failures above return early, so they do not
  // reach it either.
  if (Task.SyncMode && Task.RestoreMode == kRestoreSeparateFiles && !m_frame.Ui().Stopped())
    Synchronize(targets, prompt);
}

// Asks before the files now in m_list are deleted, which Synchronize has filled for this target. A
// missing answer counts as an error of the run, a cancel does not, and both keep the files.
bool TRestoreRun::ConfirmSync(const TRestoreTarget& target, int count) {
  TConfirmRequest request;
  request.Mode = TConfMode::cmCleanupFiles;
  request.Context = TContextMode::cmView;
  request.Task = RJobName;
  request.Source = target.Dest;
  request.Destination =
      SafeFormat(Tr("will be synchronized with \"%s\""), ShortenPath(Task.Source, 40));
  TTextFilter filter(true, true);
  SetupNameFilter(Task, filter);
  request.Notes = {SafeFormat(Tr("Filter: %s"), FilterDescription(filter))};
  request.Count = count;
  const TConfirmAnswer answer = m_frame.ToolUi().ShowConfirmFiles(request, *m_list);
  if (answer == TConfirmAnswer::caNoAnswer) {
    ++Counters.Errors;
    m_frame.Log().WriteErrorToLog(1, kGroup, NoConfirmationText());
  }
  return ConfirmGoesOn(answer);
}

// Deletes from each target the files that ScanSyncFiles lists and selects. It reuses m_list, whose
// restore entries are no longer needed once the copying is over.
void TRestoreRun::Synchronize(const QList<TRestoreTarget>& targets, bool prompt) {
  if (Counters.Processed == 0)
    m_frame.Log().WriteToLog(QStringLiteral("  ->  ") + Tr("No matching files for Restore found!"));
  // The scan for deletion gets this selection in place of the age limit the restore was scanned
  // with.
  const TAgeSelection all = GetAgeSelection(0, 0, QDate(), m_frame.Now());
  IRunUi& ui = m_frame.Ui();
  for (const TRestoreTarget& t : targets) {
    m_frame.Log().WriteToLog(QStringLiteral("  ->  ") + Tr("Synchronize") + QStringLiteral(": ") +
                             t.Dest);
    m_list->Clear();
    // Separate counters keep m_scan as the restore's own result.
    TScanCounters counters;
    ui.SetActionHint(Tr("Scanning directories for synchronizing"));
    ui.SetStepStyle(2);
    TBackupScan(m_frame.Disk(), Task, all, *m_list, counters, [this] {
      return m_frame.Ui().Stopped();
    }).ScanSyncFiles(t.Backup, t.Dest);
    ui.SetStepStyle(0);
    int found = 0;
    // Only selected file rows count, and the deleting loop applies the same test again after the
    // question, as the list has been shown to the user in between.
    for (int i = 0; i < m_list->Count(); ++i)
      if (m_list->GetFileType(i) == TFileType::ftFile && m_list->GetSelected(i)) ++found;
    // Declining skips this target alone; the next one is still scanned and asked about.
    if (found > 0 && prompt && !ConfirmSync(t, found)) continue;
    ui.SetActionHint(Tr("Deleting files"));
    for (int i = 0; i < m_list->Count() && !m_frame.Ui().Stopped(); ++i) {
      const TFileTransferInfo& e = m_list->GetFileTransferInfo(i);
      if (e.FType != TFileType::ftFile || !e.IsSelected) continue;
      const QString rel = MakeRelativePath(t.Dest, e.FDest);
      ui.UpdatePrompt(TSourceSelection::ssFile, Tr("is being deleted"), rel, 0);
      // The full path is deleted, while rel is just for display and the log. A failure is counted
      // and the loop goes on with the next file.
      if (const std::uint32_t rc = ExtDeleteFile(m_frame.Disk(), e.FDest, true)) {
        ++Counters.Errors;
        m_frame.Log().WriteErrorToLog(1, kGroup, SafeFormat(Tr("Error deleting file: \"%s\""), rel),
                                      static_cast<int>(rc));
      } else {
        ++Deleted;
        m_frame.Log().WriteToLog(
            2, QStringLiteral("      ") + SafeFormat(Tr("File was deleted: \"%s\""), rel));
      }
    }
  }
}

// The value returned is a dialog result, which DoRestore turns into the run's TBuResult.
int TRestoreRun::FinalStatus(bool failed, int wait) {
  TRestoreEnd end;
  end.Failed = failed;
  end.SyncMode = Task.SyncMode;
  end.Deleted = Deleted;
  end.Quiet = m_quiet;
  end.Wait = wait;
  end.MailMode = Task.MailMode;
  return ShowRestoreEnd(m_frame, Counters, end, StatusText);
}

// Runs with Task and RJobName as they already stand in the object, loading nothing, and with
// prompts on. What StartRestore resets for its own results is reset here too, so that a second run
// does not add to the first one's counts.
TBuResult TRestoreRun::RunShown(int wait) {
  m_quiet = false;
  m_selAction = 0;
  StatusText.clear();
  Counters = {};
  Deleted = 0;
  return m_frame.RunInTaskLog(Task.LogMode, Task.LogName, RJobName, Task.MailMode, Task.MailData,
                              Tr("Restore files from backup"), [&](QString& message) {
                                if (Task.FtpBackup) {
                                  TFtpRestoreRun ftp(Task, RJobName, m_frame, m_selAction, false);
                                  const TBuResult result = ftp.DoFtpRestore(true, wait, message);
                                  StatusText = ftp.StatusText;
                                  Counters = ftp.Counters;
                                  // A server run that gave no reason of its own is reported as a
                                  // failed connection.
                                  if (message.isEmpty())
                                    message = TToolRunFrame::FtpConnectionFailed(Task.FtpPar);
                                  return result;
                                }
                                int kind = 0;
                                const TBuResult result = DoRestore(true, false, kind, wait);
                                message = SafeFormat(Tr("Could not find directory: \"%s\""),
                                                     kind == 1 ? Task.Source : Task.DestDir);
                                return result;
                              });
}
