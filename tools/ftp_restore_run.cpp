/*
 * Restores a backup of separate files on an FTP server to local folders, in two passes over one
 * list. The scan walks the server tree and records targets, folders, files and links in m_list;
 * after the decision, the second pass goes through the list in the same order and downloads the
 * selected files one at a time. That order matters: a file entry holds only its bare stored name,
 * so it is fetched from the folder entered last. Link records are collected on the way and made
 * after the loop. The password state carries over from file to file, and results end in Counters,
 * StatusText and the frame's exit code.
 */
#include "tools/ftp_restore_run.h"

#include <QBuffer>

#include "engine/net/ftp_paths.h"
#include "engine/net/ftp_threads.h"
#include "foundation/destinations.h"
#include "foundation/disk_times.h"
#include "foundation/file_error.h"
#include "foundation/file_time.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "platform/file_attributes.h"
#include "task/ftp_params.h"
#include "tools/restore_end.h"
#include "tools/restore_selection.h"

namespace {

const QString kGroup = QStringLiteral("R");

}  // namespace

TFtpRestoreRun::TFtpRestoreRun(const TRestoreTask& task, const QString& jobName,
                               TToolRunFrame& frame, int selAction, bool quiet)
    : TFtpToolRun(frame, task.FtpPar),
      m_task(task),
      m_job(jobName),
      m_selAction(selAction),
      m_quiet(quiet) {
  // The %s takes the shortened destination path in NeedPassword. RestoreOne replaces this text
  // after a wrong password, and the replacement needs exactly one %s too.
  m_prompt = Tr("To restore encrypted file:\n%s\nrequires a password!");
}

TFtpRestoreRun::~TFtpRestoreRun() = default;

// Ends before WriteHeader (no destination, no connection, a missing target, a cancelled scan)
// return brError with message set, and no mail is sent. From WriteHeader on the run is logged and
// mailed: one that Decide turns down returns brOK, and one that was started returns the action
// from ShowRestoreEnd, even when Execute failed.
TBuResult TFtpRestoreRun::DoFtpRestore(bool prompt, int wait, QString& message) {
  IRunUi& ui = m_frame.Ui();
  if (!m_task.Origin && m_task.DestDir.isEmpty()) {
    // This return comes before OpenRun, which clears the stop flag for the other ways out, so it
    // is cleared here too.
    ui.SetStopped(false);
    message =
        SafeFormat(Tr("Could not find directory: \"%s\""), m_task.DestDir) + QStringLiteral(" (D)");
    m_frame.SetExitCode(3);
    return TBuResult::brError;
  }
  if (!m_session.OpenRun(m_frame, message)) return TBuResult::brError;
  m_age = GetAgeSelection(m_task.AgeMode, m_task.TimeCount, m_task.Date, m_frame.Now());
  SetupNameFilter(m_task, m_filter);
  const QString root = AddFtpRootDelimiter(m_task.FtpPar.Directory);
  QString unmounted;
  IToolRunUi& scanWindow = m_frame.ToolUi();
  if (!m_quiet) scanWindow.ShowScanStatus(Tr("Scanning directories"));
  const bool targets = ScanTargets(root, unmounted);
  if (!m_quiet) {
    // Cancel in the status window stops the run as the progress window's would.
    if (scanWindow.ScanStopped()) ui.SetStopped(true);
    scanWindow.CloseScanStatus();
  }
  // Only a run that asks before it restores lets the server wait; otherwise the
  // downloads go on on the scan's connection.
  if (prompt || !targets || ui.Stopped()) m_session.Close();
  // A missing target is tested before a stop, so exit code 3 wins over 5 when both hold.
  if (!targets) {
    message = SafeFormat(Tr("Could not find directory: \"%s\""), UnmountedOriginName(unmounted)) +
              QStringLiteral(" (D)");
    m_frame.SetExitCode(3);
    return TBuResult::brError;
  }
  if (ui.Stopped()) {
    message = Tr("Canceled by user");
    m_frame.SetExitCode(5);
    return TBuResult::brError;
  }
  // The decision comes before the header, so m_startTime leaves out the time the user spent on the
  // list, and a run that is turned down still gets its log and mail.
  const bool goOn = Decide(prompt, message);
  WriteHeader(root);
  int code = kAfterRunNone;
  if (!goOn) {
    m_frame.Log().WriteToLog(QStringLiteral("  ==> ") + message);
    m_frame.Mail().AddToMail(m_task.MailMode, QStringLiteral("  ==> ") + message);
    StatusText = Tr("OK");
    // Nothing was restored, but refused names still count: with 2 of them the status tells of 2
    // errors and the exit code is 4. Decide raises the same counter when its question got no
    // answer.
    if (m_scan.Refused > 0) {
      Counters.Errors = m_scan.Refused;
      StatusText = SafeFormat(Tr("%u error(s) during restore"), Counters.Errors);
      m_frame.SetExitCode(4);
    }
  } else {
    const bool failed = !Execute(prompt);
    TRestoreEnd end;
    end.Failed = failed;
    end.Quiet = m_quiet;
    end.Wait = wait;
    end.MailMode = m_task.MailMode;
    code = ShowRestoreEnd(m_frame, Counters, end, StatusText);
  }
  const QString status = QStringLiteral("  ") + Tr("Status: ") + StatusText;
  m_frame.Mail().SendMail(m_task.MailMode, m_task.MailData, m_startTime, m_frame.Now(), m_job,
                          Tr("Restore on "), status, status, m_frame.ExitCode() != 0, prompt);
  return goOn ? ModalResultToActionIndex(code) : TBuResult::brOK;
}

