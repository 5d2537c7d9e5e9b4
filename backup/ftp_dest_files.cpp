// One file of TFtpDestination (backup/ftp_destination.h): the remote folder of each
// folder of the walk, its listing, and each file: the comparison with the listing,
// the upload to a temporary name with one more attempt after a lost connection, the
// read-back verification, the old copy deleted or kept as a security copy with its
// numbered history, the rename to the final name and the remote time.
#include <QBuffer>
#include <vector>

#include "backup/copies_in_flight.h"
#include "backup/ftp_copy_decision.h"
#include "backup/ftp_destination.h"
#include "backup/ftp_history_plan.h"
#include "engine/net/ftp_threads.h"
#include "foundation/file_error.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "task/date_texts.h"
#include "task/sec_naming.h"

namespace {

const QString kGroup = QStringLiteral("B");
const QString kIndent = QStringLiteral("      ");
const QString kTen = QStringLiteral("          ");
constexpr std::uint32_t kNotCopied = 1;
constexpr std::uint32_t kCopied = 2;
constexpr std::uint32_t kWarningOnly = kFeWarning;  // copied, with a warning
// A connection that could not be made again before an upload: kind 27, error.
constexpr std::uint32_t kConnectionLost = kFeError | kFeFtpClosed;
// The old copy could be neither deleted nor moved: the upload keeps its ".tmp" name.
constexpr std::uint32_t kNotReplaced = kFeError | kFeRenameTemp;
constexpr std::uint32_t kTimedOut = kFeError | kFeTimeout;
constexpr int kRetryPauseMs = 2000;

// The server closed the connection: worth one more attempt on a new one.
bool IsConnectionLoss(std::uint32_t code) { return (code & kFeKindMask) == kFeFtpClosed; }
// The connection is gone, closed by the server or not to be made again.
bool IsConnectionGone(std::uint32_t code) {
  return IsConnectionLoss(code) || (code & kFeKindMask) == kFeFtpConnect;
}

// Clients whose worker was given up may still be in use by it: they are kept until
// the program ends instead of being freed under the worker.
void Retire(std::unique_ptr<TExtFtp> client) {
  static std::vector<std::unique_ptr<TExtFtp>> retired;
  retired.push_back(std::move(client));
}

}  // namespace

// One file of the folder in work.
struct TFtpDestination::TFileJob {
  TDirCall& Call;
  const TFileInfo& Info;
  const QString& Name;  // the file's name at the destination, without the extension
  const QString& Rel;
  bool Archive;
  bool Compressed = false;
  bool Encrypted = false;
  QString Ext{};
  QString Remote{};  // Name + Ext
  QString Target{};  // Remote, or Remote + ".tmp" when the server holds a copy
  // Where the data go: Target when that is a temporary name, else Remote + ".kvpart",
  // so that no partial or unverified file ever bears the final name.
  QString Upload{};
  QString FtpDir{};  // the folder's remote folder
  bool Exists = false;
  TFtpCopyDecision Decision{};
  TDateTime ServerTime = 0;
};

bool TFtpDestination::EnterFolder(bool isSub, const QString& subDir, TRunCounters& counters,
                                  QString& backTo) {
  TExtFtp& c = *m_client;
  backTo.clear();
  const QString runDir = CurrentFolder();
  if (!c.ReConnect(runDir, true, true)) {
    m_run.Log().WriteToLog(m_run.Log().CurrentLogMode(),
                           QStringLiteral("  *** ") + Tr("FTP connection lost!"));
    ++counters.Errors;
    m_run.Ui().SetStopped(true);
    return false;
  }
  if (!isSub) return Settle(counters);
  // Straight in by the full path from wherever the client is: a folder that is there
  // costs one change, a new one below an existing folder three (change, make, change).
  const QString target = JoinPath(m_entryDir, ChangeTextCase(subDir, m_run.Task().FnMode));
  const int entered = c.ChangeToNewDir(target);
  if (entered == 1)
    m_run.Log().WriteToLog(
        3, kIndent + SafeFormat(Tr("Creating subdirectory: \"%s\""), GetLastDirName(target)));
  if (entered < 0) {
    // A parent that is not on the server yet: level by level from the run's folder,
    // wherever the attempt left the client.
    m_pendingDir = runDir;
    if (!Settle(counters)) return false;
    if (!EnterLevels(runDir, target)) {
      m_run.Log().WriteErrorToLog(
          1, kGroup, Tr("Error changing to subdirectory on FTP server: ") + target, Detail());
      ++counters.Errors;
      // The run stays in its folder, wherever the attempts left the client.
      m_pendingDir = runDir;
      return false;
    }
  }
  m_pendingDir.clear();
  backTo = runDir;
  return true;
}

