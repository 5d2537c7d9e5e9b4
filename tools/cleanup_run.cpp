/*
 * Carries a clean-up from its settings to the final status, mail and exit code. StartClean loads a
 * task file and RunShown takes the settings already in Task; both reset the state, open the log,
 * call DoClean, then close the log and release the frame. DoClean fills m_list by a scan, may
 * narrow it, asks for confirmation, writes the log's opening lines, deletes, and leaves the
 * closing status to Finish. The steps share m_list, m_found, Counters, StatusText and the frame's
 * exit code. The exit code matters most: an early brError says only that the run failed, and the
 * callers read the code to tell why.
 */
#include "tools/cleanup_run.h"

#include <algorithm>
#include <vector>

#include "foundation/count_texts.h"
#include "foundation/destinations.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "runkit/log_on_request.h"
#include "task/date_texts.h"
#include "task/ftp_params.h"
#include "task/task_paths.h"
#include "tools/backup_scan.h"
#include "tools/cleanup_rules.h"
#include "tools/cleanup_scan.h"
#include "tools/ftp_cleanup.h"
#include "tools/task_file_rules.h"

namespace {

constexpr quint32 kRed = 0x0000FF;
constexpr quint32 kOkColour = 0xA07000;

QString FilesDeletedText(int n) {
  return FormatCount(Tr("No files deleted"), Tr("1 file deleted"), Tr("%u files deleted"), true, n);
}

QString DirsDeletedText(int n) {
  return FormatCount(Tr("No directory deleted"), Tr("1 directory deleted"),
                     Tr("%u directories deleted"), true, n);
}

// The text for zero is empty because Finish asks for this one only when Counters.Errors is above
// zero.
QString ErrorsText(int n) {
  return FormatCount(QString(), Tr("1 error"), Tr("%u errors"), true, n);
}

}  // namespace

TBuResult StartCleanupJob(TCleanupRun& run, const QString& taskFile, int wait, int selAction,
                          TInteraction mode) {
  return run.StartClean(taskFile, wait, selAction, mode);
}

TCleanupRun::TCleanupRun(TRestoreServices services)
    : m_frame(std::move(services), Tr("Cleanup in progress")) {}

TCleanupRun::~TCleanupRun() = default;

// Only raises the stop flag. The scan polls it between entries and DoClean and Finish read it
// afterwards, so the run ends by its own returns and the log and mail are still dealt with there.
// The argument makes no difference.
void TCleanupRun::CancelRun(bool) { m_frame.Ui().SetStopped(true); }

