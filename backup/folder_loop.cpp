// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// Third phase of a run: each source folder in list order is located, gets its
// destination folder, is emptied for a new backup, handed to the per-folder backup and
// finished (counts, status line, empty folders, folder attributes and times).
#include "backup/backup_run.h"
#include "backup/copy_places.h"
#include "backup/dest_sync.h"
#include "backup/ftp_dest_sync.h"
#include "backup/ftp_destination.h"
#include "backup/source_limits.h"
#include "backup/zip_run.h"
#include "foundation/destinations.h"
#include "foundation/drives.h"
#include "foundation/file_error.h"
#include "foundation/file_info.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "platform/file_attributes.h"
#include "task/date_texts.h"
#include "task/selection_text.h"

namespace {

// LocateVolume's answer that ends the loop without reporting the folder. With kErrorSkipped the
// folder is still logged and counted as an error, but no window is shown for it.
constexpr int kErrorCancelledByUser = 1223;
constexpr int kErrorSkipped = 1246;
// File error codes of the folder warnings: kind 15 (time stamps) and 19 (permissions)
// with the warning severity.
constexpr TFileErrorCode kWarnDirTime = 527;
// 531 is 512 + 19 and kWarnDirTime is 512 + 15: the severity is added to the kind.
constexpr TFileErrorCode kWarnDirPermissions = 531;

// FAT and exFAT store no permissions, so there are none to copy from such a source.
bool IsFatFamily(TFileSystem fs) { return fs == TFileSystem::fsFat || fs == TFileSystem::fsExtFat; }

QString CopiedText(int n) {
  if (n == 0) return Tr("No files copied");
  if (n == 1) return Tr("1 file copied");
  return SafeFormat(Tr("%u files copied"), n);
}

QString ErrorCountText(int n) { return n == 1 ? Tr("1 error") : SafeFormat(Tr("%u errors"), n); }

}  // namespace

// Goes on past entries that are not selected or not available. It ends early on a stop, on a
// cancel while the volume is located, or when BackupFolder returns false.
void TBackupRun::RunFolderLoop() {
  TBackupTask& t = Task();
  // BackupFolder uses m_zip unchecked in the two run-archive layouts, so it must exist before the
  // first folder.
  m_zip = t.IsZipLayout() ? std::make_unique<TZipRun>(*this) : nullptr;
  if (SyncFlag && t.IsZipLayout()) {
    // Synchronising archives is not built yet: say so, and keep every file.
    SyncWarning = true;
    Log().WriteToLog(QStringLiteral("  *** ") + Tr("Synchronize") + QStringLiteral(": ") +
                     Tr("not available"));
  }
  m_lastDestDir.clear();
  for (size_t i = 0; i < t.Dirs.size(); ++i) {
    // Queued input is handled first, so that a stop requested during the last folder is seen by
    // the next line.
    Ui().ProcessMessages();
    if (Ui().Stopped()) break;
    TExtensionList& entry = *t.Dirs[i];
    // Counts from 1 for the log and includes entries that are not selected, so it matches the
    // place in the list. BackupFolder takes 1 off again where it needs the index.
    const int number = static_cast<int>(i) + 1;
    if (!entry.Selected) {
      Log().WriteToLog(2, QStringLiteral("  ") + OrdinalStr(number) + Tr("Directory") +
                              QStringLiteral(": ") +
                              SafeFormat(Tr("Not selected: \"%s\""), entry.SPath));
      continue;
    }
    // The lock status covers locating and checking the folder; each way out from here must set it
    // back to 0.
    Ui().SetLockStatus(1);
    QString relPath, root, resolved;
    int error = LocateVolume(entry, MayAsk, relPath, root, resolved);
    if (error == kErrorCancelledByUser) {
      Ui().SetLockStatus(0);
      break;
    }
    const bool skipped = error == kErrorSkipped;
    // A folder of a disk the system table lists but that is not mounted would show
    // the empty folder beneath: not available, so that nothing of its backup goes.
    if (error == 0 && AwaitsAbsentMount(resolved)) error = static_cast<int>(kErrorPathNotFound);
    if (error == 0) {
      std::uint32_t access = 0;
      if (!ExtCheckDirAccess(resolved, access)) {
        error = static_cast<int>(access);
        ForgetMissingFolder(resolved);  // a source folder gone takes its records along
      }
    }
    Ui().SetLockStatus(0);
    entry.IsAvailable = error == 0;
    // A folder with an error goes in as well: BackupFolder writes its header, reports the error
    // and returns true, so the next entry follows.
    if (!BackupFolder(entry, number, error, skipped, relPath, root, resolved)) break;
  }
  // A cancel confirmed in a window reaches the run as a queued call, after the window
  // has already stopped the walk: it must arrive before the run's result is decided,
  // or a cancelled run would end as a clean one.
  if (Ui().Stopped()) Ui().ProcessMessages();
}