bool TFtpDestination::EnterLevels(const QString& runDir, const QString& target) {
  const QString prefix = AddPathDelimiter(runDir);
  const QString rel = target.startsWith(prefix) ? target.mid(prefix.size()) : target;
  for (const QString& name : rel.split(u'/', Qt::SkipEmptyParts)) {
    const int entered = m_client->ChangeToNewDir(name);
    if (entered < 0) return false;
    if (entered == 1)
      m_run.Log().WriteToLog(3, kIndent + SafeFormat(Tr("Creating subdirectory: \"%s\""), name));
  }
  return true;
}

void TFtpDestination::LeaveFolder(const QString& backTo) {
  m_pendingDir = backTo == m_client->CurrentDir() ? QString() : backTo;
  m_run.Log().WriteToLog(
      3, QStringLiteral("      <- ") + SafeFormat(Tr("Current FTP directory: \"%s\""), backTo));
}

bool TFtpDestination::Settle(TRunCounters& counters) {
  if (m_pendingDir.isEmpty()) return true;
  TExtFtp& c = *m_client;
  // A lost connection is made again straight into the run's folder.
  if (c.ReConnect(m_pendingDir, true, false) &&
      (m_pendingDir == c.CurrentDir() || c.ChangeToDir(m_pendingDir))) {
    m_pendingDir.clear();
    return true;
  }
  // The run's folder stays pending: nothing goes on in another folder.
  m_run.Log().WriteErrorToLog(
      1, kGroup, Tr("Error changing to subdirectory on FTP server: ") + m_pendingDir, Detail());
  ++counters.Errors;
  m_run.Ui().SetStopped(true);
  m_run.StopRun(TBuStatus::bsBroken);
  return false;
}

bool TFtpDestination::ListFolder(TRunCounters& counters) {
  TExtFtp& c = *m_client;
  // A folder the walk came back to is listed from where the client is, where the
  // server can; the client goes there only when a file is to be written.
  const bool elsewhere = !m_pendingDir.isEmpty() && m_pendingDir != c.CurrentDir();
  if (!(elsewhere && m_listing.ReadOf(c, m_pendingDir))) {
    if (!Settle(counters)) return false;
    if (!m_listing.Read(c)) {
      m_run.Log().WriteErrorToLog(1, kGroup, Tr("FTP connection lost!"), Detail());
      ++counters.Errors;
      m_run.Ui().SetStopped(true);
      m_run.StopRun(TBuStatus::bsBroken);
      return false;
    }
  }
  m_run.Log().WriteToLog(
      3, kIndent + SafeFormat(Tr("Current FTP directory: \"%s\""), CurrentFolder()));
  return true;
}

