// The backup of one folder of a source-folder entry (folder_walk.h): the folder
// itself, depth first every folder below it, each file compared with its copy at the
// destination and handed to a copy worker. The copy of a file runs while the next
// files are examined; its end is handled when the next copy is about to start or at
// the end of the folder.
#include "backup/folder_walk.h"

#include <cerrno>
#include <optional>
#include <utility>

#include "backup/copies_in_flight.h"
#include "backup/copy_places.h"
#include "backup/folder_listings.h"
#include "backup/ftp_destination.h"
#include "backup/run_file_ops.h"
#include "backup/zip_run.h"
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
#include "platform/file_attributes.h"
#include "platform/file_mode.h"
#include "platform/file_name_codec.h"
#include "platform/win_error.h"
#include "task/date_texts.h"
#include "task/folder_depth.h"
#include "task/sec_naming.h"
#include "task/selection_rules.h"

namespace {

const QString kIndent = QStringLiteral("      ");
const QString kNine = QStringLiteral("         ");
const QString kGroup = QStringLiteral("B");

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

}  // namespace

TFolderWalk::TFolderWalk(IRunForWalk& run, const TWalkCall& call)
    : m_run(run),
      m_call(call),
      m_isSub(!call.SubDir.isEmpty()),
      m_srcDir(m_isSub ? JoinPath(call.Source, call.SubDir) : call.Source),
      m_destDir(m_isSub ? SubfolderDest(run.Task(), call.Dest, call.SubDir) : call.Dest),
      m_attrText(QStringLiteral(" (") + FileAttrToStr(call.DirAttr) + u')') {}

void TFolderWalk::Run() {
  const TBackupTask& t = Task();
  // FTP destinations without a connection are not part of this backup.
  if (t.BuFtp && !m_run.FtpDestination()) {
    if (!m_isSub) {
      Log().WriteErrorToLog(1, kGroup, Tr("This destination is not available"));
      ++m_call.Counters.Errors;
    }
    return;
  }
  if (FolderDepth(m_call.SubDir) > kMaxFolderDepth) {
    Log().WriteErrorToLog(1, kGroup,
                          SafeFormat(Tr("Directory lies too deep (more than %d levels): \"%s\""),
                                     kMaxFolderDepth, JoinPath(m_call.Source, m_call.SubDir)));
    ++m_call.Counters.Errors;
    return;
  }

  // 1. The folder itself.
  SelectFolder();
  QString linkTarget;
  std::uint32_t linkKind = 0;
  if (m_isSub && (m_call.DirAttr & kFileAttributeReparsePoint) &&
      GetLinkInfo(m_srcDir, m_call.DirAttr, linkTarget, linkKind)) {
    if (!m_selected || !EnterLinkedFolder(linkTarget, linkKind)) return;
  } else if (m_call.RealPath.isEmpty()) {
    m_realPath = RealPathOf(m_srcDir);
  } else {
    m_realPath = m_isSub ? JoinPath(m_call.RealPath, GetLastDirName(m_srcDir)) : m_call.RealPath;
  }
  OpenFolder();

  // 2. Subfolders, all before the files of this folder.
  IRunUi& ui = Ui();
  if ((m_available || m_call.List.IncludeDirs) &&
      m_call.List.SubDirMode == TSubDirMode::sdmNormal && !ui.Stopped())
    BackupSubfolders();
  if (ui.Stopped()) return;

  // 3. The files of this folder, and 4. the end of the folder after a file loop that ran.
  if (m_available && !(m_call.List.IncludeDirs && !m_isSub)) {
    TDirCall call{m_call.Source, m_call.Dest, m_call.SubDir, m_call.List, m_call.Counters,
                  m_call.Prompt, {}};
    if (!BackupFilesOf(call) || !FinishFolder(call)) return;
  }
  if (m_ftpEntered && !ui.Stopped()) m_run.FtpDestination()->LeaveFolder(m_ftpBack);

  // 5. The expected total.
  m_run.ShowExpectedTotal(m_call.Counters.TotalFiles, m_call.Counters.TotalBytes);
}

void TFolderWalk::SelectFolder() {
  if (m_call.List.IncludeDirs) {
    m_selected = !m_isSub || m_call.InSelected || m_call.List.SubDirList.Contains(m_srcDir);
    if (m_isSub) m_call.InSelected = m_selected;
  } else {
    m_selected = !m_call.List.SubDirList.Contains(m_srcDir);
  }
}