// The exit code, StatusText and Counters are cleared first, so that a second run on the same
// object does not start with the results of the first. Inhibit is paired with Release at the end,
// and there is no return between them.
TBuResult TCleanupRun::StartClean(const QString& tn, int wtDel, int selAction,
                                  TInteraction iaMode) {
  m_quiet = IsQuietMode(iaMode);
  m_selAction = selAction;
  m_frame.SetExitCode(0);
  StatusText.clear();
  Counters = {};
  CJobName = tn;
  if (m_quiet) m_frame.Ui().StartIconAnimate(u'C');
  m_frame.Inhibit();
  // Has to come before OpenTaskLog, which takes the log and mail settings from Task.
  Task = CleanupTask(tn, m_frame.State().ProgramSettings, m_frame.Now().date());
  TTaskLog& log = m_frame.Log();
  m_frame.OpenTaskLog(Task.LogMode, Task.LogName, tn, Task.MailMode, Task.MailData, m_quiet,
                      Tr("Clean up backup directory"));
  TBuResult result = TBuResult::brError;
  QString message;
  // The folder cleaned, and the one compared with, as the run reads them: a relative
  // one would lie below the folder the program was started in.
  const QString unusableKey = UnusableFolderKey(
      {{QStringLiteral("Directory"), Task.FtpBackup ? QString() : Task.Directory},
       {QStringLiteral("SyncDir"), Task.Subject == kCleanFiles && Task.SyncMode == kCleanSyncFolder
                                       ? Task.SyncDir
                                       : QString()}});
  // Tested before the unusable key so that a missing folder gets its own message. An FTP task
  // passes without a Directory, since its root comes from the connection. Both branches set 6 and
  // never reach DoClean.
  if (Task.Directory.isEmpty() && !Task.FtpBackup) {
    message =
        Tr("Invalid task configuration") + QStringLiteral(": ") + Tr("No directory specified!");
    m_frame.SetExitCode(6);
  } else if (!unusableKey.isEmpty()) {
    message =
        Tr("Invalid task configuration") + QStringLiteral(": ") + InvalidPathKeyText(unusableKey);
    m_frame.SetExitCode(6);
  } else {
    result = DoClean(iaMode == TInteraction::iaPrompt, m_quiet, wtDel);
    // The exit code was 0 when DoClean began, and DoClean sets 5 for a cancelled local scan and 6
    // for an invalid size before it returns. Any other value here means that the folder or the
    // server could not be reached, which becomes 3. A new early error return in DoClean needs its
    // own code, or it will be reported as a missing folder or a failed connection.
    if (result == TBuResult::brError) {
      if (m_frame.ExitCode() == 5) {
        message = Tr("Canceled by user");
      } else if (m_frame.ExitCode() == 6) {
        message = Tr("Invalid task configuration") + QStringLiteral(": ") +
                  Tr("Invalid size value!") + QStringLiteral(" (SpaceSize)");
      } else if (Task.FtpBackup) {
        message = TToolRunFrame::FtpConnectionFailed(Task.FtpPar);
        m_frame.SetExitCode(3);
      } else {
        message = SafeFormat(Tr("Could not find directory: \"%s\""), Task.Directory);
        m_frame.SetExitCode(3);
      }
    }
  }
  if (m_quiet) m_frame.Ui().StopIconAnimate();
  // DoClean's early error returns happen before LogStart, so the log and the mail know nothing of
  // the run yet; LeaveTrace gets the message and the mail settings here instead.
  if (result == TBuResult::brError) {
    StatusText = message;
    if (iaMode == TInteraction::iaPrompt) m_frame.Ui().ErrorMsg(message, 0);
    m_frame.LeaveTrace(Tr("Cleanup task") + QStringLiteral(": ") + tn, message, Task.MailMode,
                       Task.MailData, Tr("Clean up backup directory"), Tr("Cleanup on "), tn,
                       iaMode);
  }
  // The log is closed with the exit code, so every SetExitCode must have happened by now.
  log.CloseLogFile(false, m_frame.ExitCode());
  m_frame.Release();
  return result;
}

QString TCleanupRun::TypeText() const {
  switch (Task.TypesMode) {
    case kTypesOnly:
      return SafeFormat(Tr("of type \"%s\""), Task.TypeList);
    case kTypesExcept:
      return SafeFormat(Tr("except for types \"%s\""), Task.TypeList);
    default:
      return Tr("all");
  }
}