bool TFtpDestination::BackupFile(TDirCall& call, const TFileInfo& info,
                                 const TFileTimestamps& times, const QString& name,
                                 const QString& type, const QString& rel, const QString& sName,
                                 bool archive) {
  const TBackupTask& t = m_run.Task();
  TExtFtp& c = *m_client;
  TRunCounters& counters = call.Counters;
  counters.TotalBytes += info.Size;
  ++counters.TotalFiles;
  TFileJob f{call, info, name, rel, archive};
  f.Compressed = t.Compress && !t.AktNoComp.contains(type, Qt::CaseInsensitive);
  f.Encrypted = m_run.Copies().Encryption() != nullptr;
  f.Ext = t.CompressAsZip               ? QStringLiteral(".zip")
          : f.Compressed && f.Encrypted ? QStringLiteral(".gze")
          : f.Compressed                ? QStringLiteral(".gz")
          : f.Encrypted                 ? QStringLiteral(".enc")
                                        : QString();
  f.Remote = name + f.Ext;
  f.FtpDir = CurrentFolder();
  f.Exists = m_listing.Has(c.ListedName(f.Remote));
  TFtpCopyFacts facts{t.UseArch, t.OnlyArch,   t.ClearDest, t.CompareMode,  archive,
                      f.Exists,  f.Compressed, f.Encrypted, t.CompressAsZip};
  f.Decision = DecideFtpCopy(
      facts,
      [&] {
        return c.CheckTimeStamp(m_listing.Files(), f.Remote, info.DateTime, t.DeltaTime,
                                f.ServerTime, false);
      },
      [&] { return c.GetSize(m_listing.Files(), f.Remote) != info.Size; });
  m_run.Log().WriteToLog(
      3, kIndent + SafeFormat(Tr("File at FTP destination is being examined: \"%s\""),
                              JoinPath(f.FtpDir, f.Remote)));
  f.Target = f.Exists ? f.Remote + QStringLiteral(".tmp") : f.Remote;
  f.Upload = f.Exists ? f.Target : f.Remote + QStringLiteral(".kvpart");

  TCopyProps& p = call.Copy;
  p = TCopyProps{};
  p.SName = sName;
  p.RName = m_run.ReadName(sName);
  p.DName = name;
  p.EName = f.Remote;
  p.TName = f.Target;
  p.DDir = f.FtpDir;
  p.Ext = f.Ext;
  p.SInfo = info;
  p.Timestamps = times;
  p.DExist = f.Exists;
  p.Valid = true;

  // An upload works in the folder itself; a folder that cannot be entered stops the run.
  if (f.Decision.Copy && !m_run.Ui().Stopped()) Settle(counters);
  std::uint32_t result = kNotCopied;
  if (m_run.Ui().Stopped()) {
    result = kNotCopied;
  } else if (f.Decision.Copy) {
    if (m_run.Log().CurrentLogMode() >= 3) LogFileStart(f);
    m_run.Ui().UpdatePrompt(TSourceSelection::ssFile, ActionHint(f.Compressed, f.Encrypted), sName,
                            info.Size);
    ClearOtherForms(f);
    std::uint32_t code = UploadFile(f);
    if (code == 0 && t.Verify) code = VerifyUpload(f);
    if (IsConnectionGone(code)) StopWhenServerGone(f);
    result = code == 0 ? kCopied : code;
    if (code == 0 || (code & kFeSeverityMask) == kFeWarning)
      PutInPlace(f, result);
    else
      DiscardFailedUpload(f, code);
  } else {
    LogUpToDate(f);
  }
  p.Valid = false;
  if (m_run.Copies().HandleCopyResult(result, call) == 1) return false;
  m_run.ShowTotalProgress(counters.TotalFiles, counters.TotalBytes);
  return true;
}

void TFtpDestination::DiscardFailedUpload(const TFileJob& f, std::uint32_t code) {
  // The verbose log names the failure here; the shorter levels get it with the
  // booking of the file.
  m_run.Log().WriteErrorToLog(
      3, kGroup, FileErrorMessageOf(JoinPath(f.Call.ASubDir, f.Info.Name), f.Target, code),
      f.Call.Copy.ErrMsg, Detail());
  if (m_client->Connected() && m_client->FtpFileExists(f.Upload) &&
      !m_client->DeleteFile(f.Upload, true))
    m_run.Log().WriteErrorToLog(1, kGroup, SafeFormat(Tr("Error deleting file: \"%s\""), f.Upload),
                                Detail());
}

void TFtpDestination::StopWhenServerGone(const TFileJob& f) {
  m_run.Log().WriteErrorToLog(1, kGroup, Tr("FTP connection lost!"));
  if (m_client->ReConnect(f.FtpDir, true, true)) return;
  // The server cannot be reached again: the run ends here instead of failing every
  // file that is left.
  m_run.Ui().SetStopped(true);
  m_run.StopRun(TBuStatus::bsBroken);
}

void TFtpDestination::LogFileStart(const TFileJob& f) {
  const TBackupTask& t = m_run.Task();
  QString letters = f.Compressed ? QStringLiteral("C") : QStringLiteral("N");
  if (f.Encrypted) letters += u'E';
  if (t.Verify) letters += u'V';
  TTaskLog& log = m_run.Log();
  log.WriteToLog(3, kIndent +
                        SafeFormat(ActionDescription(false, f.Compressed, f.Encrypted), f.Rel,
                                   SizeToText(true, f.Info.Size), f.Target) +
                        QStringLiteral(" [") + letters + u']');
  const QString facts = u' ' + FileAttrToStr(f.Info.Attr) + u' ' + TimeStampToStr(f.Info.DateTime) +
                        QStringLiteral(" -> ");
  switch (f.Decision.Reason) {
    case TCopyReason::crMissing:
      log.WriteToLog(3, kTen + facts + Tr("not present"));
      break;
    case TCopyReason::crArchive:
      log.WriteToLog(3, kTen + facts + Tr("Archive bit is set"));
      break;
    case TCopyReason::crSizes:
      log.WriteToLog(3, QString(9, u' ') + facts + u'(' + SizeToText(true, f.Info.Size) + u')');
      break;
    case TCopyReason::crTime:
      log.WriteToLog(3, kTen + facts + TimeStampToStr(f.ServerTime));
      break;
  }
}

