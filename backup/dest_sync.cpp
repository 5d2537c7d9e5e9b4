/*
 * Removes from a destination folder what its source no longer accounts for, or renames it aside as
 * a dated copy when the task has SyncFiles set. SyncFolderLocal sets the root and the tops of the
 * two deleters, counts the files if that was not done yet, and walks the tree through
 * SyncDirectory. For each folder, OpenFolder reads both listings and SyncOpenedFolder then handles
 * the subfolders, the files, the emptied security folders and at last the folder itself, in that
 * order. A folder's state travels in its TFolderPass, while the examined and deleted counts are
 * handed down through the whole walk. DeleteOldSecurityFolders stands apart and removes dated
 * security folders past their age.
 */
#include "backup/dest_sync.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "backup/backup_run.h"
#include "backup/emptied_security_paths.h"
#include "backup/sync_count.h"
#include "backup/sync_examine.h"
#include "backup/sync_listing.h"
#include "foundation/destinations.h"
#include "foundation/file_error.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "platform/file_attributes.h"
#include "platform/volume_system.h"
#include "platform/win_error.h"
#include "task/selection_rules.h"

namespace {

// The group under which the synchronisation logs its errors; DeleteOldSecurityFolders uses a group
// of its own.
const QString kGroup = QStringLiteral("S");
const QString kIndent = QStringLiteral("      ");

// The log level and indent of a removal line: level 3 with the indent mark, else
// level 2 with blanks.
QString RemovalIndent(const TTaskLog& log) { return IndentMark(log.CurrentLogMode()); }

// The path is made canonical first, so that a destination reached through a link still equals its
// entry in the mount table.
bool IsMountPoint(const QString& folder) {
  const QString real = QDir(folder).canonicalPath();
  for (const TMountEntry& mount : DefaultVolumeSystem().Mounts())
    if (mount.mountPoint == real) return true;
  return false;
}

// Files of a destination tree (links counted as files, never followed).
int CountTreeFiles(const QString& folder) {
  QList<TSyncEntry> entries;
  // The return code is not looked at: the number goes into log lines and counters and does not
  // decide what is removed.
  ReadSyncListing(folder, entries, false);
  int n = 0;
  // A folder adds only what it holds, so an empty one adds 0. Two files, a link to a folder and a
  // subfolder with three files give 2 + 1 + 3 = 6.
  for (const TSyncEntry& e : entries)
    n += e.IsDir && !e.IsLink ? CountTreeFiles(JoinPath(folder, e.Name)) : 1;
  return n;
}

// The trash is used for folders only on local file systems outside the FAT family,
// where the desktop's trash can take them whole.
bool FolderTrashWorks(const QString& folder) {
  // Where this says no, RemoveOrphanFolder deletes the folder outright although the task asks for
  // the trash.
  switch (GetFileSystemType(folder)) {
    case TFileSystem::fsFat:
    case TFileSystem::fsExtFat:
    case TFileSystem::fsRemote:
    case TFileSystem::fsNotAvail:
      return false;
    default:
      return true;
  }
}

}  // namespace

TDestSync::TDestSync(TBackupRun& run, TDestSyncHooks hooks)
    : m_run(run),
      m_hooks(std::move(hooks)),
      m_selector(run.Task().CmdTmPeriod, run.Task().LastBackupTime,
                 std::floor(QtToDateTime(run.Now()))),
      m_deletions(run.Disk()),
      m_securityDeletions(run.Disk()) {}

// Gives the folder directly below baseDir on the way to dest: with base "/b", both "/b/docs/x" and
// "/b/docs" give "/b/docs". BackupCopyFolders looks for the dated security folders in the same
// place.
QString DatedSecurityRoot(const QString& baseDir, const QString& dest) {
  const QString rel = MakeRelativePath(baseDir, dest);
  const qsizetype slash = rel.indexOf(u'/');
  return JoinPath(baseDir, slash < 0 ? rel : rel.left(slash));
}

// Shortens paths for the log, but RemoveOrphanFolder also deletes by the result, so m_destRoot
// must be the root of the current walk. SyncFolderLocal sets it first.
QString TDestSync::RelToRoot(const QString& path) const {
  return MakeRelativePath(m_destRoot, path);
}

// Goes from the extension to the name filter to the file's details. An entry without a filter
// selects nothing. A null info means that only the name is known, as when counting, and the
// details are then left out of the answer.
bool TDestSync::SelectsFile(const TExtensionList& entry, const QString& name,
                            const TFileInfo* info) const {
  QString type;
  if (!ExtensionMatches(name, entry, type)) return false;
  if (!entry.FFilter || !entry.FFilter->MatchesFilter(name)) return false;
  if (!info) return true;
  return m_selector.FileInfoMatches(*info, entry);
}

QString SyncDeletedText(int n) {
  if (n == 0) return Tr("No files deleted");
  if (n == 1) return Tr("1 file deleted");
  return SafeFormat(Tr("%u files deleted"), n);
}

