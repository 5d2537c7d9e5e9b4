/*
 * Runs a verify job from its task file or from settings already in Task, and maps each way it can
 * fail to a message and an exit code. Local backups go through RunLocalVerify, which checks the
 * location, creates the walks, pairs backup folders with reference folders and hands the counters
 * to ShowVerifyEnd; FTP backups are passed to TFtpVerifyRun in the same frame. Task, Counters and
 * the frame are shared by all steps. The walks exist only while RunLocalVerify is working, so
 * pause and cancel must allow for their absence.
 */
#include "tools/verify_run.h"

#include <QFileInfo>

#include "foundation/count_texts.h"
#include "foundation/destinations.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "task/date_texts.h"
#include "task/ftp_params.h"
#include "task/task_paths.h"
#include "tools/backup_scan.h"
#include "tools/ftp_verify_run.h"
#include "tools/origin_folders.h"
#include "tools/task_file_rules.h"
#include "tools/verify_end.h"

TBuResult StartVerifyJob(TVerifyRun& run, const QString& taskFile, int logMode, int wait,
                         int selAction, TInteraction mode) {
  return run.StartVerify(taskFile, logMode, wait, selAction, mode);
}

TVerifyRun::TVerifyRun(TRestoreServices services)
    : m_frame(std::move(services), Tr("Verify in progress")) {}

TVerifyRun::~TVerifyRun() = default;

// m_walks is null before and after a local run and during an FTP run; the request then does
// nothing here.
void TVerifyRun::PauseRun(bool pause) {
  if (m_walks) m_walks->Pause(pause);
}

// The stop flag is set even without walks, because PairWithOrigin reads it between folders and
// ShowVerifyEnd reads it to choose the cancelled outcome. The argument makes no difference.
void TVerifyRun::CancelRun(bool) {
  m_frame.Ui().SetStopped(true);
  if (m_walks) m_walks->Cancel();
}