void TFtpDestination::LogUpToDate(const TFileJob& f) {
  TTaskLog& log = m_run.Log();
  const QString upToDate = SafeFormat(Tr("File at destination is up to date: \"%s\""), f.Rel) +
                           QStringLiteral(" (") + SizeToText(true, f.Info.Size) + u')';
  if (log.CurrentLogMode() == 2 && (m_run.Task().TaskProtMode & kLogDetails)) {
    log.WriteToLog(2, QStringLiteral("      * ") + upToDate);
    return;
  }
  if (log.CurrentLogMode() < 3) return;
  if (f.Decision.Reason == TCopyReason::crArchive) {
    log.WriteToLog(
        3, kIndent + SafeFormat(Tr("Skipped - archive bit not set at source: \"%s\""), f.Rel));
    return;
  }
  log.WriteToLog(3, kIndent + upToDate);
  log.WriteToLog(3, kTen + u' ' + FileAttrToStr(f.Info.Attr) + u' ' +
                        TimeStampToStr(f.Info.DateTime) + QStringLiteral(" <-> ") +
                        TimeStampToStr(f.ServerTime));
}

void TFtpDestination::ClearOtherForms(TFileJob& f) {
  // The forms of the file that this method does not write go, and so does a
  // temporary copy an earlier run left behind.
  static const QString kForms[] = {QString(), QStringLiteral(".zip"), QStringLiteral(".gz"),
                                   QStringLiteral(".gze"), QStringLiteral(".enc")};
  TExtFtp& c = *m_client;
  QStringList stale;
  for (const QString& form : kForms)
    if (form != f.Ext) stale << f.Name + form;
  if (f.Exists) stale << f.Target;
  for (const QString& name : stale) {
    const QString listed = c.ListedName(name);
    if (m_listing.Has(listed) && c.DeleteFile(name, false)) m_listing.Removed(listed);
  }
}

std::uint32_t TFtpDestination::UploadFile(TFileJob& f) {
  if (!m_client->ReConnect(f.FtpDir, true, false)) return kConnectionLost;
  std::uint32_t code = RunUploadWorker(f);
  if (!IsConnectionLoss(code)) return code;
  // One more attempt on a new connection.
  m_run.Ui().Sleep(kRetryPauseMs);
  m_run.Log().WriteToLog(3, QStringLiteral("   => ") +
                                Tr("FTP connection broken - try to reconnect") +
                                QStringLiteral(" (") + m_run.DateTimeText(m_run.Now()) + u')');
  if (!m_client->ReConnect(f.FtpDir, true, true)) return code;
  if (f.Exists && m_client->FtpFileExists(f.Upload)) m_client->DeleteFile(f.Upload, false);
  m_run.Log().WriteToLog(
      3, QStringLiteral("   => ") + SafeFormat(Tr("Current FTP directory: \"%s\""), f.FtpDir));
  return RunUploadWorker(f);
}

std::uint32_t TFtpDestination::RunUploadWorker(TFileJob& f) {
  const TBackupTask& t = m_run.Task();
  const TCopyProps& p = f.Call.Copy;
  std::uint16_t word = 0;
  if (f.Compressed) word |= 1u << static_cast<int>(TCopyOption::coCompress);
  if (t.CompressAsZip) word |= 1u << static_cast<int>(TCopyOption::coZipCompress);
  auto worker = std::make_unique<TWriteFtpThread>(
      m_client.get(), p.RName, f.FtpDir, f.Upload, m_run.Copies().Encryption(),
      TCopyOptions::FromWord(word), static_cast<std::uint32_t>(std::max(t.TaskBufferSize, 0x10000)),
      static_cast<QThread::Priority>(m_run.CopyThreadPriority()), &m_run.Disk());
  // The data go to a temporary name of ours, which PutInPlace changes.
  worker->SetStoreDirect(true);
  return WaitForFtpWorker(std::move(worker), f.Call.Copy.ErrMsg);
}