// Fills m_list and m_found with a single TCleanupScan. targets turns false only when the clean-up
// compares with the origin and no drive folder was found; Confirm then stops the run with a
// message of its own.
void TCleanupRun::ScanAll(const QString& folder, const TAgeSelection& age, const QDate& secLimit,
                          const TCleanupSource& source, bool& targets) {
  IRunUi& ui = m_frame.Ui();
  IToolRunUi& status = m_frame.ToolUi();
  // The tick callback is needed to construct the scan but also reads the scan's Found. This
  // pointer breaks the circle: it is null during construction and set right after.
  TCleanupScan* counted = nullptr;
  // ProcessMessages is what lets a click on cancel get through during the scan, so that the stop
  // callback can see it.
  const auto tick = [&ui, &status, &counted] {
    if (counted) status.SetScanInfo(FoundText(counted->Found));
    ui.ProcessMessages();
  };
  TCleanupScan scan(
      m_frame.Disk(), Task, age, secLimit, *m_list,
      [&ui, &status] { return ui.Stopped() || status.ScanStopped(); }, tick, source);
  counted = &scan;
  scan.SetFolderHook([&status](const QString& text) { status.SetScanStatus(text); });
  status.SetScanStatus(folder);
  targets = true;
  // Only a file clean-up can compare. With a chosen folder the counterpart is SyncDir; with an
  // empty counterpart the scan selects files without looking for them elsewhere.
  if (Task.Subject != kCleanFiles || Task.SyncMode != kCleanSyncOrigin) {
    scan.ScanFolder(folder, Task.Subject == kCleanFiles && Task.SyncMode == kCleanSyncFolder
                                ? Task.SyncDir
                                : QString());
    m_found = scan.Found;
    return;
  }
  // With the origin: the folder below a drive folder goes with "/" + the rest of its
  // path, else each drive folder in it goes with "/".
  QString driveFolder = VolumeRelativePath(Task.DriveIdent, QStringLiteral("/"));
  // The last character is cut off so that the name can be compared with single path parts, which
  // hold no slash.
  driveFolder.chop(1);
  const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
  // With the drive folder "Drv" and the folder "/mnt/b/Drv/home/x/", the parts are mnt, b, Drv,
  // home, x; the index is 2, and the parts from 3 on give the origin "/home/x". For "/mnt/b/" the
  // index is -1, and a subfolder "Drv" found there is paired with "/".
  const qsizetype drive = parts.indexOf(driveFolder);
  QList<QPair<QString, QString>> pairs;
  if (drive >= 0) {
    pairs.append({folder, QStringLiteral("/") + parts.mid(drive + 1).join(u'/')});
  } else {
    QList<TFolderItem> items;
    source.List(folder, items);
    for (const TFolderItem& item : items)
      if (item.IsDir() && !item.IsLink() && item.Name == driveFolder)
        pairs.append({folder + item.Name + u'/', QStringLiteral("/")});
  }
  targets = !pairs.isEmpty();
  for (const auto& [backup, origin] : pairs) {
    if (ui.Stopped()) break;
    // A heading line for the pair. It goes straight into the list, so Found does not count it.
    m_list->AddItem(origin + QStringLiteral(" <=>"), TFileType::ftTarget, QString(), QString(), 0,
                    0);
    scan.ScanFolder(backup, origin);
  }
  // One scan object serves all pairs, so Found is already their sum.
  m_found = scan.Found;
}

// Narrows the file entries to the oldest ones whose sizes add up to more than SpaceSize. With
// SpaceSize 100 and sizes 60, 40, 30, 50 from old to new, the sum is 60, then 100, which is not
// yet above the limit, then 130; the first three stay and the fourth is dropped.
void TCleanupRun::KeepOldestForSpace() {
  std::vector<int> files;
  for (int i = 0; i < m_list->Count(); ++i)
    if (m_list->GetFileType(i) == TFileType::ftFile) files.push_back(i);
  // Stable, so files with equal timestamps are taken in the order of the scan and the same list
  // gives the same choice.
  std::stable_sort(files.begin(), files.end(), [this](int a, int b) {
    return m_list->Facts(a).FTimeStamp < m_list->Facts(b).FTimeStamp;
  });
  QSet<QString> taken;
  qint64 sum = 0;
  for (const int f : files) {
    if (sum > Task.SpaceSize) break;
    sum += m_list->Facts(f).FSize;
    taken.insert(m_list->GetFileTransferInfo(f).FSource);
  }
  // Runs backwards because RemoveEntry moves up the entries behind the removed one. m_found is
  // lowered along with it, as Confirm tests and shows that number. Folder lines stay, even when
  // all their files go.
  for (int i = m_list->Count() - 1; i >= 0; --i) {
    if (m_list->GetFileType(i) != TFileType::ftFile ||
        taken.contains(m_list->GetFileTransferInfo(i).FSource))
      continue;
    m_list->RemoveEntry(i);
    --m_found;
  }
}

