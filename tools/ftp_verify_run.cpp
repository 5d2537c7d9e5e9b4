/*
 * Compares the selected files of a server backup with their local references and turns each
 * outcome into log lines, status text and counters. RunFtpVerify opens the session, and Pair
 * matches server folders with reference folders; for each pair CountFtpFiles sets the total before
 * VerifyFtpFolder walks the tree. Both walks move the client's one current folder, so whoever
 * enters a folder must leave it again. VerifyFile, Compare and Report handle a single file, while
 * password, decryption context and m_zipEnc carry over to later files. The window's stop flag and
 * m_lost end the verifying walk.
 */
#include "tools/ftp_verify_run.h"

#include "engine/net/ftp_paths.h"
#include "engine/net/ftp_threads.h"
#include "foundation/count_texts.h"
#include "foundation/destinations.h"
#include "foundation/file_error.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"
#include "task/ftp_params.h"
#include "tools/backup_scan.h"
#include "tools/restore_selection.h"
#include "tools/task_file_rules.h"
#include "tools/verify_end.h"

namespace {

const QString kGroup = QStringLiteral("V");
// Outcomes without a worker code. They share an int with the worker's file error codes, so Report
// compares them whole before it masks the low byte of a result.
constexpr int kMissing = -1;
constexpr int kSkipped = -2;
constexpr int kNoAnswer = -3;

}  // namespace

TFtpVerifyRun::TFtpVerifyRun(const TVerifyTask& task, const QString& jobName, TToolRunFrame& frame,
                             int selAction, bool quiet)
    : TFtpToolRun(frame, task.FtpPar),
      m_task(task),
      m_job(jobName),
      m_selAction(selAction),
      m_quiet(quiet) {
  // The text for the first question; Compare replaces it once a password has proved wrong.
  m_prompt = Tr("To verify encrypted file:\n%s\nrequires a password!");
}

TFtpVerifyRun::~TFtpVerifyRun() = default;

TBuResult TFtpVerifyRun::RunFtpVerify(bool interactive, int wait, QString& message) {
  IRunUi& ui = m_frame.Ui();
  // OpenRun has already set the message and the exit code, and no progress window is open yet.
  if (!m_session.OpenRun(m_frame, message)) return TBuResult::brError;
  m_age = GetAgeSelection(m_task.AgeMode, m_task.TimeCount, m_task.Date, m_frame.Now());
  SetupTaskFilter(m_filter, m_task.Regular, m_task.FilterMode, m_task.Filter);
  // Quiet wins over interactive: a wait of 30 becomes -30 when quiet, 0 when only interactive, and
  // stays 30 otherwise.
  const int shownWait = m_quiet ? -wait : interactive ? 0 : wait;
  const QString root = AddFtpRootDelimiter(m_task.FtpPar.Directory);
  Counters = {};
  TVerifyEnd end;
  end.StartTime = m_frame.Now();
  const QString desc =
      m_job.isEmpty() ? Tr("Verifying") : Tr("Verify task") + QStringLiteral(": ") + m_job;
  const QString dirLine =
      QStringLiteral("  ") + Tr("Directory") + QStringLiteral(": ") + FtpUrl(m_task.FtpPar);
  m_session.WriteRunHeader(m_frame, m_task.MailMode, end.StartTime, desc,
                           Tr("Verify backed-up files"), dirLine, SelectionLine(m_age, m_filter));
  ui.ShowProgress(this, desc, Tr("Compare to"), Tr("Destination"),
                  TProgressOptions{TProgressOption::poAction, TProgressOption::poPause},
                  m_selAction, shownWait, false);
  m_zipEnc = false;
  m_decryption.reset();
  end.Paired = Pair(root);
  // The connection ends before the closing step, so it is not held open while that waits.
  m_session.Close();
  end.Interactive = interactive;
  end.Wait = shownWait;
  end.MailMode = m_task.MailMode;
  end.MailData = m_task.MailData;
  end.Job = m_job;
  return ModalResultToActionIndex(ShowVerifyEnd(m_frame, Counters, end, StatusText));
}