// Loads the task, opens its log, then goes through a chain of checks in which the first match
// decides. A failing check leaves result at brError and sets message and exit code; only the last
// branch and the FTP branch start a run. Whatever happens, control reaches the common end, which
// closes the log and releases the frame.
TBuResult TVerifyRun::StartVerify(const QString& tn, int pMode, int wtDel, int selAction,
                                  TInteraction iaMode) {
  m_quiet = IsQuietMode(iaMode);
  m_selAction = selAction;
  // Clears what an earlier run on this object left behind; a successful run sets no exit code of
  // its own, so the 0 must be in place beforehand.
  m_frame.SetExitCode(0);
  StatusText.clear();
  Counters = {};
  VJobName = tn;
  if (m_quiet) m_frame.Ui().StartIconAnimate(u'V');
  m_frame.Inhibit();
  const QDate today = m_frame.Now().date();
  // Must precede OpenTaskLog, since the log name, log mode and mail settings come from the task.
  Task = VerifyTask(tn, m_frame.State().ProgramSettings, today, pMode);
  TTaskLog& log = m_frame.Log();
  m_frame.OpenTaskLog(Task.LogMode, Task.LogName, tn, Task.MailMode, Task.MailData, m_quiet,
                      Tr("Verify backed-up files"));
  TBuResult result = TBuResult::brError;
  QString message;
  // The backup and the reference folder as the run reads them: a relative one would lie
  // below the folder the program was started in.
  const QString unusableKey = UnusableFolderKey(
      {{QStringLiteral("Source"), Task.FtpBackup ? QString() : Task.Source},
       {QStringLiteral("DestDir"),
        !Task.Origin || Task.VerifyMode == kVerifySingleZip ? Task.DestDir : QString()}});
  if (!unusableKey.isEmpty()) {
    message =
        Tr("Invalid task configuration") + QStringLiteral(": ") + InvalidPathKeyText(unusableKey);
    m_frame.SetExitCode(6);
  } else if ((!Task.Origin || Task.VerifyMode == kVerifySingleZip) &&
             !ResolveLabelledFolder(Tr("Verify files"), Task.DestDir, m_quiet)) {
    message =
        SafeFormat(Tr("Could not find directory: \"%s\""), Task.DestDir) + QStringLiteral(" (D)");
    m_frame.SetExitCode(3);
  } else if (Task.FtpBackup && !Task.Origin && Task.DestDir.isEmpty()) {
    message = Tr("Invalid task configuration") + QStringLiteral(": ") +
              Tr("Please specify the directory used for verification!");
    m_frame.SetExitCode(6);
  } else if (Task.FtpBackup && !Task.Origin &&
             !ExtDirectoryExists(m_frame.Disk(), Task.DestDir, true)) {
    message =
        SafeFormat(Tr("Could not find directory: \"%s\""), Task.DestDir) + QStringLiteral(" (D)");
    m_frame.SetExitCode(3);
  } else if (Task.FtpBackup) {
    // The FTP run is a local object, so its status text and counters are copied out before it
    // goes; its error text arrives through message.
    TFtpVerifyRun ftp(Task, tn, m_frame, m_selAction, m_quiet);
    result = ftp.RunFtpVerify(iaMode == TInteraction::iaPrompt, wtDel, message);
    StatusText = ftp.StatusText;
    Counters = ftp.Counters;
  } else if (Task.Source.isEmpty() ||
             (!Task.Origin && Task.VerifyMode != kVerifySingleZip && Task.DestDir.isEmpty()) ||
             (Task.VerifyMode == kVerifySingleZip && Task.DestDir.isEmpty())) {
    message = Tr("Invalid task configuration") + QStringLiteral(": ") +
              (Task.Source.isEmpty() ? Tr("Please specify the directory to be verified!")
                                     : Tr("Please specify the directory used for verification!"));
    m_frame.SetExitCode(6);
  } else {
    int problem = 0;
    result = RunLocalVerify(iaMode == TInteraction::iaPrompt, m_quiet, problem, wtDel);
    // Tested first because the next branch writes exit code 3, which would hide the 5 that
    // ShowVerifyEnd set for a cancelled run.
    if (result == TBuResult::brError && m_frame.ExitCode() == 5) {
      message = Tr("Canceled by user");
    } else if (result == TBuResult::brError) {
      const bool zip = Task.VerifyMode != kVerifySeparateFiles;
      // Problem 2 is the reference folder, marked (D). Otherwise the backup is at fault: an
      // archive in the zip modes, a folder marked (S) for separate files.
      message = problem == 2 ? SafeFormat(Tr("Could not find directory: \"%s\""), Task.DestDir) +
                                   QStringLiteral(" (D)")
                : zip ? SafeFormat(Tr("File \"%s\" not found!"), Task.Source)
                      : SafeFormat(Tr("Could not find directory: \"%s\""), Task.Source) +
                            QStringLiteral(" (S)");
      m_frame.SetExitCode(3);
    }
  }
  if (m_quiet) m_frame.Ui().StopIconAnimate();
  // The message replaces any status text the run left. The prompt appears only in interactive
  // mode, whereas LeaveTrace is called in every mode.
  if (result == TBuResult::brError) {
    StatusText = message;
    if (iaMode == TInteraction::iaPrompt) m_frame.Ui().ErrorMsg(message, 0);
    m_frame.LeaveTrace(Tr("Verify task") + QStringLiteral(": ") + tn, message, Task.MailMode,
                       Task.MailData, Tr("Verify backed-up files"), Tr("Verified on "), tn, iaMode);
  }
  // Takes the exit code as it stands now, so every branch above has to set it before this point.
  log.CloseLogFile(false, m_frame.ExitCode());
  m_frame.Release();
  return result;
}

bool TVerifyRun::CheckLocation(bool quiet, QString& folder, QString& zipName) {
  if (Task.VerifyMode == kVerifySeparateFiles) {
    folder = AddPathDelimiter(Task.Source);
  } else {
    folder = AddPathDelimiter(GetParentDir(Task.Source));
    zipName = QFileInfo(Task.Source).fileName();
  }
  if (!CheckDestination(Tr("Verify files"), Task.UserAccount, Task.UserPwd, folder, quiet))
    return false;
  folder = AddPathDelimiter(folder);
  if (!ExtDirectoryExists(m_frame.Disk(), folder, true)) return false;
  if (Task.VerifyMode == kVerifySeparateFiles) return true;
  // The archive, or for a mask of names at least one archive it names.
  QList<TFolderItem> items;
  ListFolder(folder, items);
  // A subfolder whose name fits the mask does not count as an archive, and an empty folder gives
  // false.
  return std::any_of(items.begin(), items.end(), [&](const TFolderItem& item) {
    return !item.IsDir() && MatchesFileMask(zipName, item.Name);
  });
}

