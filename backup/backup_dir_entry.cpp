// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// The per-folder backup: one folder of a source entry and, depth first, every folder
// below it, each file compared with its copy at the destination and handed to a copy
// worker. The copy of a file runs while the next files are examined; its end is
// handled when the next copy is about to start or at the end of the folder.
#include <exception>
#include <optional>

#include "backup/backup_run.h"
#include "backup/copy_decision.h"
#include "backup/date_texts.h"
#include "backup/folder_depth.h"
#include "backup/folder_listings.h"
#include "backup/ftp_destination.h"
#include "backup/sec_naming.h"
#include "backup/zip_run.h"
#include "backup/selection_rules.h"
#include "engine/enc_format.h"
#include "engine/file_stream.h"
#include "engine/gz_format.h"
#include "engine/zip_format.h"
#include "foundation/drives.h"
#include "foundation/file_error.h"
#include "foundation/file_links.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/snapshot_names.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "foundation/whole_file.h"
#include "platform/file_attributes.h"
#include "platform/file_mode.h"
#include "platform/file_name_codec.h"

namespace {

const QString kIndent = QStringLiteral("      ");
const QString kNine = QStringLiteral("         ");
const QString kGroup = QStringLiteral("B");
// Whether the entry of a zip copy is encrypted; nullopt when its header cannot be read.
std::optional<bool> ZipCopyEncrypted(const QString& path) {
  THandleStream f;
  TZipFileInfo zip;
  if (f.OpenRead(path) != 0 || !ReadZipLocalHeader(f, zip)) return std::nullopt;
  return zip.KeyMode != 0;
}

QString RealPathOf(const QString& path) {
  const QString real = DecodeFileName(ArchiveKey(path, true));
  return real.isEmpty() ? path : real;
}

// The attribute letters of a file as its log lines show them, after a blank.
QString AttrLetters(const TFileInfo& info) { return u' ' + FileAttrToStr(info.Attr); }

// The start of a file's detail lines: attributes and time of the source.
QString SourceFacts(const TFileInfo& info) {
  return kNine + AttrLetters(info) + u' ' + TimeStampToStr(info.DateTime);
}

// The link-file content: byte-order mark, "# Junction", target and kind, CR LF each.
QByteArray LinkFileContent(const QString& target, std::uint32_t kind) {
  return QByteArray("\xEF\xBB\xBF# Junction\r\n") + target.toUtf8() + "\r\n" +
         QByteArray::number(kind) + "\r\n";
}

// A name as a listing gives it back after the file system has stored it. Only names
// with surrogate code units can come back changed; the others are their own answer.
QString AsListed(const QString& fileName) {
  for (const QChar c : fileName)
    if (c.isSurrogate()) return DecodeFileName(EncodeFileName(fileName));
  return fileName;
}

}  // namespace

bool TBackupRun::TDirCall::FindDestFile(const QString& fileName, const QString& path,
                                         TFileInfo& info) const {
  if (DestListed && !DestTouched.contains(fileName)) {
    const auto it = DestFiles.constFind(AsListed(fileName));
    if (it == DestFiles.constEnd()) return false;
    info = *it;
    return true;
  }
  if (!ExtFileExists(path, false) || !ExtGetFileInfo(path, info)) return false;
  // The copies carry no archive state of their own; the bit is left out as the
  // listing leaves it out.
  info.Attr &= ~kFileAttributeArchive;
  if (info.Attr == 0) info.Attr = kFileAttributeNormal;
  return true;
}

bool TBackupRun::TDirCall::MayExist(const QString& fileName) const {
  return !DestListed || DestTouched.contains(fileName) || DestFiles.contains(AsListed(fileName));
}

std::int64_t TBackupRun::StoredSize(const QString& path, bool compressed, bool asZip,
                                    bool encrypted, std::int64_t destSize) const {
  if (!asZip && !compressed && !encrypted) return destSize;
  THandleStream f;
  if (f.OpenRead(path) != 0) return -1;
  if (asZip) {
    TZipFileInfo info;
    return ReadZipLocalHeader(f, info) ? info.USize : -1;
  }
  TGzFileInfo info;
  if (compressed) return ReadGzFileInfo(f, info) ? info.USize : -1;
  return ReadEncFileInfo(f, info) ? info.USize : -1;
}

void TBackupRun::ShowTotalProgress(int filesDone, std::int64_t bytesDone) {
  if (TotalSize <= 0) return;
  const bool bySize = State().ProgramSettings.ViewSettings.SizeProgress;
  const int percent =
      static_cast<int>(100.0 / static_cast<double>(TotalSize) * (bySize ? bytesDone : filesDone));
  Ui().SetTotalProgress(percent);
  if (m_progressNameOf != Task().LoadedTaskName) {
    m_progressNameOf = Task().LoadedTaskName;
    m_progressName = RemoveExt(GetLastDirName(m_progressNameOf));
  }
  Ui().SetProgressInfo(QString(), m_progressName, percent);
}

void TBackupRun::ShowElapsedTime() {
  // The display changes at most once a tick; the clock is read only then.
  const std::uint32_t tick = Ticks->TickCount();
  if (m_elapsedShown && tick == m_elapsedTick) return;
  m_elapsedShown = true;
  m_elapsedTick = tick;
  Ui().SetElapsedTime(static_cast<TDateTime>(StartTime.msecsTo(Now())) / 86400000.0);
}