// Returns false to end the whole loop and true to go on, also after a folder that is missing. The
// order matters: the destination is cleared before it is synchronised or created, the source's
// attributes and times are read before its files are handled, and the counters are copied just
// before the backup so that the status line shows this folder's share.
bool TBackupRun::BackupFolder(TExtensionList& entry, int number, int error, bool skipped,
                              const QString& relPath, const QString& root,
                              const QString& resolved) {
  TBackupTask& t = Task();
  // Must come before WarnSourceLimits and FinishDestFolder, which both read the source type it
  // sets.
  NoteSourceFileSystem(resolved);
  LogFolderHeader(entry, number, relPath, resolved);
  if (error != 0) {
    ReportMissingFolder(error, skipped, resolved);
    return true;
  }

  // Destination folder by layout; the warnings name what the source cannot give.
  WarnSourceLimits();
  // Layouts 4 and 5 write into an archive of the run or of the source folder.
  const bool runArchive = t.DestMode == kFirstZipDestMode || t.DestMode == kZipPerRootDestMode;
  const QString dest = runArchive ? BaseDir : DestFolderOf(relPath, root);
  QString shownDest = dest;
  // An archive that cannot be opened ends the loop. LogFolderHeader switched the log's time off,
  // so it is switched on again before leaving.
  if (runArchive && !m_zip->OpenForSource(resolved, shownDest)) {
    Log().LogTime = true;
    return false;
  }
  Ui().SetDestination((runArchive ? shownDest : BaseDir) + StepDesc);
  AddToMail(QStringLiteral("  ") + Tr("Dest.: ") + shownDest);
  Log().WriteToLog(1, QStringLiteral("    ") + Tr("Dest.: ") + shownDest);
  Log().LogTime = true;

  if (t.ClearDest && !runArchive) ClearDestination(dest, resolved, number - 1);
  const TDestSyncHooks syncHooks{[this](const QString& line) { AddToMail(line); }, Prompting,
                                 m_copies->Encryption() != nullptr};
  TDestSync sync(*this, syncHooks);
  // A destination that is to be cleared is not synchronised too. If MaySync refuses, the folder is
  // still backed up and only the warning flag is set.
  bool syncHere = SyncFlag && !t.ClearDest && !t.IsZipLayout();
  if (syncHere && !sync.MaySync(static_cast<std::size_t>(number - 1), dest)) {
    syncHere = false;
    SyncWarning = true;
  }
  // Called at most once per folder, before or after the backup as t.SyncBefore says.
  const auto syncFolder = [&] {
    if (!m_ftp) return sync.SyncFolderLocal(entry, resolved, dest);
    TFtpDestSync remote(*this, *m_ftp, syncHooks);
    return remote.SyncFolderFtp(entry, resolved, dest);
  };

  std::uint32_t dirAttr = kFileAttributeDirectory;
  TFileTimestamps dirTimes;
  // Read now because deleting source files during the backup would change the folder's own time. A
  // root folder keeps the defaults set above.
  if (!IsRootDir(resolved)) {
    dirAttr = ExtFileGetAttr(Disk(), resolved, true);
    ExtGetDirTimestamps(Disk(), resolved, true, dirTimes);
  }
  if (Ui().Stopped()) return false;
  if (m_ftp) {
    // An FTP folder that cannot be entered costs this entry only; the loop goes on.
    if (!runArchive && !m_ftp->EnterDestFolder(dest)) return true;
  } else if (!runArchive) {
    CreateDirWithLog(dest, QStringLiteral("B"), true);
  }
  if (syncHere && t.SyncBefore && !syncFolder()) SyncWarning = true;

  const QString dataBackup = QStringLiteral("  ->  ") + Tr("Data backup");
  AddToMail(dataBackup);
  Log().WriteToLog(dataBackup);

  // The counters run through the whole run, so a copy is kept to subtract: 120 copied files before
  // and 150 after give 30 for this folder.
  const TRunCounters before = Counters();
  CurDir = dest;
  m_lastDestDir = dest;
  // A folderStep, when set, takes the place of the built-in backup; the steps before and after
  // stay the same.
  if (m_services.folderStep) {
    m_services.folderStep(resolved, dest, entry, Counters());
  } else {
    // A fresh flag for each entry, so that the selection state of one source folder does not reach
    // the next.
    bool inSelected = false;
    BackupDirEntry({.Source = resolved,
                    .Dest = dest,
                    .List = entry,
                    .Counters = Counters(),
                    .Prompt = Prompting,
                    .InSelected = inSelected,
                    .DirAttr = dirAttr,
                    .DirTimes = dirTimes});
  }

  if (t.DestMode == kZipPerRootDestMode) m_zip->FinishSource();
  LogFolderStatus(entry, before);

  // In the run-archive layouts there is no destination folder to finish, and a root folder as
  // destination keeps its own attributes and times.
  if (m_ftp && !runArchive)
    m_ftp->FinishDestFolder(dest);
  else if (!m_ftp && !IsRootDir(dest) && !runArchive)
    FinishDestFolder(dest, resolved, dirAttr, dirTimes);
  // Left out unless the status is still bsOK, so an interrupted backup is not followed by a
  // synchronisation.
  if (syncHere && !t.SyncBefore && BuStatus == TBuStatus::bsOK && !syncFolder()) SyncWarning = true;

  // Bit 2 is for the entry's own folder, bit 1 for the subfolders (folder_walk.cpp); a value of 3
  // removes both kinds once they are empty.
  if (t.DeleteFile && (t.DelSourceDelDir & 2)) RemoveEmptiedSource(resolved, dirAttr);
  if (BuStatus != TBuStatus::bsOK) return false;
  if (t.BakFiles && !t.BuFtp) sync.DeleteOldSecurityFolders(DatedSecurityRoot(BaseDir, dest));
  return true;
}