// Checks the source before anything is compared, since with a missing source folder everything at
// the destination would look orphaned. False means that the failure is already logged, mailed and
// counted. After true the caller owes a call of EndFolderSync, which allows pausing again.
bool BeginFolderSync(TBackupRun& run, const TDestSyncHooks& hooks, const QString& source,
                     const QString& dest) {
  TTaskLog& log = run.Log();
  IRunUi& ui = run.Ui();
  if (!ExtDirectoryExists(run.Disk(), source, true)) {
    const QString text = Tr("Synchronize") + QStringLiteral(" - ") +
                         SafeFormat(DirErrorMessage(kErrorPathNotFound), source);
    if (hooks.mayPrompt && !run.Task().SkipDir) ui.ShowProgressError(text);
    hooks.addToMail(QStringLiteral("  *** ") + text);
    log.WriteErrorToLog(1, kGroup, text, static_cast<int>(kErrorPathNotFound));
    ++run.Counters().Errors;
    return false;
  }
  const QString line = QStringLiteral("  ->  ") + Tr("Synchronize") + QStringLiteral(": ") + dest;
  hooks.addToMail(line);
  log.WriteToLog(line);
  ui.UpdatePrompt(TSourceSelection::ssDir, Tr("is being synchronized"), dest, 0);
  ui.SetStepProgress(0);
  ui.SetPauseEnabled(false);
  return true;
}

// The status line with the number of deletions is written after a failure too, because part of the
// work may have been done by then; the warning only follows it.
void EndFolderSync(TBackupRun& run, const TDestSyncHooks& hooks, int deleted, bool ok) {
  const QString status = QStringLiteral("    => ") + Tr("Status: ") + SyncDeletedText(deleted);
  hooks.addToMail(status);
  run.Log().WriteToLog(status);
  if (!ok) {
    const QString warning =
        QStringLiteral("  *** ") + Tr("Warning: There were errors during synchronization!");
    hooks.addToMail(warning);
    run.Log().WriteToLog(warning);
  }
  run.Ui().SetStepProgress(0);
  run.Ui().SetPauseEnabled(true);
}

bool TDestSync::SyncFolderLocal(TExtensionList& entry, const QString& source, const QString& dest) {
  IRunUi& ui = m_run.Ui();
  m_destRoot = dest;
  // Whatever goes is reached from the destination folder, never through a link below it.
  m_deletions.SetTop(dest);
  // Security copies get a wider top than the files: in some modes their folder lies beside or
  // above the destination folder, though still below the run's base folder.
  m_securityDeletions.SetTop(m_run.RunBaseFolder());
  if (!BeginFolderSync(m_run, m_hooks, source, dest)) return false;
  // Zero stands for "not counted yet". The count serves the hint shown to the user, not the choice
  // of what goes.
  if (entry.SyncCount == 0) {
    ui.WriteStatus(2, Tr("Found: ") + FileCountStr(0, false));
    CountSyncFiles(dest, entry, QString());
  }
  ui.SetActionHint(Tr("is being synchronized") + QStringLiteral(" (") +
                   FileCountStr(entry.SyncCount, false) + u')');
  int examined = 0;
  int deleted = 0;
  const bool ok =
      SyncDirectory(source, dest, entry, examined, deleted, false, false, QString(), QString());
  // The number really examined replaces the count made beforehand. If it is 0, the next call
  // counts again.
  entry.SyncCount = static_cast<std::uint32_t>(examined);
  EndFolderSync(m_run, m_hooks, deleted, ok);
  return ok;
}

// When two sources share one destination folder, the files of the other would look like orphans of
// this one, so nothing may be deleted there. The refusal is logged and mailed but adds nothing to
// the error counter.
bool TDestSync::MaySync(std::size_t index, const QString& dest) {
  if (!SharesDestFolder(m_run.Task(), index)) return true;
  const QString line =
      QStringLiteral("  *** ") + Tr("Synchronize") + QStringLiteral(" - ") +
      SafeFormat(Tr("Another source folder is backed up into \"%s\": nothing was deleted there"),
                 dest);
  m_hooks.addToMail(line);
  m_run.Log().WriteToLog(line);
  return false;
}

// The walk itself is in the free function of the same name; without the "::" the call below would
// find this member instead. It reaches the disk, the selection, the stop button and the display
// only through the four functions in seams.
void TDestSync::CountSyncFiles(const QString& destRoot, TExtensionList& entry,
                               const QString& destSub) {
  IRunUi& ui = m_run.Ui();
  const TSyncCountSeams seams{
      // Counting needs names and kinds only, which the folder listing gives without a
      // status call per entry.
      [](const QString& dir, QList<TSyncEntry>& entries) {
        return ReadSyncListing(dir, entries, false) == 0;
      },
      [&](const QString& name) { return SelectsFile(entry, name, nullptr); },
      [&ui] { return ui.Stopped(); },
      [&ui](const QString& dir, std::uint32_t count) { ShowSyncCount(ui, dir, count); }};
  ::CountSyncFiles(m_run.Task(), entry, destSub.isEmpty() ? destRoot : JoinPath(destRoot, destSub),
                   seams, entry.SyncCount);
}

// Makes the pass for one folder and runs it to its end. The two full paths are worked out here
// once, and an empty sub path means the root itself.
bool TDestSync::SyncDirectory(const QString& srcRoot, const QString& destRoot,
                              TExtensionList& entry, int& examined, int& deleted, bool deleteAll,
                              bool selected, const QString& srcSub, const QString& destSub) {
  TOpenedFolder folder = OpenFolder(std::make_unique<TFolderPass>(
      TFolderPass{srcRoot, destRoot, entry, examined, deleted, deleteAll, selected, srcSub, destSub,
                  srcSub.isEmpty() ? srcRoot : JoinPath(srcRoot, srcSub),
                  destSub.isEmpty() ? destRoot : JoinPath(destRoot, destSub)}));
  return SyncOpenedFolder(folder);
}