void TBackupRun::WriteLinkFile(const QString& linkDest, const QString& target, std::uint32_t kind,
                               TRunCounters& counters) {
  if (m_ftp) {
    m_ftp->WriteFtpLinkFile(linkDest, LinkFileContent(target, kind), counters);
    return;
  }
  if (!CreateDirWithLog(GetParentDir(linkDest), kGroup, true)) return;
  const QString linkFile = ReplaceExt(linkDest, QStringLiteral("kvlink"));
  try {
    WriteFileAtomic(linkFile, LinkFileContent(target, kind));
  } catch (const std::exception&) {
    Log().WriteErrorToLog(1, kGroup, FileErrorMessage(kFeError | kFeCreate, linkFile, QString()));
    ++counters.Errors;
  }
}

void TBackupRun::StartFileCopy(TDirCall& call) {
  TCopyProps& p = call.Copy;
  auto worker = std::make_unique<TWinCopyThread>(
      p.RName, p.TName, Encryption.get(), p.Options,
      static_cast<std::uint32_t>(std::max(Task().TaskBufferSize, 0x10000)),
      static_cast<QThread::Priority>(CopyPriority), nullptr, m_services.disk);
  worker->SetTempDir(State().TempFolder);
  worker->SetVerifyDelay(
      static_cast<std::uint32_t>(State().ProgramSettings.OtherSettings.MaxWaitTime));
  worker->SetNoWriteCache(Task().NoWriteCache);
  worker->SetOnProgress([this](TFileAction a, qint64 n, bool s) { ShowCopyProgress(a, n, s); });
  LastTick = Ticks->TickCount();
  LastCount = 0;
  CopySpeed = 0;
  CopyThread = std::move(worker);
  CopyThread->Start();
}

// One folder of the walk and what the steps of its backup share.
struct TBackupRun::TFolderWork {
  const QString& ASource;
  const QString& ADest;
  TExtensionList& AList;
  TRunCounters& Counters;
  bool APrompt;
  bool& AInSelected;
  std::uint32_t ADirAttr;
  const TFileTimestamps& ADirTimes;
  const QString& ARealPath;
  const QString& ASubDir;
  const QString& AFtpDir;
  bool IsSub;
  QString SrcDir;
  QString DestDir;   // folder names from the source take the task's name case
  QString AttrText;  // " (attributes)" of the folder for its log lines
  bool Selected = false;
  bool Available = false;  // selected, and its destination folder could be made
  QString RealPath{};      // the folder's real path after following links
  QString FtpBack{};       // an FTP destination's folder to return to after this one
  bool FtpEntered = false;  // a subfolder's remote folder was entered
};

void TBackupRun::BackupDirEntry(const QString& ASource, const QString& ADest, TExtensionList& AList,
                                TRunCounters& counters, bool APrompt, bool& AInSelected,
                                std::uint32_t ADirAttr, const TFileTimestamps& ADirTimes,
                                const QString& ARealPath, const QString& ASubDir,
                                const QString& AFtpDir) {
  const TBackupTask& t = Task();
  const bool isSub = !ASubDir.isEmpty();
  // FTP destinations without a connection are not part of this backup.
  if (t.BuFtp && !m_ftp) {
    if (!isSub) {
      Log().WriteErrorToLog(1, kGroup, Tr("This destination is not available"));
      ++counters.Errors;
    }
    return;
  }
  if (FolderDepth(ASubDir) > kMaxFolderDepth) {
    Log().WriteErrorToLog(1, kGroup,
                          SafeFormat(Tr("Directory lies too deep (more than %d levels): \"%s\""),
                                     kMaxFolderDepth, JoinPath(ASource, ASubDir)));
    ++counters.Errors;
    return;
  }
  TFolderWork w{ASource,
                ADest,
                AList,
                counters,
                APrompt,
                AInSelected,
                ADirAttr,
                ADirTimes,
                ARealPath,
                ASubDir,
                AFtpDir,
                isSub,
                isSub ? JoinPath(ASource, ASubDir) : ASource,
                isSub ? JoinPath(ADest, ChangeTextCase(ASubDir, t.FnMode)) : ADest,
                QStringLiteral(" (") + FileAttrToStr(ADirAttr) + u')'};

  // 1. The folder itself.
  SelectFolder(w);
  QString linkTarget;
  std::uint32_t linkKind = 0;
  if (isSub && (ADirAttr & kFileAttributeReparsePoint) &&
      GetLinkInfo(w.SrcDir, ADirAttr, linkTarget, linkKind)) {
    if (!w.Selected || !EnterLinkedFolder(w, linkTarget, linkKind)) return;
  } else if (ARealPath.isEmpty()) {
    w.RealPath = RealPathOf(w.SrcDir);
  } else {
    w.RealPath = isSub ? JoinPath(ARealPath, GetLastDirName(w.SrcDir)) : ARealPath;
  }
  OpenFolder(w);

  // 2. Subfolders, all before the files of this folder.
  IRunUi& ui = Ui();
  if ((w.Available || AList.IncludeDirs) && AList.SubDirMode == TSubDirMode::sdmNormal &&
      !ui.Stopped())
    BackupSubfolders(w);
  if (ui.Stopped()) return;

  // 3. The files of this folder, and 4. the end of the folder after a file loop that ran.
  if (w.Available && !(AList.IncludeDirs && !isSub)) {
    TDirCall call{ASource, ADest, ASubDir, AList, counters, APrompt, {}};
    if (!BackupFilesOf(w, call) || !FinishFolder(w, call)) return;
  }
  if (w.FtpEntered && !ui.Stopped() && !m_ftp->LeaveFolder(w.FtpBack, counters)) return;

  // 5. The expected total.
  ShowExpectedTotal(counters);
}