bool TFolderWalk::EnterLinkedFolder(const QString& linkTarget, std::uint32_t linkKind) {
  const TBackupTask& t = Task();
  TTaskLog& log = Log();
  const QString q =
      SafeFormat(linkKind == kLinkKindJunction ? Tr("Directory junction: \"%s\" => \"%s\"")
                                               : Tr("Symbolic link: \"%s\" => \"%s\""),
                 m_srcDir, linkTarget);
  if (!t.UseJunctions) {
    if (!t.IgnoreJunctions && !linkTarget.isEmpty()) {
      m_run.WriteLinkFile(m_destDir, linkTarget, linkKind, m_call.Counters);
      log.WriteToLog(2, kIndent + q + QStringLiteral(" - ") + Tr("write info"));
    } else {
      log.WriteToLog(2, kIndent + q + QStringLiteral(" - ") + Tr("ignored"));
    }
    return false;
  }
  // A link into the folders on the way (or above them) would be walked without end.
  if (linkTarget.isEmpty() || IsInDir(m_call.RealPath, linkTarget) ||
      IsInDir(linkTarget, m_call.RealPath)) {
    log.WriteToLog(3, kIndent + q + QStringLiteral(" - ") + Tr("recursive (skipped)"));
    return false;
  }
  log.WriteToLog(2, kIndent + q);
  if (t.FollowJunctions && t.DestMode == 0 && !m_run.FtpDestination()) {
    FollowLinkToItsDrive(linkTarget, linkKind);
    return false;
  }
  m_realPath = linkTarget;
  return true;
}

void TFolderWalk::FollowLinkToItsDrive(const QString& linkTarget, std::uint32_t linkKind) {
  // The target is backed up as the root of an entry on its own drive, in that
  // drive's folder of the backup; the link itself is recorded where it was.
  const TBackupTask& t = Task();
  if (!t.IgnoreJunctions) m_run.WriteLinkFile(m_destDir, linkTarget, linkKind, m_call.Counters);
  const QString root = GetPathRoot(linkTarget);
  const QString newDest =
      JoinPath(JoinPath(m_run.RunBaseFolder(), VolumeRelativePath(t.DriveId, root)),
               PathWithoutDrive(linkTarget));
  TFileTimestamps times;
  ExtGetDirTimestamps(m_run.Disk(), linkTarget, true, times);
  bool inSelected = true;
  TFolderWalk(m_run, {linkTarget, newDest, m_call.List, m_call.Counters, m_call.Prompt, inSelected,
                      ExtFileGetAttr(m_run.Disk(), linkTarget, true), times, RealPathOf(linkTarget),
                      QString(), m_call.FtpDir})
      .Run();
}

void TFolderWalk::OpenFolder() {
  TTaskLog& log = Log();
  m_available = m_selected;
  if (!m_selected) {
    log.WriteToLog(3, kIndent +
                          SafeFormat(m_call.List.IncludeDirs ? Tr("Not selected: \"%s\"")
                                                             : Tr("Excluded directory: \"%s\""),
                                     m_srcDir) +
                          m_attrText);
    return;
  }
  log.WriteToLog(3, kIndent + SafeFormat(Tr("Current directory: \"%s\""), m_srcDir) + m_attrText);
  // The archive of the run or of the source folder gets a folder entry instead.
  if (Task().DestMode == kFirstZipDestMode || Task().DestMode == kZipPerRootDestMode) {
    if ((m_isSub || !Task().EmptyDirs) && !m_run.ZipRun()->AddFolder(m_srcDir)) m_available = false;
    return;
  }
  if (m_run.FtpDestination()) {
    m_available =
        m_run.FtpDestination()->EnterFolder(m_isSub, m_call.SubDir, m_call.Counters, m_ftpBack);
    m_ftpEntered = m_available && m_isSub;
    return;
  }
  // With EmptyDirs a folder is made only when a file is written into it.
  if (Task().EmptyDirs) return;
  TDirCall call{m_call.Source, m_call.Dest, m_call.SubDir, m_call.List, m_call.Counters,
                m_call.Prompt, {}};
  const auto nameFolder = [&] { call.Copy.DDir = m_destDir; };
  switch (MakeDestFolder(call, m_destDir, nameFolder)) {
    case TFolderMade::kMade:
      m_destMade = true;
      break;
    case TFolderMade::kFailed:
      ++m_call.Counters.Errors;
      [[fallthrough]];
    case TFolderMade::kStopped:
      m_available = false;
      break;
  }
}

TFolderWalk::TFolderMade TFolderWalk::MakeDestFolder(TDirCall& call, const QString& dir,
                                                     const std::function<void()>& nameNextFile) {
  std::uint32_t error = 0;
  if (m_run.CreateDirWithLog(dir, kGroup, true, &error)) return TFolderMade::kMade;
  if (error != kErrorDiskFull) return TFolderMade::kFailed;
  // With one worker the copies before this file had ended before its folder was made.
  if (!m_run.Copies().FinishCopiesInFlight(call, 0)) return TFolderMade::kStopped;
  nameNextFile();
  if (m_run.Copies().HandleFullDestination(call) != 2) return TFolderMade::kStopped;
  call.DestListed = false;  // the new medium holds other files than the ones listed
  return TFolderMade::kMade;
}

bool TFolderWalk::ListsAhead() const {
  // Only separate files on a local disk, where nothing but a subfolder's own walk
  // writes into its destination folder: no medium is changed on the way (a run that
  // may ask for one), and no link is followed into another folder of the backup.
  const TBackupTask& t = Task();
  return !m_call.Prompt && !m_run.FtpDestination() && !m_run.ZipRun() &&
         !(t.FollowJunctions && t.DestMode == 0);
}