void TDestSync::CountRefusedLink(std::uint32_t code) {
  // A link in the place of a folder of the destination is no failure of the disk to
  // be warned about but a refusal: the run fails.
  if (code == kErrorCantResolveFileName) ++m_run.Counters().Errors;
}

// Answers for the whole task, not for a single file. When it is false, SyncSubfolders opens no
// folder ahead, and FileExamination leaves Remove and Removed empty, so that each file goes
// through its full handling in turn.
bool TDestSync::RemovesByName() const {
  // A file goes by its name alone unless it is kept, goes to the trash or takes its
  // backup security copies with it.
  const TBackupTask& t = m_run.Task();
  return !t.SyncFiles && !t.UseRecycler && (!t.BakFiles || t.BakSec.DirMode == TSecDirMode::sdNone);
}

// Only reads: it neither logs nor deletes, which is why it can run before the folder's turn has
// come. It returns at the first obstacle, and pass.Sources is set only if there was none, so
// SrcCode, DestCode and EmptySource must be checked before the pass is used.
TDestSync::TOpenedFolder TDestSync::OpenFolder(std::unique_ptr<TFolderPass> pass) {
  TOpenedFolder folder;
  folder.Pass = std::move(pass);
  TFolderPass& p = *folder.Pass;
  QList<TSyncEntry> sources;
  // The selection of modes 2 and 3 judges a source file by its details too.
  if (!p.DeleteAll) folder.SrcCode = ReadSyncListing(p.SrcDir, sources, m_run.Task().SyncMode >= 2);
  if (folder.SrcCode != 0) return folder;
  // Synchronisation copies are named after their file's time.
  folder.DestCode = ReadSyncListing(p.DestDir, p.Dest, m_run.Task().SyncFiles);
  if (folder.DestCode != 0) return folder;
  // An empty source root facing a filled destination would turn everything there into orphans, so
  // SyncOpenedFolder refuses it. Below the root an empty source folder is nothing unusual and is
  // compared like others.
  folder.EmptySource = p.DestSub.isEmpty() && sources.isEmpty() && !p.Dest.isEmpty();
  if (folder.EmptySource) return folder;
  p.Sources = std::make_unique<TSyncSources>(sources, m_run.Task(), m_hooks.encrypted);
  // The mount table is asked only when the listing holds a name such as "lost+found" or
  // ".Trash-1000"; for other folders the lookup is spared.
  bool systemNames = false;
  for (const TSyncEntry& e : p.Dest)
    systemNames |=
        e.Name == QLatin1String("lost+found") || e.Name.startsWith(QLatin1String(".Trash"));
  p.Folder = {p.SrcDir, p.DestSub.isEmpty(), p.Selected, p.DeleteAll,
              systemNames && IsMountPoint(p.DestDir)};
  return folder;
}

void TDestSync::BeginFilesAhead(TOpenedFolder& folder) {
  TFolderPass& p = *folder.Pass;
  // Only a selected subfolder without subfolders of its own: its files are examined
  // whatever becomes of the folders before it.
  if (folder.SrcCode != 0 || folder.DestCode != 0 || folder.EmptySource || p.DestSub.isEmpty() ||
      !p.Selected || std::any_of(p.Dest.begin(), p.Dest.end(), [](const TSyncEntry& e) {
        return e.IsDir && !e.IsLink;
      }))
    return;
  // The examination and its callbacks hold the pass by reference. The pass lives on the heap
  // behind folder.Pass, so it keeps its address when the TOpenedFolder is moved into and out of
  // the slot in SyncSubfolders.
  auto files = std::make_unique<TSyncFileExam>(m_run, p, FileExamination(p));
  // An examination that can remove nothing ahead is dropped, and SyncFiles makes a new one when
  // the folder's turn comes.
  if (files->RemovesAhead()) folder.Files = std::move(files);
}

bool TDestSync::SyncOpenedFolder(TOpenedFolder& folder) {
  TTaskLog& log = m_run.Log();
  TFolderPass& pass = *folder.Pass;
  log.WriteToLog(3, kIndent + SafeFormat(Tr("Current directory: \"%s\""), pass.DestDir));
  // What the source holds is not known: nothing of this folder may go.
  if (folder.SrcCode != 0 || folder.DestCode != 0) {
    log.WriteErrorToLog(
        2, kGroup,
        Tr("Error scanning directory: ") + (folder.SrcCode != 0 ? pass.SrcDir : pass.DestDir),
        static_cast<int>(folder.SrcCode != 0 ? folder.SrcCode : folder.DestCode));
    return false;
  }
  if (folder.EmptySource) {
    log.WriteToLog(
        QStringLiteral("  *** ") + Tr("Synchronize") + QStringLiteral(" - ") +
        SafeFormat(Tr("The source folder \"%s\" is empty: nothing was deleted at the destination"),
                   pass.SrcDir));
    return false;
  }
  // Subfolders come first, because this folder can be removed as empty only after they are gone.
  // If one of them fails, the files here stay as they are; the files of a subfolder outside the
  // selection stay in any case.
  const bool subfoldersOk = SyncSubfolders(pass);
  // Files whose removal has begun are examined also after a stop, which owes their lines.
  if (folder.Files ||
      (subfoldersOk && !m_run.Ui().Stopped() && (pass.DestSub.isEmpty() || pass.Selected)))
    SyncFiles(pass, folder.Files.get());
  // The store's records of deleted files go while their folder is there to be named.
  m_deletions.Flush();
  // Must come before RemoveEmptiedFolder: an empty security folder inside this one would otherwise
  // keep it from being empty. Both calls can clear pass.Ok, so the result is formed after them.
  RemoveEmptiedSecurityPaths(pass);
  RemoveEmptiedFolder(pass);
  return pass.Ok && subfoldersOk;
}