void TBackupRun::SelectFolder(TFolderWork& w) const {
  if (w.AList.IncludeDirs) {
    w.Selected = !w.IsSub || w.AInSelected || w.AList.SubDirList.Contains(w.SrcDir);
    if (w.IsSub) w.AInSelected = w.Selected;
  } else {
    w.Selected = !w.AList.SubDirList.Contains(w.SrcDir);
  }
}

bool TBackupRun::EnterLinkedFolder(TFolderWork& w, const QString& linkTarget,
                                   std::uint32_t linkKind) {
  const TBackupTask& t = Task();
  TTaskLog& log = Log();
  const QString q =
      SafeFormat(linkKind == kLinkKindJunction ? Tr("Directory junction: \"%s\" => \"%s\"")
                                               : Tr("Symbolic link: \"%s\" => \"%s\""),
                 w.SrcDir, linkTarget);
  if (!t.UseJunctions) {
    if (!t.IgnoreJunctions && !linkTarget.isEmpty()) {
      WriteLinkFile(w.DestDir, linkTarget, linkKind, w.Counters);
      log.WriteToLog(2, kIndent + q + QStringLiteral(" - ") + Tr("write info"));
    } else {
      log.WriteToLog(2, kIndent + q + QStringLiteral(" - ") + Tr("ignored"));
    }
    return false;
  }
  // A link into the folders on the way (or above them) would be walked without end.
  if (linkTarget.isEmpty() || IsInDir(w.ARealPath, linkTarget) ||
      IsInDir(linkTarget, w.ARealPath)) {
    log.WriteToLog(3, kIndent + q + QStringLiteral(" - ") + Tr("recursive (skipped)"));
    return false;
  }
  log.WriteToLog(2, kIndent + q);
  if (t.FollowJunctions && t.DestMode == 0 && !m_ftp) {
    FollowLinkToItsDrive(w, linkTarget, linkKind);
    return false;
  }
  w.RealPath = linkTarget;
  return true;
}

void TBackupRun::FollowLinkToItsDrive(TFolderWork& w, const QString& linkTarget,
                                      std::uint32_t linkKind) {
  // The target is backed up as the root of an entry on its own drive, in that
  // drive's folder of the backup; the link itself is recorded where it was.
  const TBackupTask& t = Task();
  if (!t.IgnoreJunctions) WriteLinkFile(w.DestDir, linkTarget, linkKind, w.Counters);
  const QString root = GetPathRoot(linkTarget);
  const QString newDest = JoinPath(JoinPath(BaseDir, VolumeRelativePath(t.DriveId, root)),
                                   PathWithoutDrive(linkTarget));
  TFileTimestamps times;
  ExtGetDirTimestamps(linkTarget, true, times);
  bool inSelected = true;
  BackupDirEntry(linkTarget, newDest, w.AList, w.Counters, w.APrompt, inSelected,
                 ExtFileGetAttr(linkTarget, true), times, RealPathOf(linkTarget), QString(),
                 w.AFtpDir);
}

void TBackupRun::OpenFolder(TFolderWork& w) {
  TTaskLog& log = Log();
  w.Available = w.Selected;
  if (!w.Selected) {
    log.WriteToLog(3, kIndent +
                          SafeFormat(w.AList.IncludeDirs ? Tr("Not selected: \"%s\"")
                                                         : Tr("Excluded directory: \"%s\""),
                                     w.SrcDir) +
                          w.AttrText);
    return;
  }
  log.WriteToLog(3, kIndent + SafeFormat(Tr("Current directory: \"%s\""), w.SrcDir) + w.AttrText);
  // The archive of the run or of the source folder gets a folder entry instead.
  if (Task().DestMode == kFirstZipDestMode || Task().DestMode == kZipPerRootDestMode) {
    if ((w.IsSub || !Task().EmptyDirs) && !m_zip->AddFolder(w.SrcDir)) w.Available = false;
    return;
  }
  if (m_ftp) {
    w.Available = m_ftp->EnterFolder(w.IsSub, w.ASubDir, w.Counters, w.FtpBack);
    w.FtpEntered = w.Available && w.IsSub;
    return;
  }
  // With EmptyDirs a folder is made only when a file is written into it.
  if (!Task().EmptyDirs && !CreateDirWithLog(w.DestDir, kGroup, true)) {
    ++w.Counters.Errors;
    w.Available = false;
  }
}