void TBackupRun::NoteSourceFileSystem(const QString& resolved) {
  TBackupTask& t = Task();
  t.SourceType = GetFileSystemType(resolved);
  // The new value is worked out from the present one, so the result for one source folder is the
  // starting point for the next.
  t.DstIgnore = copy_decision::DstIgnoreFor(t.DstIgnore, t.SourceType, t.TargetType);
}

void TBackupRun::LogFolderHeader(const TExtensionList& entry, int number, const QString& relPath,
                                 const QString& resolved) {
  // Header lines carry no time. BackupFolder or ReportMissingFolder switches it on again.
  Log().LogTime = false;
  if (Log().CurrentLogMode() >= 3) Log().WriteToLog();
  Log().WriteToLog(
      1, QStringLiteral("  ") + OrdinalStr(number) + Tr("Directory") + QStringLiteral(": "));
  QString shown = resolved;
  // With volume name Data, path docs and folder /mnt/data/docs this shows ":Data:/docs
  // (/mnt/data/docs)".
  if (!entry.VName.isEmpty())
    shown = u':' + entry.VName + u':' + u'/' + relPath + QStringLiteral(" (") + resolved + u')';
  const QString source = QStringLiteral("  ") + Tr("Source: ") + shown;
  AddToMail(source);
  Log().WriteToLog(1, QStringLiteral("  ") + source);
  SnapshotFolderLine(resolved);
  Log().WriteToLog(
      2, QStringLiteral("    ") + SafeFormat(Tr("Filter: %s"), TimePeriodText(entry, false)));
}

void TBackupRun::ReportMissingFolder(int error, bool skipped, const QString& resolved) {
  const QString text = SafeFormat(DirErrorMessage(static_cast<std::uint32_t>(error)), resolved);
  SetExitCode(3, m_nr);
  // The window needs leave to ask, a folder that was not skipped and SkipDir off. Mail, log, exit
  // code and error count do not depend on these.
  if (MayAsk && !skipped && !Task().SkipDir) Ui().ShowProgressError(text);
  AddToMail(QStringLiteral("  *** ") + text);
  Log().WriteErrorToLog(1, QStringLiteral("B"), text, error);
  ++Counters().Errors;
  Log().LogTime = true;
}