// Finds the reference for the server folder: the chosen folder, the origin that the path itself
// names, or one origin for each folder below it. False only when the last way finds neither an
// origin folder nor the label of an unmounted volume.
bool TFtpVerifyRun::Pair(const QString& root) {
  if (!m_task.Origin) {
    m_total = CountFtpFiles();
    if (m_total > 0) VerifyFtpFolder(m_task.DestDir, QString(), QString());
    return true;
  }
  const TOriginFolders origins(m_task.DriveIdent, m_frame.Volumes());
  TBackupOrigin origin;
  QString unmounted;
  if (origins.OfServerPath(root, origin, unmounted)) {
    LogCompareHeader(FtpParamsToUrl(m_task.FtpPar, root), origin.Origin);
    m_total = CountFtpFiles();
    if (m_total > 0) VerifyFtpFolder(origin.Origin, QString(), QString());
    return true;
  }
  if (!unmounted.isEmpty()) {
    ReferenceMissing(unmounted);
    return true;
  }
  // The backup's root: each drive or volume folder in it goes with its origin.
  QStringList missing;
  // The stop condition also covers a lost connection, so no further origin folder is entered after
  // one.
  const bool entered = ForEachOriginFolder(
      m_session.Client(), origins, [this] { return m_frame.Ui().Stopped() || m_lost; },
      [this](const QString& name, const QString& folder) {
        LogCompareHeader(FtpUrl(m_task.FtpPar) + u'/' + name, folder);
        m_total = CountFtpFiles();
        if (m_total > 0) VerifyFtpFolder(folder, QString(), QString());
      },
      missing);
  for (const QString& label : missing) ReferenceMissing(label);
  return entered || !missing.isEmpty();
}

// An unmounted volume counts as one error, however many files its backup folder holds, because
// that folder is never entered.
void TFtpVerifyRun::ReferenceMissing(const QString& label) {
  m_frame.Log().WriteToLog(
      2, QStringLiteral("      => ") +
             SafeFormat(Tr("Directory \"%s\" not found!"), UnmountedOriginName(label)));
  ++Counters.Errors;
}

void TFtpVerifyRun::LogCompareHeader(const QString& backup, const QString& reference) {
  for (const QString& line : {QStringLiteral("  ") + Tr("Compare: ") + backup,
                              QStringLiteral("  ") + Tr("With: ") + reference}) {
    m_frame.Log().WriteToLog(line);
    m_frame.Mail().AddToMail(m_task.MailMode, line);
  }
  m_frame.Ui().SetDestination(reference);
  m_frame.Ui().SetSourceType(TSourceSelection::ssDir);
}

// Used by both the count and the walk, so that the total covers the same files. The filter sees
// the name the copy stands for: with UnCompress on, "a.txt.gz" is matched as "a.txt", otherwise
// under its stored name.
bool TFtpVerifyRun::Selected(const QString& name, const TFtpFileInfo& info) const {
  if (!IsPlainListedName(name) || IsLinkMarker(name)) return false;
  const TFtpListedForm form = FtpListedForm(name, m_task.UnCompress, m_task.UnCompress, true);
  return MatchesAgeFilter(m_age, ListedUnixTime(info)) && m_filter.MatchesFilter(form.Name);
}

int TFtpVerifyRun::CountFtpFiles() {
  TExtFtp& ftp = m_session.Client();
  m_frame.Ui().SetStepStyle(2);
  int count = 0;
  TFileList files;
  ftp.GetFileList(&files);
  for (qsizetype i = 0; i < files.Count(); ++i)
    if (Selected(files.Name(i), *files.Info(i))) ++count;
  // Refused names are passed over silently here; VerifyFtpFolder reports them, and doing it twice
  // would double the errors.
  for (const QString& name : ListPlainFolders(ftp)) {
    // A folder that cannot be entered must not be followed by the step up, which would leave the
    // parent instead.
    if (!ftp.ChangeToDir(name)) continue;
    count += CountFtpFiles();
    ftp.ChangeOneDirUp();
  }
  m_frame.Ui().SetStepStyle(0);
  return count;
}

void TFtpVerifyRun::Refuse(const QString& name, const QString& folder) {
  ++Counters.Errors;
  m_frame.Log().WriteErrorToLog(
      1, kGroup,
      SafeFormat(Tr("Name leaves the destination folder: \"%s\""), AddFtpPath(folder, name)),
      FtpUrl(m_task.FtpPar));
}