void TBackupRun::BackupSubfolders(TFolderWork& w) {
  IRunUi& ui = Ui();
  // Only the folders are wanted here: the files are left to the file loop.
  TSearchRec rec;
  std::uint32_t code = FindFirstFolder(JoinPath(w.SrcDir, QStringLiteral("*")), rec);
  for (; code == 0; code = FindNext(rec)) {
    if (ui.Stopped()) break;
    if (IsSnapshotFolderName(rec.Name)) continue;  // a snapshot of the volume is no source
    TFileTimestamps times;
    AttrDataToTimestamps(rec.FindData, times);
    times.Valid = true;
    // Every subfolder starts from this folder's answer.
    bool inSelected = w.AInSelected;
    BackupDirEntry(w.ASource, w.ADest, w.AList, w.Counters, w.APrompt, inSelected, rec.Attr, times,
                   w.RealPath, JoinPath(w.ASubDir, rec.Name), w.AFtpDir);
  }
  FindClose(rec);
  if (code != 0 && code != kErrorNoMoreFiles && code != 2 && !ui.Stopped() &&
      (w.Available || !w.AList.IncludeDirs)) {
    Log().WriteErrorToLog(
        1, kGroup,
        SafeFormat(DirErrorMessage(code), w.SrcDir) + QStringLiteral(" (") + rec.Name + u')',
        static_cast<int>(code));
    ++w.Counters.Errors;
    w.Available = false;
  }
}

bool TBackupRun::BackupFilesOf(TFolderWork& w, TDirCall& call) {
  TTaskLog& log = Log();
  IRunUi& ui = Ui();
  const TFileSelector selector(Task().CmdTmPeriod, Task().LastBackupTime,
                               Heute != 0 ? Heute : QtToDateTime(Now()));
  // One listing of the destination serves the comparisons of the whole folder; it
  // is read while the source folder is.
  if (m_zip && !m_zip->BeginFolderFiles(w.DestDir, w.SrcDir, w.ASubDir)) return false;
  TDestListing destListing(m_ftp ? QString() : w.DestDir);
  ui.UpdatePrompt(TSourceSelection::ssDir, Tr("is being scanned:"), w.SrcDir, 0);
  log.WriteToLog(3, kIndent + SafeFormat(Tr("Scan for files in \"%s\""), w.SrcDir));
  TSourceFiles files(w.SrcDir);
  files.ReadAhead();
  call.DestListed = destListing.Take(call.DestFiles);
  if (m_ftp && !m_zip && !m_ftp->ListFolder(w.Counters)) return false;
  TSearchRec rec;
  bool wholeListing = true;  // the loop went on to the end of the listing
  while (files.Next(rec)) {
    while (ui.Paused()) ui.Sleep(100);
    ui.SetStepProgress(0);
    if (!ExamineFile(w, call, selector, rec)) {
      wholeListing = false;  // the destination folder could not be made
      break;
    }
    ui.ProcessMessages();
    if (ui.Stopped()) {
      files.Close();
      // The cancelled copy is awaited and booked here, so that no worker outlives
      // its folder and no temporary file is left behind.
      if (!m_returnAtOnce) FinishPendingCopy(call);
      m_returnAtOnce = false;
      return false;
    }
  }
  files.Close();
  const std::uint32_t code = files.EndCode();
  if (wholeListing && code != kErrorNoMoreFiles && code != 2 && !m_returnAtOnce) {
    log.WriteErrorToLog(1, kGroup, Tr("Error scanning directory: ") + w.SrcDir,
                        static_cast<int>(code));
    ++w.Counters.Errors;
  }
  if (m_returnAtOnce) {
    m_returnAtOnce = false;
    return false;
  }
  return true;
}

bool TBackupRun::ExamineFile(TFolderWork& w, TDirCall& call, const TFileSelector& selector,
                             const TSearchRec& rec) {
  const TBackupTask& t = Task();
  TTaskLog& log = Log();
  TFileInfo info;
  SearchRecToFileInfo(rec, info);
  QString name = ChangeTextCase(rec.Name, t.FnMode);
  if (t.ReplMode == TCharRepl::cpSimple) name = ReplaceInvalidChars(name, t.ReplChar);
  const QString rel = JoinPath(w.ASubDir, rec.Name);
  const bool archive = (info.Attr & kFileAttributeArchive) != 0;
  const QString sName = JoinPath(w.SrcDir, rec.Name);

  QString type;
  bool fileSelected =
      ExtensionMatches(rec.Name, w.AList, type) && selector.FileInfoMatches(info, w.AList);
  const QString& drive = m_command.ReplSourceDrv;
  if (fileSelected && !drive.isEmpty())
    fileSelected = ExtFileExists(ReplaceDriveByMapping(sName, drive), true);
  if (!fileSelected) {
    ShowElapsedTime();
    if (log.Takes(3))
      log.WriteToLog(3, kIndent + SafeFormat(Tr("Not selected: \"%s\""), rel) +
                            QStringLiteral(" (") + SizeToText(true, info.Size) + AttrLetters(info) +
                            u')');
    return true;
  }
  if (t.UseArch && (t.OnlyArch || t.ClearDest || t.DestMode > 3) && !archive) {
    w.Counters.TotalBytes += info.Size;
    ++w.Counters.TotalFiles;
    ShowElapsedTime();
    if (log.Takes(3))
      log.WriteToLog(
          3, kIndent + SafeFormat(Tr("Skipped - archive bit not set at source: \"%s\""), rel));
    return true;
  }
  // The listing's times serve the copy, except for a link: its copy takes the times
  // of the file it points to.
  TFileTimestamps times;
  if (!(info.Attr & kFileAttributeReparsePoint)) AttrDataToTimestamps(rec.FindData, times);
  if (m_zip) return AddFileToArchive(call, info, name, type, sName, w.DestDir);
  return BackupFile(call, info, times, name, type, rel, sName, w.DestDir, archive);
}

