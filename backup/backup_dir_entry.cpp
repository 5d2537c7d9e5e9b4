// The per-folder backup: one folder of a source entry and, depth first, every folder
// below it, each file compared with its copy at the destination and handed to a copy
// worker. The copy of a file runs while the next files are examined; its end is
// handled when the next copy is about to start or at the end of the folder.
#include <exception>

#include "backup/backup_run.h"
#include "backup/date_texts.h"
#include "backup/folder_listings.h"
#include "backup/sec_naming.h"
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
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "foundation/whole_file.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"

namespace {

const QString kIndent = QStringLiteral("      ");
const QString kNine = QStringLiteral("         ");
const QString kGroup = QStringLiteral("B");
// Files of this size or more do not fit on FAT media.
constexpr std::int64_t kFatLimit = 0xFFFFFFFFLL;
constexpr std::uint32_t kAttrTrio =
    kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeSystem;

// Reasons of a decision for the verbose log.
enum class TReason { rMissing = 0, rTime = 1, rSizes = 3, rArchive = 4 };
// State of a file that is not copied.
enum class TState { sUpToDate = 1, sTooLarge = 4, sAttributes = 5 };

QString RealPathOf(const QString& path) {
  const QString real = DecodeFileName(ArchiveKey(path, true));
  return real.isEmpty() ? path : real;
}

// The attribute letters of a file as its log lines show them, after a blank.
QString AttrLetters(const TFileInfo& info) { return u' ' + FileAttrToStr(info.Attr); }

bool KeepsPermissions(TFileSystem fs) {
  switch (fs) {
    case TFileSystem::fsNtfs:
    case TFileSystem::fsLtfs:
    case TFileSystem::fsRemote:
    case TFileSystem::fsReFS:
    case TFileSystem::fsBTRFS:
    case TFileSystem::fsExt4:
      return true;
    default:
      return false;
  }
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
  const bool bySize = m_state->ProgramSettings.ViewSettings.SizeProgress;
  const int percent =
      static_cast<int>(100.0 / static_cast<double>(TotalSize) * (bySize ? bytesDone : filesDone));
  m_ui->SetTotalProgress(percent);
  if (m_progressNameOf != m_task->LoadedTaskName) {
    m_progressNameOf = m_task->LoadedTaskName;
    m_progressName = RemoveExt(GetLastDirName(m_progressNameOf));
  }
  m_ui->SetProgressInfo(QString(), m_progressName, percent);
}

void TBackupRun::ShowElapsedTime() {
  // The display changes at most once a tick; the clock is read only then.
  const std::uint32_t tick = Ticks->TickCount();
  if (m_elapsedShown && tick == m_elapsedTick) return;
  m_elapsedShown = true;
  m_elapsedTick = tick;
  m_ui->SetElapsedTime(static_cast<TDateTime>(StartTime.msecsTo(Now())) / 86400000.0);
}

void TBackupRun::WriteLinkFile(const QString& linkDest, const QString& target, std::uint32_t kind,
                               TRunCounters& counters) {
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
      static_cast<std::uint32_t>(std::max(m_task->TaskBufferSize, 0x10000)),
      static_cast<QThread::Priority>(CopyPriority));
  worker->SetTempDir(m_state->TempFolder);
  worker->SetVerifyDelay(
      static_cast<std::uint32_t>(m_state->ProgramSettings.OtherSettings.MaxWaitTime));
  worker->SetNoWriteCache(m_task->NoWriteCache);
  worker->SetOnProgress([this](TFileAction a, qint64 n, bool s) { ShowCopyProgress(a, n, s); });
  LastTick = Ticks->TickCount();
  LastCount = 0;
  CopySpeed = 0;
  CopyThread = std::move(worker);
  CopyThread->Start();
}