void TFolderWalk::BackupSubfolders() {
  IRunUi& ui = Ui();
  const bool listAhead = ListsAhead();
  const auto destOf = [&](const QString& name) {
    return SubfolderDest(Task(), m_call.Dest, RelPath(name));
  };
  const auto sourceOf = [&](const QString& name) { return JoinPath(m_call.Source, RelPath(name)); };
  // The folder whose listings were begun ahead (empty: none), and what its walk did
  // not adopt (not selected, a link, the run stopped) goes after it.
  QString ahead;
  const auto dropAhead = [&](const QString& name) {
    if (name.isEmpty()) return;
    TDestListing::DropAhead(destOf(name));
    TSourceFiles::DropAhead(sourceOf(name));
  };
  // Only the folders are wanted here: the files are left to the file loop. The next
  // one is looked up before one is walked, so that its listings go on meanwhile.
  TSearchRec rec;
  std::uint32_t code = FindFirstFolder(JoinPath(m_srcDir, QStringLiteral("*")), rec);
  while (code == 0) {
    if (ui.Stopped()) break;
    const QString name = rec.Name;
    const std::uint32_t attr = rec.Attr;
    TFileTimestamps times;
    AttrDataToTimestamps(rec.FindData, times);
    times.Valid = true;
    code = FindNext(rec);
    if (IsSnapshotFolderName(name)) continue;  // a snapshot of the volume is no source
    const QString own = std::exchange(ahead, QString());
    // Two source folders whose names differ in case only share a destination folder,
    // which the first one writes into: the second one's is listed when it is entered.
    if (listAhead && code == 0 && !IsSnapshotFolderName(rec.Name) &&
        destOf(rec.Name) != destOf(name)) {
      ahead = rec.Name;
      TDestListing::BeginAhead(destOf(ahead));
      TSourceFiles::BeginAhead(sourceOf(ahead), ListingMayLeaveStatus(FactsNeed()));
    }
    m_hadSubfolders = true;
    // Every subfolder starts from this folder's answer.
    bool inSelected = m_call.InSelected;
    TFolderWalk(m_run, {m_call.Source, m_call.Dest, m_call.List, m_call.Counters, m_call.Prompt,
                        inSelected, attr, times, m_realPath, RelPath(name), m_call.FtpDir})
        .Run();
    dropAhead(own);
  }
  dropAhead(ahead);  // the run stopped before it
  FindClose(rec);
  if (code != 0 && code != kErrorNoMoreFiles && code != 2 && !ui.Stopped() &&
      (m_available || !m_call.List.IncludeDirs)) {
    Log().WriteErrorToLog(
        1, kGroup,
        SafeFormat(DirErrorMessage(code), m_srcDir) + QStringLiteral(" (") + rec.Name + u')',
        static_cast<int>(code));
    ++m_call.Counters.Errors;
    m_available = false;
  }
}

bool TFolderWalk::BackupFilesOf(TDirCall& call) {
  TTaskLog& log = Log();
  IRunUi& ui = Ui();
  const TFileSelector selector(Task().CmdTmPeriod, Task().LastBackupTime, m_run.Today());
  // One listing of the destination serves the comparisons of the whole folder; it
  // is read while the source folder is.
  if (m_run.ZipRun() && !m_run.ZipRun()->BeginFolderFiles(m_destDir, m_srcDir, m_call.SubDir))
    return false;
  // Listings begun ahead hold the folders as they were before the subfolders were
  // walked, which may have written into the destination (link files) and changed the
  // source (files moved, emptied folders deleted): they serve a folder without
  // subfolders only.
  if (m_hadSubfolders) {
    TDestListing::DropAhead(m_destDir);
    TSourceFiles::DropAhead(m_srcDir);
  }
  TDestListing destListing(m_run.FtpDestination() ? QString() : m_destDir);
  ui.UpdatePrompt(TSourceSelection::ssDir, Tr("is being scanned:"), m_srcDir, 0);
  log.WriteToLog(3, kIndent + SafeFormat(Tr("Scan for files in \"%s\""), m_srcDir));
  m_factsNeed = FactsNeed();
  TSourceFiles files(m_srcDir, TSourceFiles::kDefaultAhead, ListingMayLeaveStatus(m_factsNeed));
  files.ReadAhead();
  {
    QHash<QString, TFileInfo> listed;
    const bool complete = destListing.Take(listed);
    // A folder whose destination could not be read counts as holding files.
    m_run.SetLastDestHeldFiles(!complete || !listed.isEmpty());
    call.TakeListing(std::move(listed), complete);
  }
  if (m_run.FtpDestination() && !m_run.ZipRun() &&
      !m_run.FtpDestination()->ListFolder(m_call.Counters))
    return false;
  TSearchRec rec;
  bool wholeListing = true;  // the loop went on to the end of the listing
  while (files.Next(rec)) {
    while (ui.Paused()) ui.Sleep(100);
    ui.SetStepProgress(0);
    if (!ExamineFile(call, selector, rec)) {
      wholeListing = false;  // the destination folder could not be made
      break;
    }
    ui.ProcessMessages();
    if (ui.Stopped()) {
      files.Close();
      // The cancelled copy is awaited and booked here, so that no worker outlives
      // its folder and no temporary file is left behind.
      if (!m_returnAtOnce && m_run.ZipRun()) m_run.ZipRun()->FlushEntries();
      if (!m_returnAtOnce) FinishPendingCopy(call);
      m_returnAtOnce = false;
      return false;
    }
  }
  files.Close();
  // The archive's entries still in work are booked where adding them one at a time
  // would have booked them, before anything of the folder's end.
  if (m_run.ZipRun() && wholeListing && !m_run.ZipRun()->FlushEntries()) {
    m_returnAtOnce = false;
    return false;
  }
  if (m_run.ZipRun() && ui.Stopped()) return false;
  const std::uint32_t code = files.EndCode();
  if (wholeListing && code != kErrorNoMoreFiles && code != 2 && !m_returnAtOnce) {
    log.WriteErrorToLog(1, kGroup, Tr("Error scanning directory: ") + m_srcDir,
                        static_cast<int>(code));
    ++m_call.Counters.Errors;
  }
  if (m_returnAtOnce) {
    m_returnAtOnce = false;
    return false;
  }
  return true;
}