// Opens a target in the list and has to come before the target's ScanFtpDir. source is the folder
// below the task's folder: empty when the task's folder itself holds the files, else the name of a
// drive folder. RestoreFtpFiles enters this entry whether it is selected or not.
void TFtpRestoreRun::AddTarget(const QString& dest, const QString& source) {
  m_targets << dest;
  m_list.AddItem(QStringLiteral("=> ") + dest, TFileType::ftTarget, source, dest, 0, 0);
}

// Tries three cases in order. A fixed destination takes the whole tree; a task folder lying in a
// drive folder goes back to that one origin; otherwise each drive folder found inside it becomes a
// target. Only the last case passes a folder name as base, because there the sources lie one level
// deeper.
bool TFtpRestoreRun::ScanTargets(const QString& root, QString& unmounted) {
  if (!m_task.Origin) {
    AddTarget(m_task.DestDir, QString());
    ScanFtpDir(m_task.DestDir, QString(), QString());
    return true;
  }
  const TOriginFolders origins(m_task.DriveIdent, m_frame.Volumes());
  TBackupOrigin origin;
  if (origins.OfServerPath(root, origin, unmounted)) {
    AddTarget(origin.Origin, QString());
    ScanFtpDir(origin.Origin, QString(), QString());
    return true;
  }
  if (!unmounted.isEmpty()) return false;
  // The backup's root: each drive or volume folder in it goes back to its origin; nothing
  // is written while one of them is not there.
  QStringList missing;
  // ForEachOriginFolder sorts the whole listing before it first asks the stop function, so missing
  // is complete by then. With three drive folders of which one is not mounted, the other two are
  // not scanned either.
  ForEachOriginFolder(
      m_session.Client(), origins, [&] { return m_frame.Ui().Stopped() || !missing.isEmpty(); },
      [this](const QString& name, const QString& folder) {
        AddTarget(folder, name);
        ScanFtpDir(folder, QString(), name);
      },
      missing);
  if (missing.isEmpty()) return true;
  unmounted = missing.first();
  return false;
}