// Returns true when the deletion may start; otherwise stopText holds the reason, which DoClean
// writes to log and mail. The order counts: missing targets and an empty result stop the run even
// when nobody is asked, so a run without prompt is let through only with something to delete.
bool TCleanupRun::Confirm(bool prompt, bool targets, const TAgeSelection& age, QString& stopText) {
  const bool dirs = Task.Subject == kCleanRootDirs;
  if (!targets) {
    stopText = Tr("No info found for synchronizing with origin!");
    return false;
  }
  if (m_found == 0) {
    stopText =
        dirs ? Tr("No matching directories found!") : Tr("No matching files for Cleanup found!");
    if (prompt) m_frame.ToolUi().ShowInfo(stopText);
    return false;
  }
  if (!prompt) return true;
  TConfirmRequest request;
  request.Mode = dirs ? TConfMode::cmCleanUpDirs : TConfMode::cmCleanupFiles;
  request.Context = Task.FtpBackup ? TContextMode::cmNone : TContextMode::cmView;
  request.Task = CJobName;
  request.Source = Task.FtpBackup ? FtpUrl(Task.FtpPar) : Task.Directory;
  TTextFilter filter(true, true);
  SetupTaskFilter(filter, Task.Regular, Task.FilterMode, Task.Filter);
  request.Notes = {SafeFormat(Tr("Age: %s"), age.Text),
                   SafeFormat(Tr("Mode: %s"), dirs ? Tr("Directories only") : TypeText())};
  if (filter.Mode() != TFilterMode::fmOff)
    request.Notes << SafeFormat(Tr("Filter: %s"), FilterDescription(filter));
  request.Count = m_found;
  const TConfirmAnswer answer = m_frame.ToolUi().ShowConfirmFiles(request, *m_list);
  if (ConfirmGoesOn(answer)) return true;
  stopText = answer == TConfirmAnswer::caCancelled ? Tr("Canceled by user") : NoConfirmationText();
  // Tells a list that got no answer from one the user turned down. DoClean treats the first as a
  // failure with exit code 4.
  m_unconfirmed = answer == TConfirmAnswer::caNoAnswer;
  return false;
}

// Sets m_startTime and m_description as well as writing the opening lines. The progress window and
// the mail use both later, so this must run before either, including when nothing is going to be
// deleted.
void TCleanupRun::LogStart(const QString& folder, const TAgeSelection& age) {
  m_startTime = m_frame.Now();
  m_description =
      CJobName.isEmpty() ? Tr("Cleanup") : Tr("Cleanup task") + QStringLiteral(": ") + CJobName;
  TTaskLog& log = m_frame.Log();
  log.BeginLog(m_startTime, m_description);
  m_frame.Mail().InitMail(Task.MailMode, m_startTime, Tr("Clean up backup directory"),
                          m_description);
  const QString dirLine = QStringLiteral("  ") + Tr("Directory") + QStringLiteral(": ") + folder;
  m_frame.Mail().AddToMail(Task.MailMode, dirLine);
  const QString mode = Task.Subject == kCleanRootDirs         ? Tr("Delete root directories")
                       : Task.Subject == kCleanSecurityCopies ? Tr("Delete security backups")
                                                              : Tr("Delete files");
  log.WriteToLog(QStringLiteral("  ") + SafeFormat(Tr("Mode: %s"), mode));
  // Built only to be described in the log line; the scan sets up a filter of its own from the same
  // settings.
  TTextFilter filter(true, true);
  SetupTaskFilter(filter, Task.Regular, Task.FilterMode, Task.Filter);
  log.WriteToLog(QStringLiteral("  ") + Tr("Selection: ") + age.Text +
                 (filter.Mode() != TFilterMode::fmOff
                      ? QStringLiteral(" [") + FilterDescription(filter) + u']'
                      : QString()) +
                 (Task.TypesMode != kTypesAll ? u' ' + TypeText() : QString()));
  log.WriteToLog(dirLine);
  if (Task.Subject == kCleanFiles && Task.SyncMode != kCleanSyncOff)
    log.WriteToLog(
        QStringLiteral("    ") +
        (Task.SyncMode == kCleanSyncOrigin
             ? Tr("will be synchronized with source directory")
             : SafeFormat(Tr("will be synchronized with \"%s\""), ShortenPath(Task.SyncDir, 40))));
}