// The source side uses the name that the verdict found there and the destination side the name in
// its own listing. The two need not be equal, hence two sub paths that grow side by side.
TDestSync::TOpenedFolder TDestSync::OpenSubfolder(TFolderPass& pass, const TSyncEntry& dest,
                                                  const TSyncVerdict& v) {
  const QString destSub = JoinPath(pass.DestSub, dest.Name);
  const QString srcSub = JoinPath(pass.SrcSub, v.SourceName);
  return OpenFolder(std::make_unique<TFolderPass>(TFolderPass{
      pass.SrcRoot, pass.DestRoot, pass.Entry, pass.Examined, pass.Deleted, false, v.Selected,
      srcSub, destSub, JoinPath(pass.SrcRoot, srcSub), JoinPath(pass.DestRoot, destSub)}));
}

bool TDestSync::SyncSubfolders(TFolderPass& pass) {
  const TBackupTask& t = m_run.Task();
  const TSyncSelect select = [&](const QString& n, const TFileInfo* i) {
    return SelectsFile(pass.Entry, n, i);
  };
  // The subfolders and what each deserves, decided at once (a decision reads no disk),
  // so that the next one entered can be opened while one is in work.
  std::vector<std::pair<qsizetype, TSyncVerdict>> subfolders;
  for (qsizetype i = 0; i < pass.Dest.size(); ++i) {
    const TSyncEntry& d = pass.Dest[i];
    if (d.IsDir && !d.IsLink)
      subfolders.emplace_back(
          i, DecideSyncEntry(d, *pass.Sources, pass.Folder, t, pass.Entry, select));
  }
  // The next subfolder entered, opened ahead with its files' removals begun, so that
  // they go on while the one before it is synchronised: one folder at a time.
  std::optional<TOpenedFolder> next;
  std::size_t nextAt = 0;
  // Looks past the subfolders that are not entered. With the verdicts enter, stay, enter, index 2
  // is opened while index 0 is in work; index 1 leaves it waiting, and at index 2 it is taken over
  // and the search goes on behind it. nextAt tells whose turn the waiting folder is.
  const auto openNext = [&](std::size_t after) {
    if (!RemovesByName()) return;
    for (std::size_t k = after + 1; k < subfolders.size(); ++k) {
      if (subfolders[k].second.Action != TSyncAction::saEnters) continue;
      next = OpenSubfolder(pass, pass.Dest[subfolders[k].first], subfolders[k].second);
      BeginFilesAhead(*next);
      nextAt = k;
      return;
    }
  };
  bool ok = true;
  for (std::size_t k = 0; k < subfolders.size(); ++k) {
    const TSyncEntry& d = pass.Dest[subfolders[k].first];
    const TSyncVerdict& v = subfolders[k].second;
    // A waiting folder that has Files holds no subfolders of its own (see BeginFilesAhead), so
    // finishing it here goes straight to its files and enters nothing new. The false result keeps
    // the folders above from starting on their files.
    if (m_run.Ui().Stopped()) {
      // What was removed ahead is still logged and counted.
      if (next && next->Files) SyncOpenedFolder(*next);
      return false;
    }
    // Goes up for each subfolder taken up, including those that stay, and down again when
    // HandleOrphanFolder has taken one away. Above zero it keeps RemoveEmptiedFolder from touching
    // this folder.
    ++pass.Subfolders;
    LogKeptSecurityFolder(m_run, pass, d, v);
    if (v.Action == TSyncAction::saStays) continue;
    if (v.Action == TSyncAction::saEnters) {
      // The exchange leaves next empty. Moving out of the optional alone would leave it holding a
      // moved-from folder, and the test below would then never open another one ahead.
      TOpenedFolder folder = next && nextAt == k ? std::move(*std::exchange(next, std::nullopt))
                                                 : OpenSubfolder(pass, d, v);
      if (!next) openNext(k);
      // With &= the call is made even after an earlier failure; "ok && ..." would skip the
      // remaining subfolders. The failure still counts, as SyncOpenedFolder then leaves this
      // folder's own files alone.
      ok &= SyncOpenedFolder(folder);
      if (!v.OrphanIfLeaf) continue;
      // Read afresh, because the pass through the folder may have removed folders that its first
      // listing showed. One that still holds a folder is no leaf and stays.
      QList<TSyncEntry> inside;
      ReadSyncListing(JoinPath(pass.DestDir, d.Name), inside, false);
      if (std::any_of(inside.begin(), inside.end(), [](const TSyncEntry& e) { return e.IsDir; }))
        continue;
    }
    if (HandleOrphanFolder(pass, d))
      --pass.Subfolders;
    else
      ok = false;
  }
  return ok;
}