// Lists the folder's files first, then recurses into its subfolders. The top call has an empty rel
// and expects the server to be in the folder already. destBase and base stay fixed while rel
// grows: with "/home/x", "D1" and "a/b", the folder entry gets the source "D1/a/b" and the
// destination "/home/x/a/b".
void TFtpRestoreRun::ScanFtpDir(const QString& destBase, const QString& rel, const QString& base) {
  IRunUi& ui = m_frame.Ui();
  if (ui.Stopped()) return;
  TExtFtp& ftp = m_session.Client();
  const QString destFolder = rel.isEmpty() ? destBase : AddPathDelimiter(destBase) + rel;
  if (rel.isEmpty()) {
    m_list.AddItem(m_task.FtpPar.Directory, TFileType::ftRoot, QString(), destBase, 0, 0);
  } else if (!ftp.ChangeToDir(rel.section(u'/', -1))) {
    // The server has not moved, so this return must not pass the ChangeOneDirUp below, or the
    // caller would go on listing in the wrong folder.
    return;
  }
  const int folderLine = m_list.AddAndSelectItem(QStringLiteral("./") + rel, TFileType::ftDir,
                                                 AddFtpPath(base, rel), destFolder, 0, 0);
  IToolRunUi& status = m_frame.ToolUi();
  if (!rel.isEmpty()) status.SetScanStatus(rel);
  TFileList files;
  ftp.GetFileList(&files);
  for (qsizetype i = 0; i < files.Count() && !ui.Stopped(); ++i) {
    if (!IsPlainListedName(files.Name(i)))
      Refuse(files.Name(i), AddFtpPath(base, rel));
    else
      AddListedFile(files.Name(i), *files.Info(i), destFolder);
  }
  // If the folder's own line is still the last one, no file or link of this folder was taken. The
  // test has to come before the recursion, which adds lines of its own, so a folder whose files
  // all lie in subfolders counts as ftEmpty too.
  if (folderLine == m_list.Count() - 1) m_list.SetFileType(folderLine, TFileType::ftEmpty);
  status.SetScanInfo(FoundText(m_scan.Selected));
  ui.ProcessMessages();
  if (status.ScanStopped()) ui.SetStopped(true);
  // The names are copied out while the server is still in this folder, because the recursion moves
  // it.
  const QStringList names =
      ListPlainFolders(ftp, [&](const QString& name) { Refuse(name, AddFtpPath(base, rel)); });
  for (const QString& name : names) ScanFtpDir(destBase, AddFtpPath(rel, name), base);
  if (!rel.isEmpty()) {
    ftp.ChangeOneDirUp();
    m_list.AddItem(QString(), TFileType::ftDirUp, rel.section(u'/', -1), destFolder, 0, 0);
  }
}

// Only counts and keeps the line, since the log is not begun during the scan; WriteHeader writes
// the lines later. The count reaches Counters.Errors in Execute or, for a run that does not go on,
// in DoFtpRestore.
void TFtpRestoreRun::Refuse(const QString& name, const QString& folder) {
  ++m_scan.Refused;
  m_refused << SafeFormat(Tr("Name leaves the destination folder: \"%s\""),
                          AddFtpPath(folder, name));
}

// A name is judged as it will be called after unpacking: with gzip unpacking on, "a.txt.gz" is
// matched and written as "a.txt", while the entry keeps the stored name for the download. Files
// dropped by the link, skip, name or age tests are not counted. Of the others, Matched is the sum
// of Skipped, those the overwrite rule held back, and Selected.
void TFtpRestoreRun::AddListedFile(const QString& name, const TFtpFileInfo& info,
                                   const QString& destFolder) {
  const bool link = IsLinkMarker(name);
  if ((link && !m_task.AllowJunctions) || IsSkippedFile(true, name)) return;
  const bool gzip = (m_task.UnCompress & kUnpackGzip) != 0;
  const bool zip = (m_task.UnCompress & kUnpackZip) != 0;
  // A link record keeps its marker extension in the list. RemoveExt takes it off where the path of
  // the link itself is needed: in the overwrite test below and in ReadFtpLink.
  const TFtpListedForm form = link ? TFtpListedForm{name} : FtpListedForm(name, gzip, zip, true);
  const qint64 t = ListedUnixTime(info);
  if (!m_filter.MatchesFilter(form.Name) || !MatchesAgeFilter(m_age, t)) return;
  ++m_scan.Matched;
  const QString dest = AddPathDelimiter(destFolder) + form.Name;
  if (!OverwriteAllows(m_task.Overwrite, t,
                       DestWriteTime(m_frame.Disk(), link ? RemoveExt(dest) : dest),
                       m_task.DeltaTime, m_task.DstIgnore)) {
    ++m_scan.Skipped;
    return;
  }
  m_list.AddItem(form.Name, link ? TFileType::ftLink : TFileType::ftFile, name, dest, t, 0, 0,
                 info.FSize, info.FSize, form.Compressed, form.ZipCompressed, form.Encrypted, true);
  ++m_scan.Selected;
}