bool TBackupRun::FinishFolder(TFolderWork& w, TDirCall& call) {
  const TBackupTask& t = Task();
  Ui().ProcessMessages();
  if (copy_decision::ClearsFolderArchiveBit(t, w.IsSub, call.ArchKept)) ClearFolderArchiveBit(w);
  if (!FinishPendingCopy(call)) return false;
  if (m_zip) m_zip->EndFolderFiles(w.IsSub, w.ASubDir);
  // The folders of separate files and of per-folder archives get their properties.
  if (!m_ftp && (!m_zip || t.DestMode > kZipPerRootDestMode)) switch (DecideFolderEnd(
      t, w.IsSub, [&] { return ExtDirectoryExists(w.DestDir, false); },
      [&] { return ExtIsEmptyDir(w.DestDir); })) {
    case TFolderEndAction::feRemoveEmpty: RemoveEmptyDestFolder(w); break;
    case TFolderEndAction::feApplyProperties: ApplyFolderProperties(w); break;
    case TFolderEndAction::feNone: break;
  }
  if (t.DeleteFile && (t.DelSourceDelDir & 1) && w.IsSub && ExtIsEmptyDir(w.SrcDir)) {
    const std::uint32_t err = ExtRemoveDir(w.SrcDir, true);
    if (err == 0)
      Log().WriteToLog(3,
                       kIndent + SafeFormat(Tr("Empty directory was deleted: \"%s\""), w.SrcDir));
    else
      Log().WriteErrorToLog(
          1, kGroup, SafeFormat(Tr("Error deleting directory: \"%s\""), w.SrcDir) + w.AttrText,
          static_cast<int>(err));
  }
  return true;
}

void TBackupRun::ClearFolderArchiveBit(TFolderWork& w) {
  const std::uint32_t attr = ExtFileGetAttr(w.SrcDir, false);
  if (attr == kInvalidFileAttributes || !(attr & kFileAttributeArchive)) return;
  const std::uint32_t err = ExtChangeFileAttr(w.SrcDir, kFileAttributeArchive, true, false);
  if (err == 0) return;
  Log().WriteErrorToLog(1, kGroup,
                        SafeFormat(Tr("Error setting attributes of \"%s\""), w.SrcDir) +
                            QStringLiteral(" (") + FileAttrToStr(attr & ~kFileAttributeArchive) +
                            u')',
                        static_cast<int>(err));
  ++w.Counters.Errors;
}

void TBackupRun::RemoveEmptyDestFolder(TFolderWork& w) {
  std::uint32_t err =
      Task().CopyNoAttributes ? 0 : ExtFileSetAttr(w.DestDir, kFileAttributeArchive, false);
  if (err == 0) err = ExtRemoveDir(w.DestDir, true);
  if (err == 0) {
    Log().WriteToLog(3, kIndent + SafeFormat(Tr("Empty directory was deleted: \"%s\""),
                                             AddPathDelimiter(w.DestDir)));
    return;
  }
  Log().WriteErrorToLog(1, kGroup,
                        SafeFormat(Tr("Error deleting directory: \"%s\""), w.DestDir) + w.AttrText,
                        static_cast<int>(err));
  ExtFileSetAttr(w.DestDir, w.ADirAttr, false);
}

void TBackupRun::ApplyFolderProperties(TFolderWork& w) {
  const TBackupTask& t = Task();
  if (!t.CopyNoAttributes)
    SetAttrWithLog(w.DestDir, w.ADirAttr & ~kFileAttributeReparsePoint, false, kGroup);
  if (w.ADirTimes.Valid && ExtSetDirTimestamps(w.DestDir, w.ADirTimes, true, t.CreationTime) != 0)
    Log().WriteErrorToLog(6, kGroup,
                          FileErrorMessage(kFeWarning | kFeTimestamp, w.DestDir, QString()));
  if (t.CopyPermissions && KeepsPermissions(t.SourceType) &&
      ExtCopyFilePermissions(w.SrcDir, w.DestDir) != 0)
    Log().WriteErrorToLog(6, kGroup,
                          FileErrorMessage(kFeWarning | kFePermissions, w.DestDir, QString()));  else if (!t.CopyPermissions)
    (void)KeepFolderMode(w.SrcDir, w.DestDir);  // after its files: it may forbid writing
}

void TBackupRun::ShowExpectedTotal(const TRunCounters& counters) {
  const bool bySize = State().ProgramSettings.ViewSettings.SizeProgress;
  const std::int64_t done = bySize ? counters.TotalBytes : counters.TotalFiles;
  if (done > TotalSize) {
    TotalSize = done;
    Ui().SetTotalAmount(bySize ? SizeToText(true, TotalSize) : FileCountStr(TotalSize, false));
  }
}