// Bundles what is to happen to a file that must go. The callbacks refer to the pass, which has to
// outlive the result. The third one does the whole job at once, while Remove and Removed split it
// in two for removal ahead.
TSyncFileExamination TDestSync::FileExamination(TFolderPass& pass) {
  const bool keepCopies = m_run.Task().SyncFiles;
  TSyncFileExamination how{
      Tr("File at destination is being examined: \"%s\""),
      [this, &pass](const QString& n, const TFileInfo* i) { return SelectsFile(pass.Entry, n, i); },
      [this, &pass, keepCopies](const TSyncEntry& d, const TSyncVerdict& v) {
        return keepCopies ? KeepSyncCopy(pass, d, v) : RemoveFile(pass, d, v);
      },
      {},
      {}};
  // A file that goes by its name alone may be removed ahead.
  if (RemovesByName()) {
    // Only the deletion, without log line or counter, since it may happen while another folder is
    // being synchronised. Removed reports it when this folder has its turn, which keeps the log in
    // order.
    how.Remove = [this, &pass](const TSyncEntry& d) {
      return m_deletions.Remove(JoinPath(pass.DestDir, d.Name));
    };
    // The verdict is not needed here: it would serve to find the file's security copies, and
    // RemovesByName rules those out. The store's record is given up only when the deletion
    // succeeded.
    how.Removed = [this, &pass](const TSyncEntry& d, const TSyncVerdict&, std::uint32_t code) {
      if (code == 0) m_deletions.Forget(JoinPath(pass.DestDir, d.Name));
      return FileRemoved(pass, d, code);
    };
  }
  return how;
}

void TDestSync::SyncFiles(TFolderPass& pass, TSyncFileExam* begun) {
  m_run.Log().WriteToLog(3, kIndent + SafeFormat(Tr("Scan for files in \"%s\""), pass.DestDir));
  if (begun)
    begun->Run();
  else
    ExamineSyncFiles(m_run, pass, FileExamination(pass));
}

bool TDestSync::RemoveFile(TFolderPass& pass, const TSyncEntry& dest, const TSyncVerdict& v) {
  TTaskLog& log = m_run.Log();
  const QString path = JoinPath(pass.DestDir, dest.Name);
  // Security copies are looked up by the name without the method's extension: "a.txt.gz" with the
  // extension ".gz" is passed as "a.txt" and ".gz".
  DeleteBackupCopiesOf(pass, dest.Name.chopped(v.Ext.size()), v.Ext);
  if (!m_run.Task().UseRecycler) return FileRemoved(pass, dest, m_deletions.Delete(path));
  const auto code = static_cast<int>(m_deletions.Trash(path));
  // Code 2 is let through here and counts as a file moved to the trash; RemoveOrphanFolder accepts
  // only 0 for a folder.
  if (code != 0 && code != 2) {
    log.WriteErrorToLog(2, kGroup, SafeFormat(Tr("Error deleting file: \"%s\""), path), code);
    CountRefusedLink(static_cast<std::uint32_t>(code));
    return false;
  }
  log.WriteToLog(log.CurrentLogMode() >= 3 ? 3 : 2,
                 RemovalIndent(log) +
                     SafeFormat(Tr("File was moved to Recycle Bin: \"%s\""), RelToRoot(path)));
  ++pass.Deleted;
  ++m_run.Counters().DeletedFiles;
  return true;
}

// Turns the code of a deletion into the log line and the counts, for files deleted on the spot and
// for those removed ahead alike. pass.Deleted serves the status line of this synchronisation,
// DeletedFiles the whole run.
bool TDestSync::FileRemoved(TFolderPass& pass, const TSyncEntry& dest, std::uint32_t code) {
  TTaskLog& log = m_run.Log();
  const QString path = JoinPath(pass.DestDir, dest.Name);
  // A link goes as a link: the file it points at is left alone.
  if (!m_run.FileOps().FileDeleted(pass.DestDir, path, code)) {
    CountRefusedLink(code);
    return false;
  }
  log.WriteToLog(log.CurrentLogMode() >= 3 ? 3 : 2,
                 RemovalIndent(log) + SafeFormat(Tr("File was deleted: \"%s\""), RelToRoot(path)));
  ++pass.Deleted;
  ++m_run.Counters().DeletedFiles;
  return true;
}