// Returns true when the run is to go on; otherwise message holds the reason, which DoFtpRestore
// also writes to the log and the mail. Without prompt, one target and one selected file are enough
// to go on unasked.
bool TFtpRestoreRun::Decide(bool prompt, QString& message) {
  if (m_targets.isEmpty()) {
    message = Tr("No information found to which source the files are to be restored!");
    if (prompt) m_frame.ToolUi().ShowInfo(message);
    return false;
  }
  if (m_scan.Selected == 0) {
    message = Tr("No matching files for Restore found!");
    if (prompt) m_frame.ToolUi().ShowInfo(message);
    return false;
  }
  if (!prompt) return true;
  TConfirmRequest request;
  request.Mode = TConfMode::cmRestore;
  request.Task = m_job;
  request.Source = FtpUrl(m_task.FtpPar);
  request.Destination = m_task.Origin
                            ? Tr("to source directory") + QStringLiteral(" (") +
                                  ShortenPath(m_targets.join(QStringLiteral(", ")), 80) + u')'
                            : Tr("to: ") + ShortenPath(m_task.DestDir, 80);
  request.Notes = {SafeFormat(Tr("Age: %s"), m_age.Text),
                   SafeFormat(Tr("Filter: %s"), FilterDescription(m_filter))};
  request.ShowEmpty = m_task.EmptyDirs;
  request.Count = m_scan.Selected;
  const TConfirmAnswer answer = m_frame.ToolUi().ShowConfirmFiles(request, m_list);
  if (ConfirmGoesOn(answer)) return true;
  message = answer == TConfirmAnswer::caCancelled ? Tr("Canceled by user") : NoConfirmationText();
  if (answer == TConfirmAnswer::caNoAnswer) {
    // Nothing is written unseen: the run that was to ask fails.
    m_frame.Log().WriteErrorToLog(1, QStringLiteral("R"), message);
    // Counting this as refused makes DoFtpRestore end with an error status and exit code 4 instead
    // of OK.
    ++m_scan.Refused;
  }
  return false;
}

void TFtpRestoreRun::WriteHeader(const QString& root) {
  m_startTime = m_frame.Now();
  m_description =
      m_job.isEmpty() ? Tr("Restoring") : Tr("Restore task") + QStringLiteral(": ") + m_job;
  const QString target = m_task.Origin ? Tr("to source directory") + QStringLiteral(" (") +
                                             m_targets.join(QStringLiteral(", ")) + u')'
                                       : Tr("to: ") + m_task.DestDir;
  const QString from =
      QStringLiteral("  ") + Tr("From: ") + FtpParamsToUrl(m_task.FtpPar, root) + u' ' + target;
  m_session.WriteRunHeader(m_frame, m_task.MailMode, m_startTime, m_description,
                           Tr("Restore files from backup"), from, SelectionLine(m_age, m_filter));
  for (const QString& line : m_refused)
    m_frame.Log().WriteErrorToLog(1, kGroup, line, FtpUrl(m_task.FtpPar));
}

// False means the run broke as a whole: the destination could not be made (2), the connection
// could not be resumed (3) or the transfer threw (4). Errors of single files, a cancel and a
// connection lost on the way return true and are left to ShowRestoreEnd through Counters.
bool TFtpRestoreRun::Execute(bool prompt) {
  IRunUi& ui = m_frame.Ui();
  if (!m_task.Origin && !ExtDirectoryExists(m_frame.Disk(), m_task.DestDir, true) &&
      !ExtForceDirectories(m_frame.Disk(), m_task.DestDir)) {
    StatusText = SafeFormat(Tr("Could not create directory: \"%s\""), m_task.DestDir);
    if (prompt) ui.ErrorMsg(StatusText, 0);
    m_frame.Log().WriteToLog(QStringLiteral("  *** ") + StatusText);
    m_frame.SetExitCode(2);
    return false;
  }
  ui.ShowProgress(this, m_description, m_task.Origin ? Tr("to source directory") : m_task.DestDir,
                  Tr("Destination"),
                  TProgressOptions{TProgressOption::poAction, TProgressOption::poPause},
                  m_selAction, 0, false);
  // Must succeed before RestoreFtpFiles, which takes the server's current folder as the root of
  // all its paths; Resume leaves the server in the task's folder.
  if (!m_session.Resume()) {
    StatusText = TFtpToolSession::ConnectionFailedText();
    m_frame.Log().WriteToLog(QStringLiteral("  *** ") + StatusText);
    m_frame.SetExitCode(3);
    return false;
  }
  bool done = true;
  try {
    RestoreFtpFiles();
  } catch (const std::exception& e) {
    StatusText = QString::fromLocal8Bit(e.what());
    if (StatusText.isEmpty()) StatusText = Tr("Unknown FTP error");
    m_frame.SetExitCode(4);
    done = false;
  }
  // Reached after an exception as well, so the refused names are counted and the connection is
  // closed in either case.
  Counters.Errors += m_scan.Refused;
  ui.SetSpeed(QString());
  m_session.Close();
  return done;
}