void TBackupRun::LogFolderStatus(TExtensionList& entry, const TRunCounters& before) {
  // After any other status the entry keeps the numbers it had. ICount takes in files that were
  // examined but up to date: 10 files with 2 copied give 10 here and "2 files copied" in the
  // status line.
  if (BuStatus == TBuStatus::bsOK || BuStatus == TBuStatus::bsFull) {
    entry.ICount = Counters().TotalFiles - before.TotalFiles;
    entry.IBytes = Counters().TotalBytes - before.TotalBytes;
  }
  QString status = QStringLiteral("    => ") + Tr("Status: ") +
                   CopiedText(Counters().CopiedFiles - before.CopiedFiles);
  if (Task().Verify) status += Tr(" and verified");
  // The mail gets the line before the error count is added; only the log shows that count.
  AddToMail(status);
  const int folderErrors = Counters().Errors - before.Errors;
  if (folderErrors > 0) status += QStringLiteral(" (") + ErrorCountText(folderErrors) + u')';
  Log().WriteToLog(1, status);
}

void TBackupRun::RemoveEmptiedSource(const QString& resolved, std::uint32_t dirAttr) {
  // A folder that still holds anything is left without a message.
  if (!ExtDirectoryExists(Disk(), resolved, false) || !ExtIsEmptyDir(resolved)) return;
  const std::uint32_t removed = ExtRemoveDir(Disk(), resolved, true);
  if (removed == 0)
    Log().WriteToLog(3, QStringLiteral("      ") +
                            SafeFormat(Tr("Empty directory was deleted: \"%s\""), resolved));
  else
    Log().WriteErrorToLog(1, QStringLiteral("B"),
                          SafeFormat(Tr("Error deleting directory: \"%s\""), resolved) +
                              QStringLiteral(" (") + FileAttrToStr(dirAttr) + u')',
                          static_cast<int>(removed));
}

void TBackupRun::WarnSourceLimits() {
  for (const QString& warning : SourceLimitWarnings(Task(), m_ftp != nullptr, Task().SourceType))
    Log().WriteToLog(2, QStringLiteral("  *** ") + warning);
}

QString TBackupRun::DestFolderOf(const QString& relPath, const QString& root) {
  const TBackupTask& t = Task();
  const QString dest = EntryDestFolder(t, BaseDir, relPath, root);
  // The upper limit for the climb in FinishDestFolder. Modes 0 and 6 have a folder per volume
  // below the base folder, and the climb stops there. Elsewhere it is the destination itself,
  // which the climb has already left, so the base folder is the limit.
  m_lastDestRoot = t.DestMode == 0 || t.DestMode == 6
                       ? JoinPath(BaseDir, VolumeRelativePath(t.DriveId, root))
                       : dest;
  return dest;
}

void TBackupRun::ClearDestination(const QString& dest, const QString& resolved, int index) {
  const TBackupTask& t = Task();
  // The folder lies in one that an earlier entry has backed up, so clearing its destination could
  // delete files just copied. The backup of the folder itself goes on.
  if (NestedInEarlierEntry(t, resolved, index)) {
    const QString text = SafeFormat(Tr("Overlapping directory was not deleted: \"%s\""), dest);
    AddToMail(QStringLiteral("  *** ") + text);
    Log().WriteErrorToLog(1, QStringLiteral("B"), text);
    ++Counters().Errors;
    return;
  }
  // Whole days are compared: a last time of 45000.3 and a start at 45000.9 are the same day and
  // nothing is cleared, while a start at 45001.1 clears. This lets several runs of one day share a
  // destination.
  if (t.UseArch && std::floor(QtToDateTime(StartTime)) <= std::floor(LastTimestamp)) return;
  if (m_ftp) {
    m_ftp->ClearDestFolder(dest);
    return;
  }
  if (!ExtDirectoryExists(Disk(), dest, false)) return;
  Ui().UpdatePrompt(TSourceSelection::ssDir, Tr("is being deleted"), dest, 0);
  int deleted = 0;
  int errors = 0;
  const bool ok = DeleteTreeWithLog(dest, QString(), errors, deleted, 0, 0, true, true, false,
                                    QStringLiteral("B"));
  // Booked even if the deletion failed part way; the failure as a whole adds one more error below.
  Counters().ClearedFiles += deleted;
  Counters().Errors += errors;
  if (deleted > 0) {
    const QString text = QStringLiteral("  ->  ") +
                         SafeFormat(Tr("Contents of directory was deleted: \"%s\""), dest);
    AddToMail(text);
    Log().WriteToLog(text + FileCountStr(deleted, true));
  }
  if (!ok) {
    const QString text = SafeFormat(Tr("Error deleting contents of directory: \"%s\""), dest);
    AddToMail(QStringLiteral("  *** ") + text);
    Log().WriteErrorToLog(1, QStringLiteral("B"), text);
    ++Counters().Errors;
  }
}