// Finds where the backup security copies for this folder's files lie: each of Folders, followed by
// Inside. With base "/b", root "/b/docs/x", folder "/b/docs/x/y" and k "_old", sdSubDir gives
// "/b/docs/x/y/_old", sdSepDir "/b/docs/x/_old" and "y", sdRootDir "/b/_old" and "docs/x/y",
// sdRootDrive "/b/docs/_old" and "x/y". The dated mode can give several folders, or none.
TDestSync::TSecurityPaths TDestSync::BackupCopyFolders(const TFolderPass& pass) const {
  const TSecSettings& sec = m_run.Task().BakSec;
  const QString k = sec.DirPrefix + sec.DirSuffix;
  const QString& base = m_run.RunBaseFolder();
  const QString rel = MakeRelativePath(base, pass.DestDir);
  const qsizetype slash = rel.indexOf(u'/');
  const QString first = slash < 0 ? rel : rel.left(slash);
  const QString rest = slash < 0 ? QString() : rel.mid(slash + 1);
  TSecurityPaths paths;
  switch (sec.DirMode) {
    case TSecDirMode::sdNone:
      break;
    case TSecDirMode::sdSubDir:
      paths.Folders << JoinPath(pass.DestDir, k);
      break;
    case TSecDirMode::sdSepDir:
      paths.Folders << JoinPath(pass.DestRoot, k);
      paths.Inside = pass.DestSub;
      break;
    case TSecDirMode::sdRootDir:
      paths.Folders << JoinPath(base, k);
      paths.Inside = rel;
      break;
    default: {
      const QString top = JoinPath(base, first);
      paths.Inside = rest;
      if (sec.DirMode == TSecDirMode::sdRootDrive) {
        paths.Folders << JoinPath(top, k);
        break;
      }
      QList<TSyncEntry> dated;
      ReadSyncListing(top, dated, false);
      for (const TSyncEntry& e : dated)
        if (e.IsDir && !e.IsLink &&
            MatchesFileMask(k + QStringLiteral("-????"
                                               "-??"
                                               "-??"),
                            e.Name))
          paths.Folders << JoinPath(top, e.Name);
    }
  }
  return paths;
}

void TDestSync::DeleteBackupCopiesOf(TFolderPass& pass, const QString& name, const QString& ext) {
  const TBackupTask& t = m_run.Task();
  // The same condition stands in RemovesByName. The two have to agree: files removed ahead do not
  // come through here, so their security copies would be left behind.
  if (!t.BakFiles || t.BakSec.DirMode == TSecDirMode::sdNone) return;
  const TSecurityPaths paths = BackupCopyFolders(pass);
  // The suffix mask goes into the bare name and the method's extension is added last, so that only
  // copies made with the same extension match.
  const QString mask = InsertSuffix(name, u'.' + BakSuffixMask(t.BakSec.FileSuffix)) + ext;
  for (const QString& folder : paths.Folders) {
    const QString dir = paths.Inside.isEmpty() ? folder : JoinPath(folder, paths.Inside);
    QList<TSyncEntry> copies;
    ReadSyncListing(dir, copies, false);
    for (const TSyncEntry& c : copies)
      if (!c.IsDir && MatchesFileMask(mask, c.Name))
        m_run.FileOps().FileDelete(pass.DestDir, JoinPath(dir, c.Name), &m_securityDeletions);
  }
}

void TDestSync::RemoveEmptiedSecurityPaths(TFolderPass& pass) {
  if (!RemovesEmptiedSecurityPaths(m_run.Task(), pass.DestDir, m_run.Ui().Stopped())) return;
  const TSecurityPaths paths = BackupCopyFolders(pass);
  // Only the counterpart of this very folder is looked at inside each security folder. Its parents
  // are looked at when the passes of the parent folders end, so an emptied branch goes from the
  // bottom up.
  for (const QString& folder : paths.Folders) {
    const QString dir = paths.Inside.isEmpty() ? folder : JoinPath(folder, paths.Inside);
    // A link is passed over even if it leads to an empty folder, and a security folder that still
    // holds something stays.
    if (!ExtDirectoryExists(m_run.Disk(), dir, false) || ExtIsReparsePoint(m_run.Disk(), dir) ||
        !ExtIsEmptyDir(dir))
      continue;
    if (const std::uint32_t code = m_securityDeletions.RemoveFolder(dir)) {
      m_run.Log().WriteErrorToLog(2, kGroup,
                                  SafeFormat(Tr("Error deleting directory: \"%s\""), dir),
                                  static_cast<int>(code));
      pass.Ok = false;
      continue;
    }
    m_run.Log().WriteToLog(3, kIndent + SafeFormat(Tr("Empty directory was deleted: \"%s\""), dir));
    // A security folder inside this folder was one of its subfolders.
    if (DirsEqual(GetParentDir(dir), pass.DestDir)) --pass.Subfolders;
  }
}

// The counterpart of BackupCopyFolders for synchronisation copies. With base "/b", root
// "/b/docs/x", folder "/b/docs/x/y" and s "_sync", sdSepDir gives "/b/docs/x/_sync/y", sdRootDrive
// "/b/docs/_sync/x/y" and the last case "/b/_sync/docs/x/y". With sdNone it is the folder itself,
// which the callers recognise with DirsEqual and do not create.
QString TDestSync::SyncCopyFolder(const QString& destRoot, const QString& destDir,
                                  const QString& destSub) const {
  const TBackupTask& t = m_run.Task();
  const QString s = t.SyncSec.DirPrefix + ProgramSecCopySettings().SyncSuffix;
  const QString& base = m_run.RunBaseFolder();
  const QString rel = MakeRelativePath(base, destDir);
  const qsizetype slash = rel.indexOf(u'/');
  switch (t.SyncSec.DirMode) {
    case TSecDirMode::sdNone:
      return destDir;
    case TSecDirMode::sdSubDir:
      return JoinPath(destDir, s);
    case TSecDirMode::sdSepDir:
      return JoinPath(JoinPath(destRoot, s), destSub);
    case TSecDirMode::sdRootDrive:
      return JoinPath(JoinPath(JoinPath(base, slash < 0 ? rel : rel.left(slash)), s),
                      slash < 0 ? QString() : rel.mid(slash + 1));
    default:
      return JoinPath(JoinPath(base, s), rel);
  }
}