bool TBackupRun::FinishPendingCopy(TDirCall& call) {
  if (!CopyThread || !call.Copy.Valid) return true;
  int r = HandleCopyResult(FinishFileCopy(call), call);
  // A changed medium holds other files than the ones listed.
  if (r == 2) call.DestListed = false;
  while (r == 2) {
    StartFileCopy(call);
    r = HandleCopyResult(FinishFileCopy(call), call);
  }
  call.Copy.Valid = false;
  return r != 1;
}

// One selected file of the folder in work and what the steps of its backup share.
struct TBackupRun::TFileWork {
  const TFileInfo& Info;
  const TFileTimestamps& Times;  // invalid: read them from the file (a link)
  const QString& Name;           // the file's name at the destination
  const QString& Rel;            // the path below the entry's source folder
  const QString& SName;          // source path
  const QString& DestDir;
  bool Archive;      // the source's archive bit
  TCopyForm Form;    // compressed and/or encrypted
  QString Ext{};     // the method's extension (".gz", ".gze", ".enc", ".zip" or none)
  QString DName{};   // destination path without the extension
  QString EName{};   // final destination path
  TFileInfo Dest{};  // the copy at the destination, when DExist
  bool DExist = false;
  TCopyDecision Decision{};
};

bool TBackupRun::BackupFile(TDirCall& call, const TFileInfo& info, const TFileTimestamps& times,
                            const QString& name, const QString& type, const QString& rel,
                            const QString& sName, const QString& destDir, bool archive) {
  if (m_ftp) {
    m_returnAtOnce = !m_ftp->BackupFile(call, info, times, name, type, rel, sName, archive);
    return !m_returnAtOnce;
  }
  const TBackupTask& t = Task();
  TFileWork f{info,
              times,
              name,
              rel,
              sName,
              destDir,
              archive,
              TCopyForm{t.Compress && !t.AktNoComp.contains(type, Qt::CaseInsensitive),
                        Encryption != nullptr}};
  LocateCopy(call, f);
  f.Decision = DecideFileCopy(
      t, f.Form, info, archive, f.DExist ? &f.Dest : nullptr,
      [&] {
        return StoredSize(f.EName, f.Form.Compressed, t.CompressAsZip, f.Form.Encrypted,
                          f.Dest.Size);
      },
      [&] { return ZipCopyEncrypted(f.EName); });
  switch (f.Decision.Action) {
    case TCopyAction::caCopy:
      if (!StartCopyOf(call, f)) return false;
      break;
    case TCopyAction::caAttributes:
      UpdateCopyAttributes(call, f);
      break;
    case TCopyAction::caTooLarge:
      ReportTooLarge(call, f);
      break;
    case TCopyAction::caUpToDate:
      KeepUpToDateCopy(call, f);
      break;
  }
  TRunCounters& counters = call.Counters;
  if (!f.Decision.Copies()) {
    ShowElapsedTime();
    ShowTotalProgress(counters.TotalFiles + 1, counters.TotalBytes + info.Size);
  }
  counters.TotalBytes += info.Size;
  ++counters.TotalFiles;
  return true;
}

void TBackupRun::LocateCopy(const TDirCall& call, TFileWork& f) const {
  const bool compressed = f.Form.Compressed;
  const bool encrypted = f.Form.Encrypted;
  f.Ext = Task().CompressAsZip     ? QStringLiteral(".zip")
          : compressed && encrypted ? QStringLiteral(".gze")
          : compressed              ? QStringLiteral(".gz")
          : encrypted               ? QStringLiteral(".enc")
                                    : QString();
  f.DName = JoinPath(f.DestDir, f.Name);
  f.EName = f.DName + f.Ext;
  f.DExist = call.FindDestFile(f.Name + f.Ext, f.EName, f.Dest);
}

bool TBackupRun::StartCopyOf(TDirCall& call, const TFileWork& f) {
  if (!FinishPendingCopy(call)) {
    m_returnAtOnce = true;
    return false;
  }
  TRunCounters& counters = call.Counters;
  ShowTotalProgress(counters.TotalFiles, counters.TotalBytes);
  if (Ui().Stopped()) return true;
  QString tName = f.EName;
  if (f.DExist) {
    tName = f.EName + QStringLiteral(".tmp");
    if (call.MayExist(f.Name + f.Ext + QStringLiteral(".tmp")) && ExtFileExists(tName, false))
      tName = f.EName + QStringLiteral(".~tmp");
  }
  if (Log().CurrentLogMode() >= 3) LogCopyStart(f, tName);
  Ui().UpdatePrompt(TSourceSelection::ssFile,
                    ActionDescription(false, f.Form.Compressed, f.Form.Encrypted), f.SName,
                    f.Info.Size);
  ClearOtherForms(call, f);
  if (!IsSameDir(f.DestDir, CurDir)) {
    if (!CreateDirWithLog(f.DestDir, kGroup, true)) {
      ++counters.Errors;
      return false;
    }
    SetFolderTimes(f.DestDir, JoinPath(call.ASource, call.ASubDir), call);
    CurDir = f.DestDir;
  }
  if (f.DExist && tName != f.EName) ExtDeleteExistingFile(tName, true);

  if (!f.Form.Compressed && f.Info.Size > kFatFileLimit &&
      GetFreeDiskSpace(f.DestDir) <= static_cast<std::uint64_t>(f.Info.Size)) {
    Log().WriteErrorToLog(1, kGroup,
                          SafeFormat(Tr("Not enough free space on \"%s\" to copy file \"%s\""),
                                     GetPathRoot(f.DestDir), f.EName) +
                              QStringLiteral(" (") + SizeToText(true, f.Info.Size) + u')');
    ++counters.Errors;
    return true;
  }
  SetUpCopy(call.Copy, f, tName);
  StartFileCopy(call);
  return true;
}