// Checks first, then creates the walks, starts log and mail, shows the window, pairs and ends the
// run. A failed check returns before any of these exist, so the caller has to report it from
// problem.
TBuResult TVerifyRun::RunLocalVerify(bool interactive, bool quiet, int& problem, int wait) {
  problem = 0;
  // A cancel left over from an earlier run would otherwise stop the pairing loop and give this run
  // the cancelled outcome.
  m_frame.Ui().SetStopped(false);
  QString folder, zipName;
  if (!CheckLocation(quiet, folder, zipName)) problem = 1;
  // A single archive uses DestDir even if Origin is set; the same condition picks PairWithFolder
  // further down.
  const bool chosen = !Task.Origin || Task.VerifyMode == kVerifySingleZip;
  // A missing location takes precedence: the reference is not looked at once problem is 1.
  if (problem == 0 && chosen && !ExtDirectoryExists(m_frame.Disk(), Task.DestDir, true))
    problem = 2;
  if (problem != 0) return TBuResult::brError;
  const TAgeSelection age = GetAgeSelection(Task.AgeMode, Task.TimeCount, Task.Date, m_frame.Now());
  // With a wait of 10, a quiet run gets -10, an interactive one 0 and any other 10; a negative
  // value tells the final state to stay quiet.
  const int shownWait = m_quiet ? -wait : interactive ? 0 : wait;
  Counters = {};
  // The walks count into Counters, which EndOfRun reads later, so the reset above has to come
  // first.
  m_walks = std::make_unique<TVerifyWalks>(Task, age, m_frame.Ui(), m_frame.Log(), Counters,
                                           m_frame.Disk());
  m_startTime = m_frame.Now();
  const QString desc =
      VJobName.isEmpty() ? Tr("Verifying") : Tr("Verify task") + QStringLiteral(": ") + VJobName;
  m_frame.Log().BeginLog(m_startTime, desc);
  m_frame.Mail().InitMail(Task.MailMode, m_startTime, Tr("Verify backed-up files"), desc);
  m_frame.Log().WriteToLog(QStringLiteral("  ") + Tr("Directory") + QStringLiteral(": ") + folder);
  m_frame.Log().WriteToLog(QStringLiteral("  ") + Tr("Selection: ") + age.Text);
  // Passing this makes the window's pause and cancel arrive at PauseRun and CancelRun, which need
  // the walks created above.
  m_frame.Ui().ShowProgress(this, desc, Tr("Compare to"), Tr("Destination"),
                            TProgressOptions{TProgressOption::poAction, TProgressOption::poPause},
                            m_selAction, shownWait, false);
  // Only the search for origins can end unpaired; a chosen folder is the pair by definition.
  bool paired = true;
  if (chosen)
    PairWithFolder(folder, zipName, quiet);
  else
    paired = PairWithOrigin(folder, zipName, quiet);
  const int code = EndOfRun(paired, interactive, shownWait);
  // Dropped after the final state, so a later PauseRun or CancelRun finds null instead of a
  // finished run.
  m_walks.reset();
  return ModalResultToActionIndex(code);
}

// Writes the same two lines to log and mail for each pair, so the report shows which reference a
// result belongs to.
void TVerifyRun::LogCompareHeader(const QString& backup, const QString& reference, bool archive) {
  for (const QString& line : {QStringLiteral("  ") + Tr("Compare: ") + backup,
                              QStringLiteral("  ") + Tr("With: ") + reference}) {
    m_frame.Log().WriteToLog(line);
    m_frame.Mail().AddToMail(Task.MailMode, line);
  }
  m_frame.Ui().SetDestination(reference);
  m_frame.Ui().SetSourceType(archive ? TSourceSelection::ssFile : TSourceSelection::ssDir);
}

// Counts before it looks at the reference: an empty backup folder ends here and its reference is
// never checked. When several pairs follow each other, TotalFiles is replaced each time and covers
// only the current folder.
void TVerifyRun::VerifyFolder(const QString& backup, const QString& reference, bool quiet) {
  LogCompareHeader(backup, reference, false);
  m_walks->TotalFiles = m_walks->CountFolderFiles(backup);
  QString ref = reference;
  if (m_walks->TotalFiles > 0 && m_walks->CheckReferenceFolder(ref, quiet))
    m_walks->VerifyFolderFiles(backup, ref);
}

void TVerifyRun::VerifyZipTree(const QString& folder, const QString& zipName,
                               const QString& reference, bool quiet) {
  LogCompareHeader(Task.Source, reference, false);
  m_walks->TotalFiles = 0;
  // Entries are counted only if the password query returns 1. Otherwise TotalFiles stays 0 and the
  // condition below skips both the reference check and the walk.
  if (m_walks->QueryZipPassword(folder, zipName) == 1)
    m_walks->TotalFiles = m_walks->CountFolderZipEntries(folder, zipName);
  QString ref = reference;
  if (m_walks->TotalFiles > 0 && m_walks->CheckReferenceFolder(ref, quiet))
    m_walks->VerifyFolderZips(folder, zipName, ref);
}