std::uint32_t TFtpDestination::WaitForFtpWorker(std::unique_ptr<TCopyThread> worker,
                                                QString& errMsg) {
  // Only a task with a rate limit holds the worker in each buffer's report, as the
  // local copies do; otherwise every network buffer would wait for this thread.
  worker->SetThrottled(m_run.Task().MaxRate > 0);
  int ratio = -1;
  const std::uint32_t code = m_run.Copies().RunWorker(std::move(worker), errMsg, ratio);
  if (code == kTimedOut) {
    // The worker that was given up may still hold the client: the run goes on with
    // a new one, which connects when it is next used.
    Retire(std::move(m_client));
    m_client = MakeClient();
  }
  return code;
}

std::uint32_t TFtpDestination::VerifyUpload(TFileJob& f) {
  const TBackupTask& t = m_run.Task();
  const TCopyProps& p = f.Call.Copy;
  m_run.Log().WriteToLog(3, kIndent + Tr("Verifying") + QStringLiteral(": \"") + f.Target + u'"');
  auto worker = std::make_unique<TCompareFtpThread>(
      m_client.get(), f.Upload, p.RName, f.Info.Size, m_run.Copies().Encryption(), f.Compressed,
      t.CompressAsZip, static_cast<std::uint32_t>(std::max(t.TaskBufferSize, 0x10000)),
      static_cast<QThread::Priority>(m_run.CopyThreadPriority()), &m_run.Disk());
  return WaitForFtpWorker(std::move(worker), f.Call.Copy.ErrMsg);
}

void TFtpDestination::PutInPlace(TFileJob& f, std::uint32_t& result) {
  const TBackupTask& t = m_run.Task();
  TExtFtp& c = *m_client;
  // The old copy goes first: the upload keeps its temporary name, and the old copy and
  // the source stay, when it can be neither deleted nor moved.
  if (f.Exists && !MoveOldCopyAside(f)) {
    m_listing.Added(c.ListedName(f.Upload));
    result = kNotReplaced;
    return;
  }
  bool timeSet = false;
  const std::uint32_t code =
      c.PlaceUpload(f.Upload, f.Remote,
                    c.UploadTime(f.Call.Copy.SName, !t.UseArch && t.CompareMode == 0), timeSet);
  if (code != 0) {
    if (!f.Exists) {
      // A new file that cannot take its name is a failed upload, with nothing left.
      result = code;
      if (IsConnectionGone(code)) StopWhenServerGone(f);
      DiscardFailedUpload(f, code);
      return;
    }
    m_listing.Added(c.ListedName(f.Upload));
    m_run.Log().WriteErrorToLog(
        3, kGroup,
        SafeFormat(Tr("Error renaming %s: \"%s\" to \"%s\""), Tr("File"), f.Target, f.Remote),
        Detail());
    result = kNotReplaced;
    return;
  }
  m_listing.Added(c.ListedName(f.Remote));
  if (f.Exists)
    m_run.Log().WriteToLog(3, kIndent + SafeFormat(Tr("%s was renamed: \"%s\" to \"%s\""),
                                                   Tr("File"), f.Target, f.Remote));
  if (!timeSet) {
    m_run.Log().WriteErrorToLog(
        6, kGroup,
        QStringLiteral("   => ") +
            FileErrorMessage(kFeCopy | kFeWarning | kFeTimestamp, f.Remote, QString()),
        Detail());
    // The copy stays and counts with a warning, as a local one whose time could not
    // be set: its source keeps its archive bit, so that the next run tries again.
    result = kWarningOnly;
  }
}

bool TFtpDestination::DeleteRemote(const QString& name, const QString& shown) {
  TExtFtp& c = *m_client;
  if (c.DeleteFile(name, false)) {
    m_active->Removed(c.ListedName(name));
    m_run.Log().WriteToLog(3, kIndent + SafeFormat(Tr("File was deleted: \"%s\""), shown));
    return true;
  }
  m_run.Log().WriteErrorToLog(1, kGroup, SafeFormat(Tr("Error deleting file: \"%s\""), shown),
                              Detail());
  return false;
}

bool TFtpDestination::RenameRemote(const QString& from, const QString& to, const QString& shownFrom,
                                   const QString& shownTo, int errorMode, bool detail) {
  TExtFtp& c = *m_client;
  if (c.RenameFile(from, to, false)) {
    m_active->Removed(c.ListedName(from));
    m_active->Added(c.ListedName(to));
    m_run.Log().WriteToLog(3, kIndent + SafeFormat(Tr("%s was renamed: \"%s\" to \"%s\""),
                                                   Tr("File"), shownFrom, shownTo));
    return true;
  }
  const QString text =
      SafeFormat(Tr("Error renaming %s: \"%s\" to \"%s\""), Tr("File"), shownFrom, shownTo);
  if (detail)
    m_run.Log().WriteErrorToLog(errorMode, kGroup, text, Detail());
  else
    m_run.Log().WriteErrorToLog(errorMode, kGroup, text);
  return false;
}