void TBackupRun::LogCopyStart(const TFileWork& f, const QString& tName) {
  const TBackupTask& t = Task();
  const bool compressed = f.Form.Compressed;
  const bool encrypted = f.Form.Encrypted;
  QString letterSet = compressed ? QStringLiteral("C") : QStringLiteral("N");
  if (encrypted) letterSet += u'E';
  if (t.Verify) letterSet += u'V';
  if (t.CopySummary) letterSet += u'S';
  if (t.CopyAltStreams) letterSet += u'A';
  if (t.CopyPermissions) letterSet += u'P';
  if (t.CreationTime) letterSet += u'T';
  if (t.CopyNoAttributes) letterSet += u'X';
  Log().WriteToLog(3, kIndent +
                          SafeFormat(ActionDescription(false, compressed, encrypted), f.Rel,
                                     SizeToText(true, f.Info.Size), tName) +
                          QStringLiteral(" [") + letterSet + u']');
  QString why;
  switch (f.Decision.Reason) {
    case TCopyReason::crMissing:
      why = Tr("not present");
      break;
    case TCopyReason::crArchive:
      why = Tr("Archive bit is set");
      break;
    case TCopyReason::crSizes:
      why = u'(' + SizeToText(true, f.Decision.Stored) + u')';
      break;
    case TCopyReason::crTime:
      why = TimeStampToStr(f.Dest.DateTime);
      break;
  }
  Log().WriteToLog(3, SourceFacts(f.Info) + QStringLiteral(" -> ") + why);
}

void TBackupRun::ClearOtherForms(TDirCall& call, const TFileWork& f) {
  // The forms of the file that this method does not write go.
  static const QString kForms[] = {QString(), QStringLiteral(".zip"), QStringLiteral(".gz"),
                                   QStringLiteral(".gze"), QStringLiteral(".enc")};
  for (const QString& form : kForms)
    if (form != f.Ext && call.MayExist(f.Name + form)) ExtDeleteExistingFile(f.DName + form, true);
  // The names this copy writes or deletes in the folder are looked up on the disk
  // from now on; with security copies, which may be kept beside them, every name.
  for (const QString& form : kForms) call.DestTouched.insert(f.Name + form);
  call.DestTouched.insert(f.Name + f.Ext + QStringLiteral(".tmp"));
  call.DestTouched.insert(f.Name + f.Ext + QStringLiteral(".~tmp"));
  if (Task().BakFiles) call.DestListed = false;
}

void TBackupRun::SetUpCopy(TCopyProps& p, const TFileWork& f, const QString& tName) const {
  const TBackupTask& t = Task();
  const QString& drive = m_command.ReplSourceDrv;
  p = TCopyProps{};
  p.Valid = true;
  p.SName = f.SName;
  p.RName = drive.isEmpty() ? f.SName : ReplaceDriveByMapping(f.SName, drive);
  p.DName = f.DName;
  p.EName = f.EName;
  p.TName = tName;
  p.DDir = f.DestDir;
  p.Ext = f.Ext;
  p.SInfo = f.Info;
  if (f.Times.Valid)
    p.Timestamps = f.Times;
  else
    ExtGetFileTimestamps(f.SName, true, p.Timestamps);
  p.DExist = f.DExist;
  p.LwTime = f.DExist ? f.Dest.FileTime : 0;
  std::uint16_t word = 0;
  if (f.Form.Compressed) word |= 1u << static_cast<int>(TCopyOption::coCompress);
  if (t.CompressAsZip) word |= 1u << static_cast<int>(TCopyOption::coZipCompress);
  if (t.Verify) word |= 1u << static_cast<int>(TCopyOption::coVerify);
  if (t.NoWriteCache) word |= 1u << static_cast<int>(TCopyOption::coNoCache);
  p.Options = TCopyOptions::FromWord(word);
}

void TBackupRun::UpdateCopyAttributes(TDirCall& call, const TFileWork& f) {
  TTaskLog& log = Log();
  if (log.Takes(3))
    log.WriteToLog(3, SourceFacts(f.Info) + QStringLiteral(" -> ") + FileAttrToStr(f.Dest.Attr) +
                          u' ' + TimeStampToStr(f.Dest.DateTime));
  // The copy's archive bit stays set: copies keep no archive-store record.
  SetAttrWithLog(f.EName, f.Info.Attr | kFileAttributeArchive, false, kGroup);
  call.DestTouched.insert(f.Name + f.Ext);
}