TFolderFactsNeed TFolderWalk::FactsNeed() {
  return {.SelectsByFacts = RulesLookAtFacts(m_call.List, Task().CmdTmPeriod),
          .ZipDest = m_run.ZipRun() != nullptr,
          .FtpDest = m_run.FtpDestination() != nullptr,
          .Simulated = m_run.Simulated(),
          .ReadsOtherName = m_run.MapsSourceDrive(),
          .CopiesSideBySide = m_run.Copies().Workers() > 1,
          .DestHeldFiles = m_run.LastDestHeldFiles()};
}

bool TFolderWalk::FactsMayWait(TDirCall& call, const QString& sName) {
  // Whether they may: the copy to compare with, which BackupFile looks for, is not
  // known yet.
  return FactsWaitForCopy(
      m_factsNeed, {.StatusLeft = true,
                    .CopyMayExist = false,
                    .FolderMayStall = call.SourceStall.MayStall(m_run.Disk(), FileFolder(sName))});
}

const TOpenFolder& TFolderWalk::SourceFolderOf(TDirCall& call, const QString& sName) {
  // The folder the short copies hold (copy_here_or_there.cpp): opened once for its files.
  return *HeldFolder(m_run.Disk(), call.SourceFolder, FileFolder(sName));
}

bool TFolderWalk::ReadListedStatus(TDirCall& call, TSearchRec& rec, const QString& sName) {
  struct statx st {};
  return m_run.Disk().StatusInFolder(SourceFolderOf(call, sName), sName, st) == 0 &&
         CompleteEntry(rec, st);
}

bool TFolderWalk::OpenListedFile(TDirCall& call, TSearchRec& rec, const QString& sName,
                                 std::shared_ptr<TOpenedSource>& opened) {
  IFileSystem& disk = m_run.Disk();
  const TOpenFolder& folder = SourceFolderOf(call, sName);
  auto source = std::make_shared<TOpenedSource>();
  if (disk.OpenInFolder(folder, sName, TOpenMode::kRead, source->Fd) == 0 &&
      disk.Status(source->Fd.Get(), source->Status) == 0) {
    if (!CompleteEntry(rec, source->Status)) return false;  // a folder by now, say
    opened = std::move(source);
    return true;
  }
  // Its worker opens the name once more and tells why that fails; a file gone since
  // the listing named it fails there as a vanished file does.
  struct statx st {};
  const int err = disk.StatusInFolder(folder, sName, st);
  return err == 0 ? CompleteEntry(rec, st) : err == ENOENT;
}