void TBackupRun::BackupDirEntry(const QString& ASource, const QString& ADest, TExtensionList& AList,
                                TRunCounters& counters, bool APrompt, bool& AInSelected,
                                std::uint32_t ADirAttr, const TFileTimestamps& ADirTimes,
                                const QString& ARealPath, const QString& ASubDir,
                                const QString& AFtpDir) {
  TBackupTask& t = Task();
  TTaskLog& log = Log();
  IRunUi& ui = Ui();
  const bool isSub = !ASubDir.isEmpty();
  const QString srcDir = isSub ? JoinPath(ASource, ASubDir) : ASource;
  // Folder names from the source take the task's name case at the destination.
  const QString destDir = isSub ? JoinPath(ADest, ChangeTextCase(ASubDir, t.FnMode)) : ADest;
  const QString attrText = QStringLiteral(" (") + FileAttrToStr(ADirAttr) + u')';

  // Zip layouts and FTP destinations are not part of this backup.
  if (t.BuFtp || t.IsZipLayout()) {
    if (!isSub) {
      log.WriteErrorToLog(1, kGroup, Tr("This destination is not available"));
      ++counters.Errors;
    }
    return;
  }

  // 1. The folder itself.
  bool selected;
  if (AList.IncludeDirs) {
    selected = !isSub || AInSelected || AList.SubDirList.Contains(srcDir);
    if (isSub) AInSelected = selected;
  } else {
    selected = !AList.SubDirList.Contains(srcDir);
  }
  QString realPath;
  QString linkTarget;
  std::uint32_t linkKind = 0;
  const bool isLink = isSub && (ADirAttr & kFileAttributeReparsePoint) &&
                      GetLinkInfo(srcDir, ADirAttr, linkTarget, linkKind);
  if (isLink) {
    if (!selected) return;
    const QString q =
        SafeFormat(linkKind == kLinkKindJunction ? Tr("Directory junction: \"%s\" => \"%s\"")
                                                 : Tr("Symbolic link: \"%s\" => \"%s\""),
                   srcDir, linkTarget);
    if (t.UseJunctions) {
      // A link into the folders on the way (or above them) would be walked without end.
      if (linkTarget.isEmpty() || IsInDir(ARealPath, linkTarget) ||
          IsInDir(linkTarget, ARealPath)) {
        log.WriteToLog(3, kIndent + q + QStringLiteral(" - ") + Tr("recursive (skipped)"));
        return;
      }
      log.WriteToLog(2, kIndent + q);
      if (t.FollowJunctions && t.DestMode == 0) {
        // The target is backed up as the root of an entry on its own drive, in that
        // drive's folder of the backup; the link itself is recorded where it was.
        if (!t.IgnoreJunctions) WriteLinkFile(destDir, linkTarget, linkKind, counters);
        const QString root = GetPathRoot(linkTarget);
        const QString newDest = JoinPath(JoinPath(BaseDir, VolumeRelativePath(t.DriveId, root)),
                                         PathWithoutDrive(linkTarget));
        TFileTimestamps times;
        ExtGetDirTimestamps(linkTarget, true, times);
        bool inSelected = true;
        BackupDirEntry(linkTarget, newDest, AList, counters, APrompt, inSelected,
                       ExtFileGetAttr(linkTarget, true), times, RealPathOf(linkTarget), QString(),
                       AFtpDir);
        return;
      }
      realPath = linkTarget;
    } else {
      if (!t.IgnoreJunctions && !linkTarget.isEmpty()) {
        WriteLinkFile(destDir, linkTarget, linkKind, counters);
        log.WriteToLog(3, kIndent + q + QStringLiteral(" - ") + Tr("write info"));
      } else {
        log.WriteToLog(3, kIndent + q + QStringLiteral(" - ") + Tr("ignored"));
      }
      return;
    }
  } else {
    if (ARealPath.isEmpty())
      realPath = RealPathOf(srcDir);
    else
      realPath = isSub ? JoinPath(ARealPath, GetLastDirName(srcDir)) : ARealPath;
  }

  bool available = selected;
  if (selected) {
    log.WriteToLog(3, kIndent + SafeFormat(Tr("Current directory: \"%s\""), srcDir) + attrText);
    // With EmptyDirs a folder is made only when a file is written into it.
    if (!t.EmptyDirs && !CreateDirWithLog(destDir, kGroup, true)) {
      ++counters.Errors;
      available = false;
    }
  } else {
    log.WriteToLog(3, kIndent +
                          SafeFormat(AList.IncludeDirs ? Tr("Not selected: \"%s\"")
                                                       : Tr("Excluded directory: \"%s\""),
                                     srcDir) +
                          attrText);
  }

  // 2. Subfolders, all before the files of this folder.
  if ((available || AList.IncludeDirs) && AList.SubDirMode == TSubDirMode::sdmNormal &&
      !ui.Stopped()) {
    // Only the folders are wanted here: the files are left to the file loop below.
    TSearchRec rec;
    std::uint32_t code = FindFirstFolder(JoinPath(srcDir, QStringLiteral("*")), rec);
    for (; code == 0; code = FindNext(rec)) {
      if (ui.Stopped()) break;
      TFileTimestamps times;
      AttrDataToTimestamps(rec.FindData, times);
      times.Valid = true;
      // Every subfolder starts from this folder's answer.
      bool inSelected = AInSelected;
      BackupDirEntry(ASource, ADest, AList, counters, APrompt, inSelected, rec.Attr, times,
                     realPath, JoinPath(ASubDir, rec.Name), AFtpDir);
    }
    FindClose(rec);
    if (code != 0 && code != kErrorNoMoreFiles && code != 2 && !ui.Stopped() &&
        (available || !AList.IncludeDirs)) {
      log.WriteErrorToLog(
          1, kGroup,
          SafeFormat(DirErrorMessage(code), srcDir) + QStringLiteral(" (") + rec.Name + u')',
          static_cast<int>(code));
      ++counters.Errors;
      available = false;
    }
  }
  if (ui.Stopped()) return;

  TDirCall call{ASource, ADest, ASubDir, AList, counters, APrompt, {}};
  // 3. The files of this folder.
  const bool doFiles = available && !ui.Stopped() && !(AList.IncludeDirs && !isSub);
  if (doFiles) {
    const TFileSelector selector(t.CmdTmPeriod, t.LastBackupTime,
                                 Heute != 0 ? Heute : QtToDateTime(Now()));
    // One listing of the destination serves the comparisons of the whole folder; it
    // is read while the source folder is.
    TDestListing destListing(destDir);
    ui.UpdatePrompt(TSourceSelection::ssDir, Tr("is being scanned:"), srcDir, 0);
    log.WriteToLog(3, kIndent + SafeFormat(Tr("Scan for files in \"%s\""), srcDir));
    TSourceFiles files(srcDir);
    files.ReadAhead();
    call.DestListed = destListing.Take(call.DestFiles);
    TSearchRec rec;
    bool wholeListing = true;  // the loop went on to the end of the listing
    while (files.Next(rec)) {
      while (ui.Paused()) ui.Sleep(100);
      ui.SetStepProgress(0);
      TFileInfo info;
      SearchRecToFileInfo(rec, info);
      QString name = ChangeTextCase(rec.Name, t.FnMode);
      if (t.ReplMode == TCharRepl::cpSimple) name = ReplaceInvalidChars(name, t.ReplChar);
      const QString rel = JoinPath(ASubDir, rec.Name);
      const bool archive = (info.Attr & kFileAttributeArchive) != 0;
      const QString sName = JoinPath(srcDir, rec.Name);

      QString type;
      bool fileSelected =
          ExtensionMatches(rec.Name, AList, type) && selector.FileInfoMatches(info, AList);
      if (fileSelected && !ReplSourceDrv.isEmpty())
        fileSelected = ExtFileExists(ReplaceDriveByMapping(sName, ReplSourceDrv), true);
      if (!fileSelected) {
        ShowElapsedTime();
        if (log.Takes(3))
          log.WriteToLog(3, kIndent + SafeFormat(Tr("Not selected: \"%s\""), rel) +
                                QStringLiteral(" (") + SizeToText(true, info.Size) +
                                AttrLetters(info) + u')');
      } else if (t.UseArch && (t.OnlyArch || t.ClearDest || t.DestMode > 3) && !archive) {
        counters.TotalBytes += info.Size;
        ++counters.TotalFiles;
        ShowElapsedTime();
        if (log.Takes(3))
          log.WriteToLog(3, kIndent + SafeFormat(Tr("Skipped - archive bit not set at source: \"%s\""),
                                                 rel));
      } else {
        // The listing's times serve the copy, except for a link: its copy takes the
        // times of the file it points to.
        TFileTimestamps times;
        if (!(info.Attr & kFileAttributeReparsePoint)) AttrDataToTimestamps(rec.FindData, times);
        if (!BackupFile(call, info, times, name, type, rel, sName, destDir, archive)) {
          wholeListing = false;  // the destination folder could not be made
          break;
        }
      }
      ui.ProcessMessages();
      if (ui.Stopped()) {
        files.Close();
        // The cancelled copy is awaited and booked here, so that no worker outlives
        // its folder and no temporary file is left behind.
        if (!m_returnAtOnce) FinishPendingCopy(call);
        m_returnAtOnce = false;
        return;
      }
    }
    files.Close();
    const std::uint32_t code = files.EndCode();
    if (wholeListing && code != kErrorNoMoreFiles && code != 2 && !m_returnAtOnce) {
      log.WriteErrorToLog(1, kGroup, Tr("Error scanning directory: ") + srcDir,
                          static_cast<int>(code));
      ++counters.Errors;
    }
    if (m_returnAtOnce) {
      m_returnAtOnce = false;
      return;
    }
  }

  // 4. The end of the folder, after a file loop that ran.
  if (doFiles) {
    ui.ProcessMessages();
    if (t.ArchBit && !call.ArchKept && isSub) {
      const std::uint32_t attr = ExtFileGetAttr(srcDir, false);
      if (attr != kInvalidFileAttributes && (attr & kFileAttributeArchive)) {
        const std::uint32_t err = ExtChangeFileAttr(srcDir, kFileAttributeArchive, true, false);
        if (err != 0) {
          log.WriteErrorToLog(1, kGroup,
                              SafeFormat(Tr("Error setting attributes of \"%s\""), srcDir) +
                                  QStringLiteral(" (") +
                                  FileAttrToStr(attr & ~kFileAttributeArchive) + u')',
                              static_cast<int>(err));
          ++counters.Errors;
        }
      }
    }
    if (!FinishPendingCopy(call)) return;
    if (isSub && ExtDirectoryExists(destDir, false)) {
      if (t.EmptyDirs && ExtIsEmptyDir(destDir)) {
        std::uint32_t err =
            t.CopyNoAttributes ? 0 : ExtFileSetAttr(destDir, kFileAttributeArchive, false);
        if (err == 0) err = ExtRemoveDir(destDir, true);
        if (err == 0) {
          log.WriteToLog(3, kIndent + SafeFormat(Tr("Empty directory was deleted: \"%s\""),
                                                 AddPathDelimiter(destDir)));
        } else {
          log.WriteErrorToLog(
              1, kGroup, SafeFormat(Tr("Error deleting directory: \"%s\""), destDir) + attrText,
              static_cast<int>(err));
          ExtFileSetAttr(destDir, ADirAttr, false);
        }
      } else {
        if (!t.CopyNoAttributes)
          SetAttrWithLog(destDir, ADirAttr & ~kFileAttributeReparsePoint, false, kGroup);
        if (ADirTimes.Valid && ExtSetDirTimestamps(destDir, ADirTimes, true, t.CreationTime) != 0)
          log.WriteErrorToLog(6, kGroup,
                              FileErrorMessage(kFeWarning | kFeTimestamp, destDir, QString()));
        if (t.CopyPermissions && KeepsPermissions(t.SourceType) &&
            ExtCopyFilePermissions(srcDir, destDir) != 0)
          log.WriteErrorToLog(6, kGroup,
                              FileErrorMessage(kFeWarning | kFePermissions, destDir, QString()));
      }
    }
    if (t.DeleteFile && (t.DelSourceDelDir & 1) && isSub && ExtIsEmptyDir(srcDir)) {
      const std::uint32_t err = ExtRemoveDir(srcDir, true);
      if (err == 0)
        log.WriteToLog(3, kIndent + SafeFormat(Tr("Empty directory was deleted: \"%s\""), srcDir));
      else
        log.WriteErrorToLog(1, kGroup,
                            SafeFormat(Tr("Error deleting directory: \"%s\""), srcDir) + attrText,
                            static_cast<int>(err));
    }
  }

  // 6. The expected total.
  const bool bySize = m_state->ProgramSettings.ViewSettings.SizeProgress;
  const std::int64_t done = bySize ? counters.TotalBytes : counters.TotalFiles;
  if (done > TotalSize) {
    TotalSize = done;
    ui.SetTotalAmount(bySize ? SizeToText(true, TotalSize) : FileCountStr(TotalSize, false));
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

bool TBackupRun::BackupFile(TDirCall& call, const TFileInfo& info, const TFileTimestamps& times,
                            const QString& name, const QString& type, const QString& rel,
                            const QString& sName, const QString& destDir, bool archive) {
  TBackupTask& t = Task();
  TTaskLog& log = Log();
  TRunCounters& counters = call.Counters;
  const bool compressed = t.Compress && !t.AktNoComp.contains(type, Qt::CaseInsensitive);
  const bool encrypted = Encryption != nullptr;
  const QString ext = t.CompressAsZip           ? QStringLiteral(".zip")
                      : compressed && encrypted ? QStringLiteral(".gze")
                      : compressed              ? QStringLiteral(".gz")
                      : encrypted               ? QStringLiteral(".enc")
                                                : QString();
  const QString dName = JoinPath(destDir, name);
  const QString eName = dName + ext;
  TFileInfo dest;
  const bool dExist = call.FindDestFile(name + ext, eName, dest);
  // The start of the detail lines: attributes and time of the source.
  const auto sourceFacts = [&] {
    return kNine + AttrLetters(info) + u' ' + TimeStampToStr(info.DateTime);
  };

  // The decision.
  bool copy = false;
  TReason reason = TReason::rMissing;
  TState state = TState::sUpToDate;
  std::int64_t stored = 0;
  if (t.UseArch) {
    reason = TReason::rArchive;
    copy = archive || (!t.OnlyArch && !t.ClearDest && !dExist);
  } else if (!dExist) {
    copy = true;
  } else {
    if (!t.CopyNoAttributes && (info.Attr & kAttrTrio) != (dest.Attr & kAttrTrio))
      state = TState::sAttributes;
    bool sizesDecide = t.CompareMode == 3;
    if (!sizesDecide) {
      reason = TReason::rTime;
      const std::int64_t d = FileTimeToUnixTime(info.FileTime) - FileTimeToUnixTime(dest.FileTime);
      const bool dst = (t.DstIgnore & 1) != 0;
      if (t.CompareMode == 0) {
        copy = d > t.DeltaTime && (!dst || std::abs(d - 3600) > t.DeltaTime);
      } else {
        const std::int64_t a = std::abs(d);
        copy = a > t.DeltaTime && (!dst || std::abs(a - 3600) > t.DeltaTime);
        sizesDecide = !copy && t.CompareMode == 2;
      }
    }
    if (sizesDecide) {
      reason = TReason::rSizes;
      stored = StoredSize(eName, compressed, t.CompressAsZip, encrypted, dest.Size);
      // A stored size that cannot be read tells nothing: the file is copied again.
      copy = stored < 0 || (info.Size > 0 && stored > 0 && info.Size != stored);
    }
    if (t.CompressAsZip && !copy) {
      THandleStream f;
      TZipFileInfo zip;
      copy = t.EncChg && f.OpenRead(eName) == 0 && ReadZipLocalHeader(f, zip) &&
             (zip.KeyMode != 0) != encrypted;
    }
  }
  if (copy && !compressed &&
      (t.TargetType == TFileSystem::fsFat || t.TargetType == TFileSystem::fsNotAvail) &&
      info.Size > kFatLimit) {
    copy = false;
    state = TState::sTooLarge;
  }

  if (copy) {
    if (!FinishPendingCopy(call)) {
      m_returnAtOnce = true;
      return false;
    }
    ShowTotalProgress(counters.TotalFiles, counters.TotalBytes);
    if (!Ui().Stopped()) {
      QString tName = eName;
      if (dExist) {
        tName = eName + QStringLiteral(".tmp");
        if (call.MayExist(name + ext + QStringLiteral(".tmp")) && ExtFileExists(tName, false))
          tName = eName + QStringLiteral(".~tmp");
      }
      if (log.CurrentLogMode() >= 3) {
        QString letterSet = compressed ? QStringLiteral("C") : QStringLiteral("N");
        if (encrypted) letterSet += u'E';
        if (t.Verify) letterSet += u'V';
        if (t.CopySummary) letterSet += u'S';
        if (t.CopyAltStreams) letterSet += u'A';
        if (t.CopyPermissions) letterSet += u'P';
        if (t.CreationTime) letterSet += u'T';
        if (t.CopyNoAttributes) letterSet += u'X';
        log.WriteToLog(3, kIndent +
                              SafeFormat(ActionDescription(false, compressed, encrypted), rel,
                                         SizeToText(true, info.Size), tName) +
                              QStringLiteral(" [") + letterSet + u']');
        QString why;
        switch (reason) {
          case TReason::rMissing:
            why = Tr("not present");
            break;
          case TReason::rArchive:
            why = Tr("Archive bit is set");
            break;
          case TReason::rSizes:
            why = u'(' + SizeToText(true, stored) + u')';
            break;
          case TReason::rTime:
            why = TimeStampToStr(dest.DateTime);
            break;
        }
        log.WriteToLog(3, sourceFacts() + QStringLiteral(" -> ") + why);
      }
      Ui().UpdatePrompt(TSourceSelection::ssFile, ActionDescription(false, compressed, encrypted),
                        sName, info.Size);
      // The forms of the file that this method does not write go.
      const QStringList forms = {QString(), QStringLiteral(".zip"), QStringLiteral(".gz"),
                                 QStringLiteral(".gze"), QStringLiteral(".enc")};
      for (const QString& form : forms)
        if (form != ext && call.MayExist(name + form)) ExtDeleteExistingFile(dName + form, true);
      // The names this copy writes or deletes in the folder are looked up on the disk
      // from now on; with security copies, which may be kept beside them, every name.
      for (const QString& form : forms) call.DestTouched.insert(name + form);
      call.DestTouched.insert(name + ext + QStringLiteral(".tmp"));
      call.DestTouched.insert(name + ext + QStringLiteral(".~tmp"));
      if (t.BakFiles) call.DestListed = false;

      if (!IsSameDir(destDir, CurDir)) {
        if (!CreateDirWithLog(destDir, kGroup, true)) {
          ++counters.Errors;
          return false;
        }
        SetFolderTimes(destDir, JoinPath(call.ASource, call.ASubDir), call);
        CurDir = destDir;
      }
      if (dExist && tName != eName) ExtDeleteExistingFile(tName, true);

      if (!compressed && info.Size > kFatLimit &&
          GetFreeDiskSpace(destDir) <= static_cast<std::uint64_t>(info.Size)) {
        log.WriteErrorToLog(1, kGroup,
                            SafeFormat(Tr("Not enough free space on \"%s\" to copy file \"%s\""),
                                       GetPathRoot(destDir), eName) +
                                QStringLiteral(" (") + SizeToText(true, info.Size) + u')');
        ++counters.Errors;
      } else {
        TCopyProps& p = call.Copy;
        p = TCopyProps{};
        p.Valid = true;
        p.SName = sName;
        p.RName = ReplSourceDrv.isEmpty() ? sName : ReplaceDriveByMapping(sName, ReplSourceDrv);
        p.DName = dName;
        p.EName = eName;
        p.TName = tName;
        p.DDir = destDir;
        p.Ext = ext;
        p.SInfo = info;
        if (times.Valid)
          p.Timestamps = times;
        else
          ExtGetFileTimestamps(sName, true, p.Timestamps);
        p.DExist = dExist;
        p.LwTime = dExist ? dest.FileTime : 0;
        std::uint16_t word = 0;
        if (compressed) word |= 1u << static_cast<int>(TCopyOption::coCompress);
        if (t.CompressAsZip) word |= 1u << static_cast<int>(TCopyOption::coZipCompress);
        if (t.Verify) word |= 1u << static_cast<int>(TCopyOption::coVerify);
        if (t.NoWriteCache) word |= 1u << static_cast<int>(TCopyOption::coNoCache);
        p.Options = TCopyOptions::FromWord(word);
        StartFileCopy(call);
      }
    }
  } else if (state == TState::sAttributes) {
    if (log.Takes(3))
      log.WriteToLog(3, sourceFacts() + QStringLiteral(" -> ") + FileAttrToStr(dest.Attr) + u' ' +
                            TimeStampToStr(dest.DateTime));
    // The copy's archive bit stays set: copies keep no archive-store record.
    SetAttrWithLog(eName, info.Attr | kFileAttributeArchive, false, kGroup);
    call.DestTouched.insert(name + ext);
  } else if (state == TState::sTooLarge) {
    log.WriteErrorToLog(
        1, kGroup,
        SafeFormat(Tr("File size exceeds maximum of 4GB for FAT32 destinations: \"%s\""), rel) +
            QStringLiteral(" (") + SizeToText(true, info.Size) + u')');
    counters.BytesNotCopied += info.Size;
    ++counters.Errors;
  } else {
    if (dExist && t.BakFiles && t.BakSec.AgeInWeeks > 0 &&
        t.BakSec.DirMode != TSecDirMode::sdRootDate) {
      DeleteOldSecurityCopies(call, destDir, name, ext);
      call.DestListed = false;
    }
    QString mark;
    bool clearFailed = false;
    std::uint32_t clearError = 0;
    if (reason != TReason::rArchive && t.ArchBit && archive) {
      clearError = ExtChangeFileAttr(sName, kFileAttributeArchive, true, false);
      if (clearError == 0) mark = QStringLiteral(" (A)");
      clearFailed = clearError != 0;
    }
    if (clearFailed || (archive && reason == TReason::rArchive)) call.ArchKept = true;
    const auto upToDate = [&] {
      return SafeFormat(Tr("File at destination is up to date: \"%s\""), rel) +
             QStringLiteral(" (") + SizeToText(true, info.Size) + u')' + mark;
    };
    if (log.CurrentLogMode() >= 3) {
      if (reason == TReason::rArchive) {
        log.WriteToLog(
            3, kIndent + SafeFormat(Tr("Skipped - archive bit not set at source: \"%s\""), rel));
      } else {
        log.WriteToLog(3, kIndent + upToDate());
        log.WriteToLog(3, sourceFacts() + QStringLiteral(" <-> ") + TimeStampToStr(dest.DateTime));
      }
    } else if (log.CurrentLogMode() == 2 && (t.TaskProtMode & kLogDetails)) {
      log.WriteToLog(2, QStringLiteral("      * ") + upToDate());
    }
    if (clearFailed) {
      log.WriteErrorToLog(
          6, kGroup, FileErrorMessage(kFeWarning | kFeAttributes, sName, FileAttrToStr(info.Attr)),
          static_cast<int>(clearError));
      ++counters.Errors;
    }
  }
  if (!copy) {
    ShowElapsedTime();
    ShowTotalProgress(counters.TotalFiles + 1, counters.TotalBytes + info.Size);
  }
  counters.TotalBytes += info.Size;
  ++counters.TotalFiles;
  return true;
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
  const int width = sec.MaxHist < 10 ? 1 : 2;
  for (int n = sec.MaxHist; n >= sec.MinHist && n >= 1; --n) {
    QString numbered = s;
    numbered.replace(u'#', QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')));
    QString copy = JoinPath(folder, InsertSuffix(name, numbered) + ext);
    if (n < 10 && !ExtFileExists(copy, false)) {
      numbered = s;
      numbered.replace(u'#', QString::number(n));
      copy = JoinPath(folder, InsertSuffix(name, numbered) + ext);
    }
    if (ExtFileExists(copy, false) && ExtGetFileAge(copy, false) <= limit) ops.FileDelete(copy);
  }
}