void TCleanupRun::ScanShown(const QString& folder, const TAgeSelection& age, const QDate& secLimit,
                            const TCleanupSource& source, bool quiet, bool& targets) {
  IToolRunUi& scanWindow = m_frame.ToolUi();
  if (!quiet) scanWindow.ShowScanStatus(Tr("Scanning directories"));
  ScanAll(folder, age, secLimit, source, targets);
  // A quiet run opened no status window, so there is neither a cancel to read from it nor anything
  // to close.
  if (quiet) return;
  // Cancel in the status window stops the run as the progress window's would.
  if (scanWindow.ScanStopped()) m_frame.Ui().SetStopped(true);
  scanWindow.CloseScanStatus();
}

// Returns brError only before anything is logged or deleted. From LogStart on, the outcome is told
// by the exit code and StatusText, and the result is the after-run action, or brOK when the
// deletion did not start.
TBuResult TCleanupRun::DoClean(bool prompt, bool quiet, int wait) {
  // A file clean-up that compares with another folder ignores the space setting, so an invalid
  // size does not stop it.
  const bool freeSpace =
      Task.FreeSpace && (Task.Subject != kCleanFiles || Task.SyncMode == kCleanSyncOff);
  if (freeSpace && !Task.SpaceSizeValid) {
    m_frame.SetExitCode(6);
    return TBuResult::brError;
  }
  std::unique_ptr<TFtpCleanup> ftp;
  QString folder = AddPathDelimiter(Task.Directory);
  if (Task.FtpBackup) {
    ftp = std::make_unique<TFtpCleanup>(Task, m_frame.Ui(), m_frame.Log(), Counters);
    // Leaves the exit code at 0, which the callers take for a failed connection when the task is
    // an FTP one. Root is read only after Open has succeeded.
    if (!ftp->Open()) return TBuResult::brError;
    folder = ftp->Root();
  } else if (!CheckDestination(Tr("Delete files"), Task.UserAccount, Task.UserPwd, folder, quiet) ||
             !ExtDirectoryExists(m_frame.Disk(), folder, true)) {
    return TBuResult::brError;
  }
  // Repeated because the server's root has replaced the first value. The scan joins folder and
  // name by plain concatenation and depends on the closing slash.
  folder = AddPathDelimiter(folder);
  IRunUi& ui = m_frame.Ui();
  // A flag still set from earlier would end the scan at its first check.
  ui.SetStopped(false);
  // Taken once, so that the age selection and the limit for security copies count from the same
  // moment.
  const QDateTime now = m_frame.Now();
  const TAgeSelection age = CleanupAgeSelection(Task.AgeMode, Task.TimeCount, Task.Date, now,
                                                Task.Subject == kCleanRootDirs);
  const QDate secLimit = SecAgeLimit(DecodeSecOptions(Task.SecOptions), now.toLocalTime().date());
  // Given a wait of 10, a quiet run passes -10, one that prompts 0, and any other 10. The progress
  // window and the final status both get this value.
  const int shownWait = quiet ? -wait : prompt ? 0 : wait;
  m_list = std::make_unique<TFileTransferList>();
  m_found = 0;
  m_unconfirmed = false;
  bool targets = true;
  ScanShown(folder, age, secLimit, ftp ? ftp->Source() : LocalCleanupSource(), quiet, targets);
  // Only a run that asks before it deletes lets the server wait; otherwise the
  // deletions go on on the scan's connection.
  if (ftp && (prompt || ui.Stopped())) ftp->Close();
  // Both cases set 5, but the result differs: brError makes the callers report the cancellation,
  // while brOK for a server makes them skip their error handling.
  if (ui.Stopped()) {
    m_frame.SetExitCode(5);
    m_list.reset();
    // A cancelled scan on a server leaves neither log lines nor a mail.
    return ftp ? TBuResult::brOK : TBuResult::brError;
  }
  // Must come before Confirm, so that the list shown and its count are what will be deleted. Root
  // directories are left out, as the narrowing looks at file entries only.
  if (freeSpace && Task.Subject != kCleanRootDirs) KeepOldestForSpace();
  QString stopText;
  const bool goOn = Confirm(prompt, targets, age, stopText);
  LogStart(ftp ? FtpUrl(Task.FtpPar) : folder, age);
  if (ftp) {
    ftp->LogSecureMode(m_frame.Mail(), Task.MailMode);
    ftp->WriteRefused();
  }
  int code = 0;
  bool error = false;
  if (!goOn) {
    if (m_unconfirmed) m_frame.Log().WriteErrorToLog(1, QStringLiteral("C"), stopText);
    m_frame.Log().WriteToLog(QStringLiteral("  ==> ") + stopText);
    m_frame.Mail().AddToMail(Task.MailMode, QStringLiteral("  ==> ") + stopText);
    // Compares translated texts, so Confirm must use the same Tr string for a cancellation. The
    // other reasons, such as nothing found, end as OK unless one of the branches below replaces
    // the status.
    StatusText = stopText == Tr("Canceled by user") ? stopText : Tr("OK");
    if (m_unconfirmed) {
      // A run that was to ask before it deletes and could not has failed.
      StatusText = stopText;
      m_frame.SetExitCode(4);
      error = true;
    } else if (Counters.Errors > 0) {
      // Nothing was deleted on this path, but TFtpCleanup was handed Counters when it was created,
      // so errors may have been counted before this point.
      StatusText = SafeFormat(Tr("%u error(s) on deleting"), Counters.Errors);
      m_frame.SetExitCode(4);
      error = true;
    }
  } else {
    // Passing this as the run control is what leads the window's cancel to CancelRun.
    ui.ShowProgress(this, m_description, ftp ? FtpUrl(Task.FtpPar) : folder, Tr("Directory"),
                    TProgressOptions{TProgressOption::poAction}, m_selAction, shownWait, false);
    QString failure;
    if (ftp)
      DeleteOnServer(*ftp, failure);
    else
      DeleteLocally(folder);
    code = Finish(shownWait, failure);
    error = m_frame.ExitCode() != 0;
  }
  const QString status = QStringLiteral("  ") + Tr("Status: ") + StatusText;
  // Comes after Finish, which adds the end line to the mail and settles StatusText and the exit
  // code that error is taken from.
  m_frame.Mail().SendMail(Task.MailMode, Task.MailData, m_startTime, m_frame.Now(), CJobName,
                          Tr("Cleanup on "), status, status, error, prompt);
  m_list.reset();
  return goOn ? ModalResultToActionIndex(code) : TBuResult::brOK;
}