bool TFolderWalk::ExamineFile(TDirCall& call, const TFileSelector& selector, TSearchRec& rec) {
  const TBackupTask& t = Task();
  TTaskLog& log = Log();
  const QString sName = JoinPath(m_srcDir, rec.Name);
  // A file whose facts the listing left has them read now, as the listing would have
  // read them, unless they may wait for the open of its copy (BackupFile).
  const bool waits = rec.StatusLeft && FactsMayWait(call, sName);
  if (rec.StatusLeft && !waits && !ReadListedStatus(call, rec, sName)) return true;
  QString type;
  bool fileSelected = ExtensionMatches(rec.Name, m_call.List, type);
  if (waits) {
    // The rules look at the name only; a file that is not selected has its facts read
    // for its log line only.
    static const TFileInfo kNoFacts;
    fileSelected = fileSelected && selector.FileMatches(rec.Name, kNoFacts, m_call.List);
    if (!fileSelected && log.Takes(3) && !ReadListedStatus(call, rec, sName)) return true;
  }
  TFileInfo info;
  if (waits && fileSelected) {
    // The rest comes with its facts (BackupFile).
    info.Name = rec.Name;
    info.Attr = rec.Attr;
  } else {
    SearchRecToFileInfo(rec, info);
  }
  // A link to a file is backed up as that file (its data and times): the selection and
  // the comparison with the copy look at that file too, or the link's own time would
  // call for a new copy on every run.
  if (info.Attr & kFileAttributeReparsePoint) TakeLinkTargetData(sName, info);
  const QString name = DestFileName(t, rec.Name);
  // The path below the entry's source folder, put together only for the lines that
  // name it: most files are copied without one.
  const auto rel = [&] { return RelPath(rec.Name); };
  const bool archive = (info.Attr & kFileAttributeArchive) != 0;

  if (!waits) fileSelected = fileSelected && selector.FileInfoMatches(info, m_call.List);
  if (fileSelected && m_run.MapsSourceDrive())
    fileSelected = ExtFileExists(m_run.Disk(), m_run.ReadName(sName), true);
  if (!fileSelected) {
    m_run.ShowElapsedTime();
    if (log.Takes(3))
      log.WriteToLog(3, kIndent + SafeFormat(Tr("Not selected: \"%s\""), rel()) +
                            QStringLiteral(" (") + SizeToText(true, info.Size) + AttrLetters(info) +
                            u')');
    return true;
  }
  if (copy_decision::ArchiveBitSkips(t, archive)) {
    m_call.Counters.TotalBytes += info.Size;
    ++m_call.Counters.TotalFiles;
    m_run.ShowElapsedTime();
    if (log.Takes(3))
      log.WriteToLog(
          3, kIndent + SafeFormat(Tr("Skipped - archive bit not set at source: \"%s\""), rel()));
    return true;
  }
  // The listing's times serve the copy, except for a link: its copy takes the times
  // of the file it points to.
  TFileTimestamps times;
  if (!(info.Attr & kFileAttributeReparsePoint)) AttrDataToTimestamps(rec.FindData, times);
  if (m_run.ZipRun()) {
    m_returnAtOnce = !m_run.Copies().AddFileToArchive(call, info, name, type, sName, m_destDir);
    return !m_returnAtOnce;
  }
  return BackupFile(call, info, times, name, type, rec.Name, sName, m_destDir, archive,
                    waits ? &rec : nullptr);
}

bool TFolderWalk::FinishFolder(TDirCall& call) {
  const TBackupTask& t = Task();
  Ui().ProcessMessages();
  // The folder's archive bit is decided where a run with one worker decides it: with
  // only the last copy still in flight.
  if (!m_run.Copies().FinishCopiesInFlight(call, 1)) return false;
  if (copy_decision::ClearsFolderArchiveBit(t, m_isSub, call.ArchKept)) ClearFolderArchiveBit();
  if (!FinishPendingCopy(call)) return false;
  if (m_run.ZipRun()) m_run.ZipRun()->EndFolderFiles(m_isSub, m_call.SubDir);
  // The folders of separate files and of per-folder archives get their properties.
  if (!m_run.FtpDestination() && (!m_run.ZipRun() || t.DestMode > kZipPerRootDestMode))
    switch (DecideFolderEnd(
        t, m_isSub, [&] { return ExtDirectoryExists(m_run.Disk(), m_destDir, false); },
        [&] { return ExtIsEmptyDir(m_destDir); })) {
      case TFolderEndAction::feRemoveEmpty:
        RemoveEmptyDestFolder();
        break;
      case TFolderEndAction::feApplyProperties:
        ApplyFolderProperties();
        break;
      case TFolderEndAction::feNone:
        break;
    }
  if (t.DeleteFile && (t.DelSourceDelDir & 1) && m_isSub && ExtIsEmptyDir(m_srcDir)) {
    const std::uint32_t err = ExtRemoveDir(m_run.Disk(), m_srcDir, true);
    if (err == 0)
      Log().WriteToLog(3,
                       kIndent + SafeFormat(Tr("Empty directory was deleted: \"%s\""), m_srcDir));
    else
      Log().WriteErrorToLog(
          1, kGroup, SafeFormat(Tr("Error deleting directory: \"%s\""), m_srcDir) + m_attrText,
          static_cast<int>(err));
  }
  return true;
}

void TFolderWalk::ClearFolderArchiveBit() {
  const std::uint32_t attr = ExtFileGetAttr(m_run.Disk(), m_srcDir, false);
  if (attr == kInvalidFileAttributes || !(attr & kFileAttributeArchive)) return;
  const std::uint32_t err =
      ExtChangeFileAttr(m_run.Disk(), m_srcDir, kFileAttributeArchive, true, false);
  if (err == 0) return;
  Log().WriteErrorToLog(1, kGroup,
                        SafeFormat(Tr("Error setting attributes of \"%s\""), m_srcDir) +
                            QStringLiteral(" (") + FileAttrToStr(attr & ~kFileAttributeArchive) +
                            u')',
                        static_cast<int>(err));
  ++m_call.Counters.Errors;
}