void TBackupRun::ReportTooLarge(TDirCall& call, const TFileWork& f) {
  Log().WriteErrorToLog(
      1, kGroup,
      SafeFormat(Tr("File size exceeds maximum of 4GB for FAT32 destinations: \"%s\""), f.Rel) +
          QStringLiteral(" (") + SizeToText(true, f.Info.Size) + u')');
  call.Counters.BytesNotCopied += f.Info.Size;
  ++call.Counters.Errors;
}

void TBackupRun::KeepUpToDateCopy(TDirCall& call, const TFileWork& f) {
  const TBackupTask& t = Task();
  TTaskLog& log = Log();
  const bool byArchive = f.Decision.Reason == TCopyReason::crArchive;
  if (f.DExist && t.BakFiles && t.BakSec.AgeInWeeks > 0 &&
      t.BakSec.DirMode != TSecDirMode::sdRootDate) {
    DeleteOldSecurityCopies(call, f.DestDir, f.Name, f.Ext);
    call.DestListed = false;
  }
  QString mark;
  std::uint32_t clearError = 0;
  if (!byArchive && t.ArchBit && f.Archive) {
    clearError = ExtChangeFileAttr(f.SName, kFileAttributeArchive, true, false);
    if (clearError == 0) mark = QStringLiteral(" (A)");
  }
  if (clearError != 0 || (f.Archive && byArchive)) call.ArchKept = true;
  const auto upToDate = [&] {
    return SafeFormat(Tr("File at destination is up to date: \"%s\""), f.Rel) +
           QStringLiteral(" (") + SizeToText(true, f.Info.Size) + u')' + mark;
  };
  if (log.CurrentLogMode() >= 3) {
    if (byArchive) {
      log.WriteToLog(
          3, kIndent + SafeFormat(Tr("Skipped - archive bit not set at source: \"%s\""), f.Rel));
    } else {
      log.WriteToLog(3, kIndent + upToDate());
      log.WriteToLog(
          3, SourceFacts(f.Info) + QStringLiteral(" <-> ") + TimeStampToStr(f.Dest.DateTime));
    }
  } else if (log.CurrentLogMode() == 2 && (t.TaskProtMode & kLogDetails)) {
    log.WriteToLog(2, QStringLiteral("      * ") + upToDate());
  }
  if (clearError != 0) {
    log.WriteErrorToLog(
        6, kGroup,
        FileErrorMessage(kFeWarning | kFeAttributes, f.SName, FileAttrToStr(f.Info.Attr)),
        static_cast<int>(clearError));
    ++call.Counters.Errors;
  }
}

void TBackupRun::SetFolderTimes(const QString& destDir, const QString& srcDir, TDirCall& call) {
  // From this folder up to the part it shares with the folder last written into, each
  // destination folder takes the times of its source folder.
  const QString common = CommonPath(destDir, CurDir);
  QString dst = destDir;
  QString src = srcDir;
  for (;;) {
    if (!common.isEmpty() && DirsEqual(dst, common)) break;
    if (!IsInDir(call.ADest, dst) || IsSameDir(dst, call.ADest)) break;
    TFileTimestamps ts;
    if (ExtGetDirTimestamps(src, true, ts)) {
      if (ExtSetDirTimestamps(dst, ts, true, Task().CreationTime) != 0)
        Log().WriteErrorToLog(6, kGroup,
                              FileErrorMessage(kFeWarning | kFeTimestamp, dst, QString()));
      else
        Log().WriteToLog(
            3, kIndent + SafeFormat(Tr("Set timestamp: \"%s\" => %s"), dst,
                                    TimeStampToStr(FileTimeToLocalDateTime(ts.LastWriteTime))));
    }
    const QString parent = GetParentDir(dst);
    if (parent == dst) break;
    dst = parent;
    src = GetParentDir(src);
  }
}

void TBackupRun::DeleteOldSecurityCopies(TDirCall& call, const QString& destDir,
                                         const QString& name, const QString& ext) {
  const TSecSettings& sec = Task().BakSec;
  TRunFileOps ops = FileOps();
  const QString folder = SecurityFolder(destDir, call.ADest);
  const TDateTime limit = QtToDateTime(QDateTime(Now().date(), QTime())) - 7.0 * sec.AgeInWeeks;
  if (sec.MaxHist < 2) {
    if (!ExtDirectoryExists(folder, true)) return;
    const bool plainFolder = sec.DirMode != TSecDirMode::sdNone && sec.FileSuffix.isEmpty();
    const QString mask = plainFolder ? QString() : BakSuffixMask(u'.' + sec.FileSuffix);
    ops.DeleteOldFiles(folder, InsertSuffix(name, mask) + ext, limit);
    return;
  }
  const QString s = u'.' + sec.FileSuffix;
  const int width = HistoryWidth(sec.MaxHist);
  for (int n = sec.MaxHist; n >= sec.MinHist && n >= 1; --n) {
    QString copy = HistoryName(folder, name, s, ext, n, width);
    if (n < 10 && !ExtFileExists(copy, false)) copy = HistoryName(folder, name, s, ext, n, 1);
    if (ExtFileExists(copy, false) && ExtGetFileAge(copy, false) <= limit) ops.FileDelete(copy);
  }
}