// rel and q grow together on the way down: with local "C:/" and rel "Docs" the references lie in
// "C:/Docs". On entry the client must stand in the parent of q, or in the starting folder itself
// when q is empty.
void TFtpVerifyRun::VerifyFtpFolder(const QString& local, const QString& rel, const QString& q) {
  IRunUi& ui = m_frame.Ui();
  if (ui.Stopped() || m_lost) return;
  TExtFtp& ftp = m_session.Client();
  ui.SetSourceType(TSourceSelection::ssFile);
  const QString refFolder = rel.isEmpty() ? local : AddPathDelimiter(local) + rel;
  // Only the last part is entered, "2024" of "Docs/2024", as the callers above have entered the
  // rest.
  if (!q.isEmpty() && !ftp.ChangeToDir(q.section(u'/', -1))) return;
  TFileList files;
  ftp.GetFileList(&files);
  for (qsizetype i = 0; i < files.Count() && !ui.Stopped() && !m_lost; ++i) {
    const QString& name = files.Name(i);
    // Has to come before Selected, which also turns such names down but without an error line.
    if (!IsPlainListedName(name)) {
      Refuse(name, q);
      continue;
    }
    if (!Selected(name, *files.Info(i))) continue;
    const TFtpListedForm form = FtpListedForm(name, m_task.UnCompress, m_task.UnCompress, true);
    VerifyFile(name, *files.Info(i), AddPathDelimiter(refFolder) + form.Name, AddFtpPath(q, name));
    ui.WriteStatus(1, FormatCount(Tr("No files verified"), Tr("1 file verified"),
                                  Tr("%u files verified"), true, Counters.Verified));
    ui.UpdateTotalProgress(m_total > 0 ? qRound(100.0 * Counters.Verified / m_total) : 0);
    ui.ProcessMessages();
    // Compare may have found the loss already; the check of m_lost keeps it from being counted
    // twice.
    if (!m_lost && !m_session.KeepAlive()) ConnectionLost();
  }
  if (!ui.Stopped() && !m_lost) {
    // The names are collected before the first descent, because the recursion changes the client's
    // current folder.
    const QStringList names = ListPlainFolders(ftp, [&](const QString& name) { Refuse(name, q); });
    for (const QString& name : names)
      VerifyFtpFolder(local, AddFtpPath(rel, name), AddFtpPath(q, name));
  }
  if (!q.isEmpty()) ftp.ChangeOneDirUp();
  // Only the context goes. m_password stays, so the next encrypted file gets a new context without
  // another question.
  m_decryption.reset();
}

// Makes m_decryption ready whenever it returns paGo. The password in use comes first, then the
// task's fixed one, and only then a question to the user.
TFtpVerifyRun::TPwd TFtpVerifyRun::NeedPassword(const QString& shown) {
  if (m_password.isEmpty() && !m_task.DefPwd.isEmpty()) {
    m_password = m_task.DefPwd;
  } else if (m_password.isEmpty()) {
    QString password;
    TPwd answer = PasswordAnswer(m_frame.Ui().QueryRunPassword(
        Tr("Verify backed-up files"), SafeFormat(m_prompt, ShortenPath(shown, 50)), true,
        password));
    // Confirming an empty password counts as skipping the file.
    if (answer == TPwd::paGo && password.isEmpty()) answer = TPwd::paSkip;
    // A stop ends the run at this file, which is left out.
    if (answer == TPwd::paStop) m_frame.Ui().SetStopped(true);
    if (answer != TPwd::paGo) return answer;
    m_password = password;
  }
  const QByteArray bytes = m_password.toUtf8();
  m_decryption =
      std::make_unique<TEncryption>(bytes, 0, static_cast<std::uint32_t>(RestoreBufferSize()));
  return TPwd::paGo;
}

void TFtpVerifyRun::VerifyFile(const QString& name, const TFtpFileInfo& info, const QString& ref,
                               const QString& shown) {
  const TFtpListedForm form = FtpListedForm(name, m_task.UnCompress, m_task.UnCompress, true);
  // Counts each file taken up, also one that turns out missing, skipped or failed.
  ++Counters.Verified;
  QString error;
  // The reference is looked for first, so a missing one costs no download.
  const int result = m_frame.Disk().Exists(ref, TEntryKind::kFile, false)
                         ? Compare(name, info, ref, shown, error)
                         : kMissing;
  // ConnectionLost has already logged and counted this; a report would add a second entry for the
  // file.
  if (m_lost) return;
  Report(result, shown, ref, info.FSize, form.Compressed, form.Encrypted, error);
}