void TFolderWalk::RemoveEmptyDestFolder() {
  std::uint32_t err = Task().CopyNoAttributes
                          ? 0
                          : ExtFileSetAttr(m_run.Disk(), m_destDir, kFileAttributeArchive, false);
  if (err == 0) err = ExtRemoveDir(m_run.Disk(), m_destDir, true);
  if (err == 0) {
    Log().WriteToLog(3, kIndent + SafeFormat(Tr("Empty directory was deleted: \"%s\""),
                                             AddPathDelimiter(m_destDir)));
    return;
  }
  Log().WriteErrorToLog(1, kGroup,
                        SafeFormat(Tr("Error deleting directory: \"%s\""), m_destDir) + m_attrText,
                        static_cast<int>(err));
  ExtFileSetAttr(m_run.Disk(), m_destDir, m_call.DirAttr, false);
}

void TFolderWalk::ApplyFolderProperties() {
  const TBackupTask& t = Task();
  if (!t.CopyNoAttributes)
    m_run.SetAttrWithLog(m_destDir, m_call.DirAttr & ~kFileAttributeReparsePoint, false, kGroup);
  if (m_call.DirTimes.Valid &&
      ExtSetDirTimestamps(m_run.Disk(), m_destDir, m_call.DirTimes, true, t.CreationTime) != 0)
    Log().WriteErrorToLog(6, kGroup,
                          FileErrorMessage(kFeWarning | kFeTimestamp, m_destDir, QString()));
  if (t.CopyPermissions && KeepsPermissions(t.SourceType) &&
      ExtCopyFilePermissions(m_run.Disk(), m_srcDir, m_destDir) != 0)
    Log().WriteErrorToLog(6, kGroup,
                          FileErrorMessage(kFeWarning | kFePermissions, m_destDir, QString()));
  else if (!t.CopyPermissions)
    (void)KeepFolderMode(m_srcDir, m_destDir);  // after its files: it may forbid writing
}

bool TFolderWalk::FinishPendingCopy(TDirCall& call) {
  return m_run.Copies().FinishCopiesInFlight(call, 0);
}

// One selected file of the folder in work and what the steps of its backup share.
struct TFolderWalk::TFileWork {
  const TFileInfo& Info;
  const TFileTimestamps& Times;  // invalid: read them from the file (a link)
  const QString& Name;           // the file's name at the destination
  const QString& ListedName;     // the file's name in its folder's listing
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
  std::shared_ptr<TOpenedSource> Opened{};  // the source as the walk opened it
};

QString TFolderWalk::RelPath(const QString& listedName) const {
  return JoinPath(m_call.SubDir, listedName);
}

bool TFolderWalk::TakeWaitingFacts(TDirCall& call, TFileWork& f, TSearchRec& rec, TFileInfo& info,
                                   TFileTimestamps& times) {
  // The folder's answer was asked for by FactsMayWait; a copy to compare with needs the
  // facts by name, since the file is mostly not copied then.
  const bool wait = FactsWaitForCopy(
      m_factsNeed, {.StatusLeft = true, .CopyMayExist = f.DExist, .FolderMayStall = false});
  const bool known =
      wait ? OpenListedFile(call, rec, f.SName, f.Opened) : ReadListedStatus(call, rec, f.SName);
  if (!known) return false;
  SearchRecToFileInfo(rec, info);
  AttrDataToTimestamps(rec.FindData, times);
  return true;
}

bool TFolderWalk::BackupFile(TDirCall& call, TFileInfo& info, TFileTimestamps& times,
                             const QString& name, const QString& type, const QString& listedName,
                             const QString& sName, const QString& destDir, bool archive,
                             TSearchRec* waiting) {
  if (m_run.FtpDestination()) {
    m_returnAtOnce = !m_run.FtpDestination()->BackupFile(call, info, times, name, type,
                                                         RelPath(listedName), sName, archive);
    return !m_returnAtOnce;
  }
  const TBackupTask& t = Task();
  TFileWork f{info,  times,   name,    listedName,
              sName, destDir, archive, CopyFormOf(t, type, m_run.Copies().Encryption() != nullptr)};
  LocateCopy(call, f);
  if (waiting && !TakeWaitingFacts(call, f, *waiting, info, times)) return true;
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
    m_run.ShowElapsedTime();
    m_run.ShowTotalProgress(counters.TotalFiles + 1, counters.TotalBytes + info.Size,
                            counters.TotalFiles + 1, counters.TotalBytes + info.Size);
  }
  counters.TotalBytes += info.Size;
  ++counters.TotalFiles;
  return true;
}

void TFolderWalk::LocateCopy(const TDirCall& call, TFileWork& f) const {
  f.Ext = CopyExtension(Task(), f.Form);
  f.DName = JoinPath(f.DestDir, f.Name);
  f.EName = f.Ext.isEmpty() ? f.DName : f.DName + f.Ext;  // a plain copy shares the path
  f.DExist = call.FindDestFile(m_run.Disk(), f.Name, f.Ext, f.EName, f.Dest);
}