// An empty destination folder is either left as it is or removed with its empty parents. One with
// content gets attributes, times and permissions, and in some layouts its parents do too.
void TBackupRun::FinishDestFolder(const QString& dest, const QString& resolved,
                                  std::uint32_t dirAttr, const TFileTimestamps& dirTimes) {
  const TBackupTask& t = Task();
  if (!ExtDirectoryExists(Disk(), dest, false)) return;
  if (ExtIsEmptyDir(dest)) {
    if (!t.EmptyDirs) return;
    // Remove the empty folder and every parent it leaves empty, up to the base folder.
    QString folder = dest;
    // With base /bak and an empty /bak/a/b, b goes first, then a if b was all it held; /bak itself
    // stays.
    while (IsInDir(BaseDir, folder) && !DirsEqual(folder, BaseDir) && ExtIsEmptyDir(folder)) {
      // Replaces the attributes the folder had, read-only among them, before it is removed.
      if (!t.CopyNoAttributes) ExtFileSetAttr(Disk(), folder, kFileAttributeArchive, false);
      const std::uint32_t removed = ExtRemoveDir(Disk(), folder, true);
      if (removed != 0) {
        Log().WriteToLog(3, QStringLiteral("      ") +
                                SafeFormat(Tr("Error deleting directory: \"%s\""), folder) +
                                QStringLiteral(" (") +
                                FileAttrToStr(ExtFileGetAttr(Disk(), folder, false)) + u')');
        Log().WriteToLog(3, QStringLiteral("      => ") +
                                SafeFormat(Tr("System error: %s"), SystemErrorText(removed)));
        // The parent still holds this folder, so climbing further is pointless.
        return;
      }
      Log().WriteToLog(3, QStringLiteral("      ") +
                              SafeFormat(Tr("Empty directory was deleted: \"%s\""), folder));
      folder = GetParentDir(folder);
    }
    return;
  }
  QString source = resolved;
  QString target = dest;
  std::uint32_t attr = dirAttr;
  TFileTimestamps times = dirTimes;
  // In these layouts the parents of source and target correspond, so both paths can climb
  // together, one level per round.
  const bool upwards = t.DestMode == 0 || t.DestMode == 1 || t.DestMode == 6 || t.DestMode == 7;
  while (true) {
    if (!t.CopyNoAttributes && t.DestMode != 2)
      SetAttrWithLog(target, attr, false, QStringLiteral("B"));
    if (times.Valid) {
      const std::uint32_t error = ExtSetDirTimestamps(Disk(), target, times, false, t.CreationTime);
      if (error != 0)
        Log().WriteErrorToLog(6, QStringLiteral("B"),
                              FileErrorMessage(kWarnDirTime, target, QString()),
                              SystemErrorText(error));
      else
        Log().WriteToLog(
            3, QStringLiteral("      ") +
                   SafeFormat(Tr("Set timestamp: \"%s\" => %s"), target,
                              TimeStampToStr(FileTimeToLocalDateTime(times.LastWriteTime))));
    }
    if (t.CopyPermissions && !IsFatFamily(t.SourceType)) {
      const std::uint32_t error = ExtCopyFilePermissions(Disk(), source, target);
      if (error != 0)
        Log().WriteErrorToLog(6, QStringLiteral("B"),
                              FileErrorMessage(kWarnDirPermissions, target, QString()),
                              SystemErrorText(error));
    }
    if (!upwards) break;
    source = GetParentDir(source);
    target = GetParentDir(target);
    // In mode 0 with /bak/C/x/y as destination and /bak/C as its volume folder, y and x are
    // treated and the climb ends at /bak/C. It also ends when the source reaches its root, which
    // has no counterpart to take values from.
    if (source.isEmpty() || IsRootDir(source) || !IsInDir(BaseDir, target) ||
        DirsEqual(target, BaseDir) || DirsEqual(target, m_lastDestRoot))
      break;
    attr = ExtFileGetAttr(Disk(), source, true);
    // Without the reset, a parent whose times cannot be read would be given those of the folder
    // below it.
    if (!ExtGetDirTimestamps(Disk(), source, true, times)) times.Reset();
  }
}