// Tries the backup path itself first, then an origin on an unmounted volume, and for separate
// files the folders below a backup root. False means no counterpart was found at all, which ends
// the run with exit code 3.
bool TVerifyRun::PairWithOrigin(const QString& folder, const QString& zipName, bool quiet) {
  const TOriginFolders origins(Task.DriveIdent, m_frame.Volumes());
  TBackupOrigin origin;
  QString unmounted;
  if (origins.OfPath(folder, origin, unmounted)) {
    if (Task.VerifyMode == kVerifyZipPerFolder)
      VerifyZipTree(folder, zipName, origin.Origin, quiet);
    else
      VerifyFolder(folder, origin.Origin, quiet);
    return true;
  }
  // The origin is known but its volume is not mounted. It is reported as a missing reference and
  // the run counts as paired, so the outcome is not "no information found".
  if (!unmounted.isEmpty()) {
    m_walks->ReferenceMissing(UnmountedOriginName(unmounted));
    return true;
  }
  if (Task.VerifyMode != kVerifySeparateFiles) return false;
  // The backup's root: each drive or volume folder in it goes with its origin.
  QStringList unmountedLabels;
  const QList<TBackupOrigin> found = origins.OfRoot(folder, unmountedLabels);
  for (const TBackupOrigin& o : found) {
    // A cancel during one folder must also keep the remaining folders from starting.
    if (m_frame.Ui().Stopped()) break;
    VerifyFolder(o.Backup, o.Origin, quiet);
  }
  for (const QString& label : unmountedLabels)
    m_walks->ReferenceMissing(UnmountedOriginName(label));
  // Unmounted labels alone are enough to count as paired, since each has been reported above.
  return !found.isEmpty() || !unmountedLabels.isEmpty();
}

// The zip tree and plain folder branches count their files before checking the reference; the
// single archive goes straight to the reference check and then to its walk.
void TVerifyRun::PairWithFolder(const QString& folder, const QString& zipName, bool quiet) {
  if (Task.VerifyMode == kVerifyZipPerFolder) {
    VerifyZipTree(folder, zipName, AddPathDelimiter(Task.DestDir), quiet);
  } else if (Task.VerifyMode == kVerifySingleZip) {
    LogCompareHeader(Task.Source, Task.DestDir, true);
    QString ref = Task.DestDir;
    if (m_walks->CheckReferenceFolder(ref, quiet)) m_walks->VerifyZipArchive(folder, zipName, ref);
  } else {
    VerifyFolder(folder, Task.DestDir, quiet);
  }
}

// Gathers what ShowVerifyEnd needs from the members; wait arrives with its sign already set by
// RunLocalVerify.
int TVerifyRun::EndOfRun(bool paired, bool interactive, int wait) {
  TVerifyEnd end;
  end.Paired = paired;
  end.Interactive = interactive;
  end.Wait = wait;
  end.MailMode = Task.MailMode;
  end.MailData = Task.MailData;
  end.StartTime = m_startTime;
  end.Job = VJobName;
  return ShowVerifyEnd(m_frame, Counters, end, StatusText);
}

// Works on Task and VJobName as the caller filled them and loads no task file. The frame's
// RunInTaskLog gets the run as a callback, which returns the result and fills message.
TBuResult TVerifyRun::RunShown(int wait) {
  m_quiet = false;
  m_selAction = 0;
  StatusText.clear();
  Counters = {};
  return m_frame.RunInTaskLog(
      Task.LogMode, Task.LogName, VJobName, Task.MailMode, Task.MailData,
      Tr("Verify backed-up files"), [&](QString& message) {
        if (Task.FtpBackup) {
          TFtpVerifyRun ftp(Task, VJobName, m_frame, m_selAction, false);
          const TBuResult result = ftp.RunFtpVerify(true, wait, message);
          StatusText = ftp.StatusText;
          Counters = ftp.Counters;
          // The connection text is a fallback and must not replace a more precise message from the
          // FTP run.
          if (message.isEmpty()) message = TToolRunFrame::FtpConnectionFailed(Task.FtpPar);
          return result;
        }
        int problem = 0;
        const TBuResult result = RunLocalVerify(true, false, problem, wait);
        const bool zip = Task.VerifyMode != kVerifySeparateFiles;
        message = problem == 2 ? SafeFormat(Tr("Could not find directory: \"%s\""), Task.DestDir)
                  : zip        ? SafeFormat(Tr("File\r\n\"%s\"\r\nnot found!"), Task.Source)
                               : SafeFormat(Tr("Could not find directory: \"%s\""), Task.Source);
        return result;
      });
}