// Tries until the file gets an outcome. Take "a.txt.gz" that is in fact encrypted: the first run,
// without a context, fails to decrypt and sets m_zipEnc; the second pass gets a password and runs
// with it. A wrong password is dropped and asked for again, unless it is the task's fixed one or
// nobody can be asked.
int TFtpVerifyRun::Compare(const QString& name, const TFtpFileInfo& info, const QString& ref,
                           const QString& shown, QString& error) {
  const TFtpListedForm form = FtpListedForm(name, m_task.UnCompress, m_task.UnCompress, true);
  bool tried = false;
  for (;;) {
    const bool crypt = form.Encrypted || (m_zipEnc && form.Compressed);
    if (crypt && !m_decryption) {
      const TPwd answer = NeedPassword(shown);
      if (answer == TPwd::paSkip || answer == TPwd::paStop) return kSkipped;
      if (answer == TPwd::paNoAnswer) return kNoAnswer;
    }
    if (!m_session.KeepAlive()) {
      ConnectionLost();
      return kSkipped;
    }
    m_frame.Ui().UpdatePrompt(TSourceSelection::ssFile, QString(), name, info.FSize);
    TEncryption* context = crypt ? m_decryption.get() : nullptr;
    // Each attempt needs a worker of its own; RunWorker returns only at its end, so the local
    // object outlives the run.
    const auto run = [&](TEncryption* c) {
      TCompareFtpThread worker(&m_session.Client(), name, ref, info.FSize, c, form.Compressed,
                               form.ZipCompressed, static_cast<std::uint32_t>(RestoreBufferSize()),
                               QThread::NormalPriority, &m_frame.Disk());
      return m_session.RunWorker(worker, m_frame.Ui(), error);
    };
    std::uint32_t code = run(context);
    // m_zipEnc is only a guess for a file not marked encrypted. In a mixed backup this one may be
    // plain, so it is read once more without a context before the password is blamed.
    if (context && m_zipEnc && !form.Encrypted && (code & 0xFF) == kFeDecryption)
      code = run(nullptr);
    if ((code & 0xFF) != kFeDecryption) return static_cast<int>(code);
    // The first failure without a context earns one more pass. An uncompressed file without ".enc"
    // gets no context then either, and its second failure ends the loop.
    const bool firstFind = !context && !tried;
    tried = true;
    m_zipEnc = true;
    if (context) {
      m_password.clear();
      m_decryption.reset();
      m_prompt = Tr("The password entered for\n%s\nis invalid! Please try again!");
      if (!m_task.DefPwd.isEmpty() || !m_frame.Ui().CanAsk()) {
        // A fixed password is taken again for the next file, not for this one.
        return static_cast<int>(code);
      }
    } else if (!firstFind) {
      return static_cast<int>(code);
    }
  }
}

void TFtpVerifyRun::Report(int result, const QString& shown, const QString& ref, qint64 size,
                           bool compressed, bool encrypted, const QString& error) {
  TTaskLog& log = m_frame.Log();
  IRunUi& ui = m_frame.Ui();
  if (result == 0) {
    ui.WriteStatus(0, Tr("was verified"));
    log.WriteToLog(2, QStringLiteral("      ") + Tr("Verified: ") + shown + QStringLiteral(" (") +
                          SizeToText(false, size) + u')');
    log.WriteToLog(3, QStringLiteral("      => ") + Tr("Reference file: ") + ref);
  } else if (result == kMissing) {
    ++Counters.NotFound;
    ui.WriteStatus(0, Tr("not verified - reference file not found"));
    // The three codes share the low byte 0x0C and differ above it by how the copy is stored.
    // Compressed is tested first, so a ".gze" copy gets 0x320C.
    const TFileErrorCode code = compressed ? 0x320C : encrypted ? 0x620C : 0x20C;
    log.WriteErrorToLog(6, kGroup, FileErrorMessage(code, shown, QStringLiteral("N")));
    log.WriteToLog(2, QStringLiteral("      => ") + Tr("Reference file not found: ") + ref);
  } else if (result == kSkipped) {
    ++Counters.NotFound;
    ui.WriteStatus(0, Tr("was skipped"));
    // The result kFeTerminated matches no branch: a terminated compare leaves no line and no
    // error.
    log.WriteToLog(2, QStringLiteral("      ") + Tr("Skipped: ") + shown);
  } else if ((result & 0xFF) != kFeTerminated) {
    ++Counters.Errors;
    ui.WriteStatus(0, Tr("verification failed"));
    // kNoAnswer is no file error code, so one for a failed decryption is put together for the
    // message.
    const TFileErrorCode code =
        result == kNoAnswer ? (kFeDecrypt | kFeError | kFeDecryption) : TFileErrorCode(result);
    log.WriteErrorToLog(1, kGroup, FileErrorMessage(code, shown, QStringLiteral("D")),
                        result == kNoAnswer ? Tr("No password given") : error);
    log.WriteToLog(
        2, QStringLiteral("      => ") + Tr("Verification failed") + QStringLiteral(": ") + ref);
  }
}

// Setting m_lost makes the loops and the recursion unwind. Callers run this once per loss, as each
// call adds an error.
void TFtpVerifyRun::ConnectionLost() {
  m_lost = true;
  ++Counters.Errors;
  TFtpToolSession::ReportConnectionLost(m_frame, kGroup);
}