bool TDestSync::KeepSyncCopy(TFolderPass& pass, const TSyncEntry& dest, const TSyncVerdict& v) {
  const TBackupTask& t = m_run.Task();
  TTaskLog& log = m_run.Log();
  const QString folder = SyncCopyFolder(pass.DestRoot, pass.DestDir, pass.DestSub);
  if (!DirsEqual(folder, pass.DestDir) && !m_run.CreateDirWithLog(folder, kGroup, true))
    return false;
  // The name of the source is preferred; without one, the destination's name less the method's
  // extension serves. The extension is put back at the very end, behind the time suffix.
  const QString base = v.SourceName.isEmpty() ? dest.Name.chopped(v.Ext.size()) : v.SourceName;
  const QString newName =
      JoinPath(folder, MakeSyncCopyName(base, t.SyncSec.FileSuffix, dest.Info.DateTime) + v.Ext);
  const QString oldName = JoinPath(pass.DestDir, dest.Name);
  TRunFileOps ops = m_run.FileOps();
  // The new name comes from the file's own time, so an earlier run may have left a copy with the
  // same name. It is cleared away first; if that fails, the rename below decides and reports.
  ops.FileDelete(newName);
  int errors = 0;
  int warnings = 0;
  if (ops.FileRename(oldName, newName, errors, warnings) > 0) {
    log.WriteErrorToLog(
        2, kGroup,
        SafeFormat(Tr("Error renaming %s: \"%s\" to \"%s\""), Tr("File"), oldName, newName));
    return false;
  }
  log.WriteToLog(2,
                 RemovalIndent(log) + SafeFormat(Tr("%s was renamed: \"%s\" to \"%s\""), Tr("File"),
                                                 RelToRoot(oldName), RelToRoot(newName)));
  // Counted as deleted although its content is kept, because the file has gone from its place.
  ++pass.Deleted;
  ++m_run.Counters().DeletedFiles;
  return true;
}

// Starts the deletion at the base folder where it can and names the rest relative to it: with base
// "/b", "/b/docs/old" becomes "/b" and "docs/old". A path outside the base, or the base itself, is
// passed whole with an empty relative part.
bool TDestSync::DeleteTreeBelowBase(const QString& path, int& removed, const QString& gMsg) {
  const QString& base = m_run.RunBaseFolder();
  const bool below = IsInDir(base, path) && !DirsEqual(base, path);
  return m_run.FileOps().DeleteDestTree(below ? base : path,
                                        below ? MakeRelativePath(base, path) : QString(), removed,
                                        false, true, true, gMsg);
}

bool TDestSync::HandleOrphanFolder(TFolderPass& pass, const TSyncEntry& dest) {
  // Counted before anything happens, since after the rename or the deletion the old path has
  // nothing left to count.
  const int files = CountTreeFiles(JoinPath(pass.DestDir, dest.Name));
  return m_run.Task().SyncFiles ? KeepOrphanFolder(pass, dest, files)
                                : RemoveOrphanFolder(pass, dest, files);
}

bool TDestSync::KeepOrphanFolder(TFolderPass& pass, const TSyncEntry& dest, int files) {
  const TBackupTask& t = m_run.Task();
  TTaskLog& log = m_run.Log();
  const QString folder = SyncCopyFolder(pass.DestRoot, pass.DestDir, pass.DestSub);
  if (!DirsEqual(folder, pass.DestDir) && !m_run.CreateDirWithLog(folder, kGroup, true))
    return false;
  const QString oldName = JoinPath(pass.DestDir, dest.Name);
  const QString newName =
      JoinPath(folder, t.SyncSec.DirPrefix + dest.Name +
                           ExpandSyncDirSuffix(t.SyncSec.DirSuffix, dest.Info.DateTime));
  int removed = 0;
  // Whatever already has the new name, file or folder, makes room first. Its files are not added
  // to the counts, and the result is left to the rename to show.
  if (ExtFileExists(m_run.Disk(), newName, false) ||
      ExtDirectoryExists(m_run.Disk(), newName, false))
    DeleteTreeBelowBase(newName, removed, kGroup);
  int errors = 0;
  int warnings = 0;
  if (m_run.FileOps().FileRename(oldName, newName, errors, warnings) > 0) {
    log.WriteErrorToLog(
        2, kGroup,
        SafeFormat(Tr("Error renaming %s: \"%s\" to \"%s\""), Tr("Directory"), oldName, newName));
    return false;
  }
  log.WriteToLog(2, RemovalIndent(log) + SafeFormat(Tr("%s was renamed: \"%s\" to \"%s\""),
                                                    Tr("Directory") + FileCountStr(files, true),
                                                    RelToRoot(oldName), RelToRoot(newName)));
  // The whole tree moved in one step and its files were not examined one by one, so they are added
  // to the examined files as well as to the deleted ones.
  pass.Deleted += files;
  pass.Examined += files;
  m_run.Counters().DeletedFiles += files;
  return true;
}