void TCleanupRun::DeleteLocally(const QString& folder) {
  TCleanupDelete deletion(Task, folder, m_frame.Ui(), m_frame.Log(), Counters, m_frame.Disk());
  if (Task.Subject == kCleanRootDirs)
    deletion.DeleteRootDirs(*m_list);
  else
    deletion.DeleteFiles(*m_list);
}

// When the connection fails, the reason goes back through failure. Finish shows it and sets no
// exit code for that case, so the 3 set here stands.
void TCleanupRun::DeleteOnServer(TFtpCleanup& ftp, QString& failure) {
  if (!ftp.Resume()) {
    failure = TFtpToolSession::ConnectionFailedText();
    m_frame.Log().WriteToLog(QStringLiteral("  *** ") + failure);
    m_frame.SetExitCode(3);
    return;
  }
  if (Task.Subject == kCleanRootDirs)
    ftp.DeleteRootDirs(*m_list);
  else
    ftp.DeleteFiles(*m_list);
  ftp.Close();
}

// The cases are ranked: a failure to start, then errors, then a cancellation, then success. A run
// that was cancelled after two errors therefore ends with 4 and the error status, not with 5.
int TCleanupRun::Finish(int wait, const QString& failure) {
  IRunUi& ui = m_frame.Ui();
  const bool dirs = Task.Subject == kCleanRootDirs;
  const QString files = FilesDeletedText(Counters.Files);
  const QString counts =
      dirs ? DirsDeletedText(Counters.Dirs) + QStringLiteral(" (") + files + u')' : files;
  int code = 0;
  if (!failure.isEmpty()) {
    code = ui.ShowStatus(TResultStatus::psError, Tr("Cleanup completed"), failure, QString(), kRed,
                         wait);
    StatusText = failure;
  } else if (Counters.Errors > 0) {
    code = ui.ShowStatus(TResultStatus::psError, Tr("Cleanup completed"),
                         dirs ? DirsDeletedText(Counters.Dirs) : files, ErrorsText(Counters.Errors),
                         kRed, wait);
    StatusText = SafeFormat(Tr("%u error(s) on deleting"), Counters.Errors);
    m_frame.SetExitCode(4);
  } else if (ui.Stopped()) {
    // No result window is shown after a cancellation; the progress window closes and code stays 0.
    ui.CloseProgress();
    StatusText = Tr("Canceled by user");
    m_frame.SetExitCode(5);
  } else {
    code = ui.ShowStatus(TResultStatus::psOK, Tr("Cleanup completed"), counts, QString(), kOkColour,
                         wait);
    StatusText = Tr("OK");
  }
  TTaskLog& log = m_frame.Log();
  log.WriteErrorSummary();
  const QString end = QStringLiteral("  ==> ") + Tr("End") + QStringLiteral(": ") +
                      DateTimeToText(QtToDateTime(m_frame.Now()));
  m_frame.Mail().AddToMail(Task.MailMode, end);
  log.WriteToLog(end);
  log.WriteToLog(QStringLiteral("  ") + Tr("Status: ") + StatusText + QStringLiteral(" (") +
                 (dirs ? DirsDeletedText(Counters.Dirs) + QStringLiteral(" - ") + files : files) +
                 u')');
  // Called after the end and status lines are written, so that they are in the log when it is
  // shown.
  ShowLogOnRequest(code, log, ui);
  return code;
}

// Task and CJobName must be filled before the call, as nothing is loaded here. The run always
// prompts, and DoClean uses a wait of 0 for that, so the argument has no effect on the windows.
TBuResult TCleanupRun::RunShown(int wait) {
  m_quiet = false;
  m_selAction = 0;
  m_frame.SetExitCode(0);
  StatusText.clear();
  Counters = {};
  m_frame.Inhibit();
  m_frame.OpenTaskLog(Task.LogMode, Task.LogName, CJobName, Task.MailMode, Task.MailData, false,
                      Tr("Clean up backup directory"));
  const TBuResult result = DoClean(true, false, wait);
  // An invalid size was said by the run itself.
  if (result == TBuResult::brError && m_frame.ExitCode() != 6)
    m_frame.Ui().ErrorMsg(m_frame.ExitCode() == 5 ? Tr("Canceled by user")
                          : Task.FtpBackup
                              ? TToolRunFrame::FtpConnectionFailed(Task.FtpPar)
                              : SafeFormat(Tr("Could not find directory: \"%s\""), Task.Directory),
                          0);
  m_frame.Log().CloseLogFile(false, m_frame.ExitCode());
  m_frame.Release();
  return result;
}