void TFtpRestoreRun::RestoreFtpFiles() {
  IRunUi& ui = m_frame.Ui();
  m_decryption.reset();
  int total = 0;
  // Counted from the list as it stands now, not taken from m_scan.Selected, because the loop below
  // goes by the same selection marks.
  for (int i = 0; i < m_list.Count(); ++i)
    if (m_list.GetFileType(i) == TFileType::ftFile && m_list.GetSelected(i)) ++total;
  const QString root = AddFtpPathDelimiter(m_session.Client().CurrentDir());
  m_frame.Log().WriteToLog(
      3, QStringLiteral("   => ") + SafeFormat(Tr("FTP root directory: \"%s\""), root));
  for (int i = 0; i < m_list.Count() && !ui.Stopped() && !m_lost; ++i) {
    const TFileTransferInfo& e = m_list.GetFileTransferInfo(i);
    // An ftEmpty folder is entered only if it is to be made. Passing over it loses nothing, since
    // no file or link entry follows it before the next folder entry.
    const bool folder = e.FType == TFileType::ftTarget ||
                        (e.IsSelected && e.FType == TFileType::ftDir) ||
                        (e.IsSelected && e.FType == TFileType::ftEmpty && m_task.EmptyDirs);
    if (folder) {
      if (e.FType != TFileType::ftTarget && !ExtDirectoryExists(m_frame.Disk(), e.FDest, true))
        ExtForceDirectories(m_frame.Disk(), e.FDest);
      m_folderOk = EnterFolder(root, e);
    } else if (e.IsSelected && e.FType == TFileType::ftLink) {
      ReadFtpLink(e);
    } else if (e.IsSelected && e.FType == TFileType::ftFile) {
      RestoreOne(e, total);
    }
    ui.ProcessMessages();
  }
  if (ui.Stopped() || m_lost) return;
  for (const TPendingLink& link : m_links) {
    ++Counters.Processed;
    // Tested now and not only in the scan, so anything this run has just restored at that path
    // also keeps the link from being made.
    if (PathExists(m_frame.Disk(), link.Path)) {
      m_frame.Log().WriteToLog(2, QStringLiteral("      ") + Tr("Skipped: ") + link.Path);
      continue;
    }
    if (!MakeRecordedLink(m_frame.Disk(), link.Record, link.Path, m_frame.Log())) ++Counters.Errors;
  }
}