bool TDestSync::RemoveOrphanFolder(TFolderPass& pass, const TSyncEntry& dest, int files) {
  TTaskLog& log = m_run.Log();
  const QString path = JoinPath(pass.DestDir, dest.Name);
  const QString indent = RemovalIndent(log);
  const int level = log.CurrentLogMode() >= 3 ? 3 : 2;
  // Both conditions are needed: with the trash wanted but not usable for folders on this file
  // system, the folder is deleted for good.
  if (m_run.Task().UseRecycler && FolderTrashWorks(pass.DestDir)) {
    const auto code = static_cast<int>(m_deletions.Trash(path));
    if (code != 0) {
      log.WriteErrorToLog(2, kGroup, SafeFormat(Tr("Error deleting directory: \"%s\""), path),
                          code);
      return false;
    }
    log.WriteToLog(
        level, indent +
                   SafeFormat(Tr("Directory was moved to Recycle Bin: \"%s\""), RelToRoot(path)) +
                   FileCountStr(files, true));
  } else {
    int removed = 0;
    // Reached from the destination folder: a folder swapped for a link on the way is
    // refused.
    if (!m_run.FileOps().DeleteDestTree(m_destRoot, RelToRoot(path), removed, false, true, true,
                                        kGroup)) {
      log.WriteErrorToLog(2, kGroup, SafeFormat(Tr("Error deleting directory: \"%s\""), path));
      // A deletion that broke off may have taken some files already. Those are counted, not the
      // full number found beforehand.
      m_run.Counters().DeletedFiles += removed;
      pass.Deleted += removed;
      return false;
    }
    log.WriteToLog(level, indent +
                              SafeFormat(Tr("Directory was deleted: \"%s\""), RelToRoot(path)) +
                              FileCountStr(files, true));
  }
  pass.Deleted += files;
  pass.Examined += files;
  m_run.Counters().DeletedFiles += files;
  return true;
}

void TDestSync::RemoveEmptiedFolder(TFolderPass& pass) {
  // The root of the destination always stays. The counters are compared before the disk is asked:
  // with 3 files seen and 2 removed the folder stays without another look. If no files were seen,
  // ExtIsEmptyDir alone settles it.
  if (pass.DestSub.isEmpty() || pass.Subfolders > 0 || pass.FilesRemoved < pass.FilesSeen ||
      !m_run.Task().EmptyDirs || !ExtIsEmptyDir(pass.DestDir))
    return;
  if (const std::uint32_t code = m_deletions.RemoveFolder(pass.DestDir)) {
    m_run.Log().WriteErrorToLog(2, kGroup,
                                SafeFormat(Tr("Error deleting directory: \"%s\""), pass.DestDir),
                                static_cast<int>(code));
    pass.Ok = false;
    return;
  }
  m_run.Log().WriteToLog(
      3, kIndent + SafeFormat(Tr("Empty directory was deleted: \"%s\""), pass.DestDir));
}

void TDestSync::DeleteOldSecurityFolders(const QString& folder) {
  const TSecSettings& sec = m_run.Task().BakSec;
  // Only the mode with one folder per date has anything to age, and an age of zero or less means
  // that nothing expires.
  if (sec.DirMode != TSecDirMode::sdRootDate || sec.AgeInWeeks <= 0) return;
  TTaskLog& log = m_run.Log();
  log.WriteToLog(QStringLiteral("    ") +
                 SafeFormat(Tr("Delete directories with security backups older than %u weeks"),
                            sec.AgeInWeeks));
  // With 4 weeks and a run on 2024-03-31 the limit is 2024-03-03: a folder of 2024-03-02 goes, one
  // of 2024-03-03 stays. 7LL makes the product 64 bits wide, so a large age cannot overflow an
  // int.
  const QDate cutOff = m_run.Now().date().addDays(-7LL * sec.AgeInWeeks);
  const QString mask = sec.DirPrefix + sec.DirSuffix +
                       QStringLiteral(
                           "-????"
                           "-??"
                           "-??");
  QList<TSyncEntry> entries;
  ReadSyncListing(folder, entries);
  int deleted = 0;
  for (const TSyncEntry& e : entries) {
    // Only a plain folder: one marked read-only or hidden, or a link, is left alone.
    if (!e.IsDir || e.IsLink || (e.Info.Attr & (kFileAttributeReadOnly | kFileAttributeHidden)) ||
        !MatchesFileMask(mask, e.Name))
      continue;
    QDate date;
    // The mask accepts any characters in the places of the digits, so a name can match and still
    // yield no date. Such a folder is kept.
    if (!ScanIsoDate(e.Name, e.Name.indexOf(u'-') + 1, date) || date >= cutOff) continue;
    int removed = 0;
    const QString path = JoinPath(folder, e.Name);
    // A folder that cannot be deleted is logged, and the loop goes on with the next one.
    if (DeleteTreeBelowBase(path, removed, QStringLiteral("B"))) {
      log.WriteToLog(
          2, QStringLiteral("  ->  ") + SafeFormat(Tr("Directory was deleted: \"%s\""), path));
      ++deleted;
    } else {
      log.WriteErrorToLog(1, QStringLiteral("B"),
                          SafeFormat(Tr("Error deleting directory: \"%s\""), path));
    }
  }
  // The lines for single folders are written at level 2, so at log mode 1 a total is given in
  // their place.
  if (deleted == 0)
    log.WriteToLog(QStringLiteral("  ->  ") + Tr("No matching directories found"));
  else if (log.CurrentLogMode() == 1)
    log.WriteToLog(QStringLiteral("  ->  ") +
                   (deleted == 1 ? Tr("1 directory deleted")
                                 : SafeFormat(Tr("%u directories deleted"), deleted)));
}