bool TFolderWalk::StartCopyOf(TDirCall& call, const TFileWork& f) {
  const bool destMade = m_destMade || IsSameDir(f.DestDir, m_run.CurrentDestFolder());
  const bool isShort = destMade && m_run.Copies().CopyIsShort(call, f.Info, m_run.ReadName(f.SName),
                                                              f.SName, f.EName);
  if (!m_run.Copies().BeginNextCopy(call, f.Info.Size, isShort)) {
    m_returnAtOnce = true;
    return false;
  }
  TRunCounters& counters = call.Counters;
  // The file about to be copied counts towards the total before the bar shows the files
  // done before it.
  m_run.ShowTotalProgress(counters.TotalFiles, counters.TotalBytes, counters.TotalFiles + 1,
                          counters.TotalBytes + f.Info.Size);
  if (Ui().Stopped()) return true;
  if (m_run.Simulated()) {
    m_run.NoteSimulatedCopy(f.SName, f.EName, f.DExist, f.Info.Size, counters);
    return true;
  }
  QString tName = f.EName;
  // Whether something may lie at the temporary name, as the folder's listing says
  // before this copy adds its own names to the ones looked up on the disk.
  bool tempMayExist = false;
  if (f.DExist) {
    tName = f.EName + QStringLiteral(".tmp");
    tempMayExist = call.MayExist(f.Name, f.Ext, u".tmp");
    if (tempMayExist && ExtFileExists(m_run.Disk(), tName, false)) {
      tName = f.EName + QStringLiteral(".~tmp");
      tempMayExist = call.MayExist(f.Name, f.Ext, u".~tmp");
    }
  }
  if (Log().CurrentLogMode() >= 3) LogCopyStart(f, tName);
  Ui().UpdatePrompt(TSourceSelection::ssFile, ActionHint(f.Form.Compressed, f.Form.Encrypted),
                    f.SName, f.Info.Size);
  ClearOtherForms(call, f);
  if (!IsSameDir(f.DestDir, m_run.CurrentDestFolder())) {
    switch (MakeDestFolder(call, f.DestDir, [&] { SetUpCopy(call.Copy, f, tName); })) {
      case TFolderMade::kMade:
        break;
      case TFolderMade::kFailed:
        ++counters.Errors;
        return false;
      case TFolderMade::kStopped:
        m_returnAtOnce = true;
        return false;
    }
    SetFolderTimes(f.DestDir, JoinPath(call.ASource, call.ASubDir), call);
    m_run.SetCurrentDestFolder(f.DestDir);
  }
  m_destMade = true;
  // A temporary name that the listing does not hold is not looked up on the disk: a
  // file that appeared there since still fails the copy rather than being replaced.
  if (f.DExist && (tempMayExist || !call.DestListed))
    ExtDeleteExistingFile(m_run.Disk(), tName, true);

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
  m_run.Copies().StartPooledCopy(call);
  return true;
}