// Builds the full path, so the change does not depend on where the server was before: "/bak/" and
// "D1/a" give "/bak/D1/a". With an empty FSource the last slash is cut, "/bak/" becoming "/bak",
// but a lone "/" stays. On false, the file and link entries that follow are reported as failed,
// not fetched from the folder entered before.
bool TFtpRestoreRun::EnterFolder(const QString& root, const TFileTransferInfo& entry) {
  QString folder = root + entry.FSource;
  if (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  if (!m_session.Client().ChangeToDir(folder)) {
    m_frame.Log().WriteErrorToLog(1, kGroup,
                                  SafeFormat(Tr("Could not find directory: \"%s\""), folder),
                                  m_session.Client().IndyError());
    ++Counters.Errors;
    return false;
  }
  m_frame.Log().WriteToLog(
      3, QStringLiteral("   => ") + SafeFormat(Tr("Current FTP directory: \"%s\""), folder));
  return true;
}

// On paGo the password is kept and m_decryption is built from it, ready for this file and the
// following ones. A password in the task is used without asking. An empty typed answer becomes a
// skip, so no decryption is set up without a password.
TPwdAnswer TFtpRestoreRun::NeedPassword(const QString& dest) {
  if (!m_task.DefPwd.isEmpty()) {
    m_password = m_task.DefPwd;
  } else {
    QString password;
    TPwdAnswer answer = PasswordAnswer(
        m_frame.Ui().QueryRunPassword(Tr("Restore files from backup"),
                                      SafeFormat(m_prompt, ShortenPath(dest, 50)), true, password));
    if (answer == TPwdAnswer::paGo && password.isEmpty()) answer = TPwdAnswer::paSkip;
    if (answer != TPwdAnswer::paGo) return answer;
    m_password = password;
  }
  m_havePassword = true;
  const QByteArray bytes = m_password.toUtf8();
  m_decryption = std::make_unique<TEncryption>(bytes, CryptModeFromPassword(bytes),
                                               static_cast<std::uint32_t>(RestoreBufferSize()));
  return TPwdAnswer::paGo;
}

bool TFtpRestoreRun::PasswordGiven(const TFileTransferInfo& entry) {
  const TPwdAnswer answer = NeedPassword(entry.FDest);
  if (answer == TPwdAnswer::paGo) return true;
  // A stop ends the run at this file, which is left out.
  if (answer == TPwdAnswer::paStop) m_frame.Ui().SetStopped(true);
  if (answer == TPwdAnswer::paNoAnswer)
    Report(kFeDecrypt | kFeError | kFeDecryption, entry.FSource, entry.FDest,
           Tr("No password given"));
  else
    Report(1, entry.FSource, entry.FDest, QString());
  return false;
}

void TFtpRestoreRun::RestoreOne(const TFileTransferInfo& entry, int total) {
  IRunUi& ui = m_frame.Ui();
  const QString& dest = entry.FDest;
  if (!m_folderOk) {
    Report(kCopyNotFound, entry.FSource, dest, Tr("Could not find directory"));
    return;
  }
  // A plain copy holds no encryption; a compressed one may after a wrong password.
  bool tried = false;
  // A file goes round again only after a decryption failure; everything else leaves the loop.
  for (;;) {
    // Once a decryption has failed, m_wrongPwd stays set for the rest of the run, and compressed
    // files without the encrypted mark are decrypted first too. If that fails for such a file, say
    // "a.gz", the second RunFtpThread call reads it without decryption.
    const bool crypt = entry.Encrypted || (m_wrongPwd && entry.Compressed);
    if (crypt && !m_havePassword && !PasswordGiven(entry)) return;
    // Checked after the password question, which may have taken the user a while, and again at the
    // end, before the next entry needs the server.
    if (!m_session.KeepAlive()) {
      ConnectionLost();
      return;
    }
    ui.UpdatePrompt(TSourceSelection::ssFile, QString(), dest, entry.FSize);
    TEncryption* context = crypt ? m_decryption.get() : nullptr;
    QString error;
    std::uint32_t modTime = 0;
    std::uint32_t code = RunFtpThread(entry, context, error, modTime);
    // Only a file not marked encrypted may come back as it is stored.
    if (context && m_wrongPwd && !entry.Encrypted && (code & 0xFF) == kFeDecryption)
      code = RunFtpThread(entry, nullptr, error, modTime);
    if ((code & 0xFF) == kFeDecryption) {
      // A failure without a context means the data proved encrypted though the name did not say
      // so; tried allows one such extra round, which now asks for a password if the entry is
      // compressed. After a failure with a context only a typed password is worth another round,
      // because the task's own would be the same again.
      const bool firstFind = !context && !tried;
      m_wrongPwd = true;
      if (context) {
        // Password and context are dropped together, so that the next encrypted file, or this one
        // in its next round, goes through NeedPassword again.
        m_havePassword = false;
        m_password.clear();
        m_decryption.reset();
        m_prompt = Tr("The password entered for\n%s\nis invalid! Please try again!");
      }
      tried = true;
      if (firstFind || (context && m_task.DefPwd.isEmpty() && ui.CanAsk())) continue;
    }
    // A time delivered by the worker goes before the one from the listing; 0 means it has none.
    // FinishFile runs only on a good download, and its code then decides what Report makes of the
    // file.
    if (code == 0) code = FinishFile(dest, modTime != 0 ? qint64(modTime) : entry.FTimeStamp);
    Report(code, entry.FSource, dest, error);
    break;
  }
  // With 3 of 8 files processed this shows qRound(37.5), which is 38.
  ui.UpdateTotalProgress(total > 0 ? qRound(100.0 * Counters.Processed / total) : 0);
  if (!m_session.KeepAlive()) ConnectionLost();
}

// RunWorker returns only when the worker has finished, so the worker can live on the stack and
// ModTime is read after its last change.
std::uint32_t TFtpRestoreRun::RunFtpThread(const TFileTransferInfo& entry, TEncryption* crypt,
                                           QString& error, std::uint32_t& modTime) {
  TReadFtpThread worker(&m_session.Client(), entry.FSource, entry.FDest, entry.FSize, crypt,
                        entry.Compressed, entry.ZipCompressed,
                        static_cast<std::uint32_t>(RestoreBufferSize()), QThread::NormalPriority,
                        &m_frame.Disk());
  const std::uint32_t code = m_session.RunWorker(worker, m_frame.Ui(), error);
  modTime = worker.ModTime();
  return code;
}

std::uint32_t TFtpRestoreRun::FinishFile(const QString& dest, qint64 seconds) const {
  TFileTimestamps ts;
  ts.Valid = true;
  ts.CreationTime = ts.LastAccessTime = ts.LastWriteTime = UnixNanosToFileTime(seconds, 0);
  IFileSystem& disk = m_frame.Disk();
  if (SetFileTimestamps(disk, dest, ts, false, false, m_task.CreationTime) != 0) {
    // A copy without its time is not left looking like the file of the backup.
    disk.Remove(dest);
    return kFeWarning | kFeTimestamp;
  }
  if (m_task.ArchBit) {
    // The archive mark lives in the program's own record, not in the file: a record
    // that cannot be written leaves the file whole, kept with a warning.
    const std::uint32_t attr = disk.GetAttributes(dest, false);
    if (disk.SetAttributes(dest, attr & ~kFileAttributeArchive, false) != 0)
      return kFeWarning | kFeAttributes;
  }
  return 0;
}

// Restored files, warnings and errors raise Processed, a skipped file raises only Skipped, and a
// cancelled one raises nothing. The low byte of code tells the kind of failure.
void TFtpRestoreRun::Report(std::uint32_t code, const QString& source, const QString& dest,
                            const QString& message) {
  // A copy whose time could not be set was removed: it failed. A missing archive record
  // keeps the file with a warning.
  const TFileOutcome outcome = RestoreFileOutcome(code, (code & 0xFF) == kFeTimestamp);
  switch (outcome) {
    case TFileOutcome::foRestored:
      ++Counters.Processed;
      m_frame.Ui().WriteStatus(0, Tr("was restored"));
      m_frame.Log().WriteToLog(2, QStringLiteral("      ") + Tr("Restored: ") + dest);
      return;
    case TFileOutcome::foSkipped:
      ++Counters.Skipped;
      m_frame.Log().WriteToLog(2, QStringLiteral("      ") + Tr("Skipped: ") + dest);
      return;
    case TFileOutcome::foCancelled:
      // A cancelled file leaves the destination as it was; the run ends as cancelled.
      return;
    case TFileOutcome::foWarning:
    case TFileOutcome::foError:
      ++Counters.Processed;
      ++(outcome == TFileOutcome::foWarning ? Counters.Warnings : Counters.Errors);
      m_frame.Log().WriteErrorToLog(1, kGroup,
                                    FileErrorMessage(code & 0xFFF, QString(), QString()) +
                                        QStringLiteral(": ") + Tr("Restoring") + u' ' + source +
                                        QStringLiteral(" to ") + dest,
                                    message);
  }
}

// Reads the link's record into memory only. A failure is counted here, a success not until
// RestoreFtpFiles handles the pending link.
void TFtpRestoreRun::ReadFtpLink(const TFileTransferInfo& entry) {
  const QString linkPath = RemoveExt(entry.FDest);
  QBuffer record;
  record.open(QIODevice::ReadWrite);
  if (!m_folderOk || m_session.Client().Fill(entry.FSource, record) != 0) {
    ++Counters.Processed;
    ++Counters.Errors;
    m_frame.Log().WriteErrorToLog(1, kGroup, SafeFormat(Tr("File not found: \"%s\""), linkPath));
    return;
  }
  // Made after every file and folder, so that nothing is written through it.
  m_links.append({linkPath, record.data()});
}

// m_lost ends the loop in RestoreFtpFiles and keeps the pending links from being made. The loss
// counts as one error, however many files were still to come.
void TFtpRestoreRun::ConnectionLost() {
  m_lost = true;
  ++Counters.Errors;
  TFtpToolSession::ReportConnectionLost(m_frame, kGroup);
}