bool TFtpDestination::MoveOldCopyAside(TFileJob& f) {
  const TSecSettings& sec = m_run.Task().BakSec;
  if (!m_run.Task().BakFiles) return DeleteRemote(f.Remote, f.Remote);
  TExtFtp& c = *m_client;
  c.InvalidateListing();
  const bool plainFolder = sec.DirMode != TSecDirMode::sdNone && sec.FileSuffix.isEmpty();
  const QString s =
      plainFolder ? QString() : u'.' + ExpandDirSuffix(sec.FileSuffix, QtToDateTime(m_run.Now()));
  QString folder;  // the security folder below the file's folder, empty: none
  if (sec.DirMode != TSecDirMode::sdNone) {
    const QString name = sec.DirPrefix + sec.DirSuffix;
    const int entered = c.ChangeToNewDir(name);
    if (entered < 0) {
      m_run.Log().WriteErrorToLog(
          1, kGroup, SafeFormat(Tr("Could not create directory: \"%s\""), name), Detail());
    } else {
      if (entered == 1)
        m_run.Log().WriteToLog(3, kIndent + SafeFormat(Tr("Creating subdirectory: \"%s\""), name));
      folder = name;
    }
  }
  const QString m = folder.isEmpty() ? QString() : folder + u'/';
  // The copies are deleted and renamed in the security folder, whose listing is kept
  // apart from the folder's own.
  TFtpFolderListing secListing;
  if (!folder.isEmpty()) {
    secListing.Read(c);
    m_active = &secListing;
  }
  const QSet<QString> listed = m_active->Names();
  QString copy;
  if (sec.MaxHist < 2) {
    copy = InsertSuffix(f.Name, s) + f.Ext;
    if (listed.contains(c.ListedName(copy))) DeleteRemote(copy, m + copy);
  } else {
    copy = ShiftFtpHistory(f, listed);
  }
  m_active = &m_listing;
  if (!folder.isEmpty() && !c.ChangeToDir(f.FtpDir)) return false;
  c.InvalidateListing();
  const bool moved = RenameRemote(f.Remote, m + copy, f.Remote, m + copy, 1, false);
  if (moved && !folder.isEmpty()) m_listing.Removed(c.ListedName(m + copy));
  return moved;
}

QString TFtpDestination::ShiftFtpHistory(TFileJob& f, const QSet<QString>& listed) {
  const TSecSettings& sec = m_run.Task().BakSec;
  const QString m =
      sec.DirMode != TSecDirMode::sdNone ? sec.DirPrefix + sec.DirSuffix + u'/' : QString();
  const bool plainFolder = sec.DirMode != TSecDirMode::sdNone && sec.FileSuffix.isEmpty();
  const QString s =
      plainFolder ? QString() : u'.' + ExpandDirSuffix(sec.FileSuffix, QtToDateTime(m_run.Now()));
  const TFtpHistoryPlan plan = PlanFtpHistoryShift(listed, f.Name, s, f.Ext, sec.MaxHist);
  for (const TFtpHistoryStep& step : plan.Steps) {
    if (!step.Delete.isEmpty()) DeleteRemote(step.Delete, m + step.Delete);
    if (!step.From.isEmpty()) RenameRemote(step.From, step.To, m + step.From, m + step.To, 1, true);
  }
  return plan.FirstCopy;
}

void TFtpDestination::WriteFtpLinkFile(const QString& linkDest, const QByteArray& content,
                                       TRunCounters& counters) {
  if (!Settle(counters)) return;
  const QString name = GetLastDirName(ReplaceExt(linkDest, QStringLiteral("kvlink")));
  QBuffer data;
  data.setData(content);
  if (data.open(QIODevice::ReadOnly) && m_client->Flush(data, name, false) == 0) {
    m_listing.Added(m_client->ListedName(name));
    return;
  }
  m_run.Log().WriteErrorToLog(1, kGroup, FileErrorMessage(kFeError | kFeFtpWrite, name, QString()),
                              Detail());
  ++counters.Errors;
}