void TFolderWalk::LogCopyStart(const TFileWork& f, const QString& tName) {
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
                          SafeFormat(ActionDescription(false, compressed, encrypted),
                                     RelPath(f.ListedName), SizeToText(true, f.Info.Size), tName) +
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

void TFolderWalk::ClearOtherForms(TDirCall& call, const TFileWork& f) {
  // The forms of the file that this method does not write go.
  static const QString kForms[] = {QString(), QStringLiteral(".zip"), QStringLiteral(".gz"),
                                   QStringLiteral(".gze"), QStringLiteral(".enc")};
  // The names this copy writes or deletes in the folder are looked up on the disk
  // from now on; with security copies, which may be kept beside them, every name. A
  // form that the listing shows is not there is neither deleted nor marked: nothing
  // changed under its name (in a first backup, no other form is there at all).
  for (const QString& form : kForms) {
    if (form == f.Ext) {
      call.Touch(f.Name, form);
    } else if (call.FormMayExist(f.Name, form)) {
      call.Touch(f.Name, form);
      ExtDeleteExistingFile(m_run.Disk(), f.DName + form, true);
    }
  }
  call.Touch(f.Name, f.Ext, u".tmp");
  call.Touch(f.Name, f.Ext, u".~tmp");
  if (Task().BakFiles) call.DestListed = false;
}

void TFolderWalk::SetUpCopy(TCopyProps& p, const TFileWork& f, const QString& tName) const {
  const TBackupTask& t = Task();
  p = TCopyProps{};
  p.Valid = true;
  p.SName = f.SName;
  p.RName = m_run.ReadName(f.SName);
  p.DName = f.DName;
  p.EName = f.EName;
  p.TName = tName;
  p.DDir = f.DestDir;
  p.Ext = f.Ext;
  p.SInfo = f.Info;
  if (f.Times.Valid)
    p.Timestamps = f.Times;
  else
    ExtGetFileTimestamps(m_run.Disk(), f.SName, true, p.Timestamps);
  p.DExist = f.DExist;
  p.Opened = f.Opened;
  p.LwTime = f.DExist ? f.Dest.FileTime : 0;
  std::uint16_t word = 0;
  if (f.Form.Compressed) word |= 1u << static_cast<int>(TCopyOption::coCompress);
  if (t.CompressAsZip) word |= 1u << static_cast<int>(TCopyOption::coZipCompress);
  if (t.Verify) word |= 1u << static_cast<int>(TCopyOption::coVerify);
  if (t.NoWriteCache) word |= 1u << static_cast<int>(TCopyOption::coNoCache);
  p.Options = TCopyOptions::FromWord(word);
}

void TFolderWalk::UpdateCopyAttributes(TDirCall& call, const TFileWork& f) {
  TTaskLog& log = Log();
  if (log.Takes(3))
    log.WriteToLog(3, SourceFacts(f.Info) + QStringLiteral(" -> ") + FileAttrToStr(f.Dest.Attr) +
                          u' ' + TimeStampToStr(f.Dest.DateTime));
  // The copy's archive bit stays set: copies keep no archive-store record.
  m_run.SetAttrWithLog(f.EName, f.Info.Attr | kFileAttributeArchive, false, kGroup);
  call.Touch(f.Name, f.Ext);
}

void TFolderWalk::ReportTooLarge(TDirCall& call, const TFileWork& f) {
  Log().WriteErrorToLog(
      1, kGroup,
      SafeFormat(Tr("File size exceeds maximum of 4GB for FAT32 destinations: \"%s\""),
                 RelPath(f.ListedName)) +
          QStringLiteral(" (") + SizeToText(true, f.Info.Size) + u')');
  call.Counters.BytesNotCopied += f.Info.Size;
  ++call.Counters.Errors;
}

void TFolderWalk::KeepUpToDateCopy(TDirCall& call, const TFileWork& f) {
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
    clearError = ExtChangeFileAttr(m_run.Disk(), f.SName, kFileAttributeArchive, true, false);
    if (clearError == 0) mark = QStringLiteral(" (A)");
  }
  if (clearError != 0 || (f.Archive && byArchive)) call.ArchKept = true;
  const auto upToDate = [&] {
    return SafeFormat(Tr("File at destination is up to date: \"%s\""), RelPath(f.ListedName)) +
           QStringLiteral(" (") + SizeToText(true, f.Info.Size) + u')' + mark;
  };
  if (log.CurrentLogMode() >= 3) {
    if (byArchive) {
      log.WriteToLog(3, kIndent + SafeFormat(Tr("Skipped - archive bit not set at source: \"%s\""),
                                             RelPath(f.ListedName)));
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

void TFolderWalk::SetFolderTimes(const QString& destDir, const QString& srcDir, TDirCall& call) {
  // From this folder up to the part it shares with the folder last written into, each
  // destination folder takes the times of its source folder.
  const QString common = CommonPath(destDir, m_run.CurrentDestFolder());
  QString dst = destDir;
  QString src = srcDir;
  for (;;) {
    if (!common.isEmpty() && DirsEqual(dst, common)) break;
    if (!IsInDir(call.ADest, dst) || IsSameDir(dst, call.ADest)) break;
    TFileTimestamps ts;
    if (ExtGetDirTimestamps(m_run.Disk(), src, true, ts)) {
      if (ExtSetDirTimestamps(m_run.Disk(), dst, ts, true, Task().CreationTime) != 0)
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

void TFolderWalk::DeleteOldSecurityCopies(TDirCall& call, const QString& destDir,
                                          const QString& name, const QString& ext) {
  const TSecSettings& sec = Task().BakSec;
  TRunFileOps ops = m_run.FileOps();
  const QString folder = m_run.Copies().SecurityFolder(destDir, call.ADest);
  const TDateTime limit =
      QtToDateTime(QDateTime(m_run.Now().date(), QTime())) - 7.0 * sec.AgeInWeeks;
  if (sec.MaxHist < 2) {
    if (!ExtDirectoryExists(m_run.Disk(), folder, true)) return;
    const bool plainFolder = sec.DirMode != TSecDirMode::sdNone && sec.FileSuffix.isEmpty();
    const QString mask = plainFolder ? QString() : BakSuffixMask(u'.' + sec.FileSuffix);
    ops.DeleteOldFiles(folder, InsertSuffix(name, mask) + ext, limit);
    return;
  }
  const QString s = u'.' + sec.FileSuffix;
  const int width = HistoryWidth(sec.MaxHist);
  for (int n = sec.MaxHist; n >= sec.MinHist && n >= 1; --n) {
    QString copy = HistoryName(folder, name, s, ext, n, width);
    if (n < 10 && !ExtFileExists(m_run.Disk(), copy, false))
      copy = HistoryName(folder, name, s, ext, n, 1);
    if (ExtFileExists(m_run.Disk(), copy, false) &&
        ExtGetFileAge(m_run.Disk(), copy, false) <= limit)
      ops.FileDelete(copy);
  }
}
