/*
 * Walks a destination folder on the FTP server and deletes, or renames when the task's SyncFiles
 * is set, what the shared sync decisions no longer want there. SyncFolderFtp counts the files if
 * no count is known and starts SyncFtpDirectory, which calls itself for subfolders. A folder's
 * source and server listings are read before anything in it is touched; then come its subfolders,
 * its files and last its emptied security folder. The methods share one client with one current
 * folder and mostly pass it bare names, so code that moves the client must bring it back to
 * pass.DestDir. Totals run through the passes by reference.
 */
#include "backup/ftp_dest_sync.h"

#include <algorithm>
#include <cmath>

#include "backup/backup_run.h"
#include "backup/emptied_security_paths.h"
#include "backup/ftp_destination.h"
#include "backup/sync_count.h"
#include "backup/sync_examine.h"
#include "backup/sync_listing.h"
#include "engine/net/ext_ftp.h"
#include "foundation/destinations.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "task/sec_naming.h"

namespace {

const QString kGroup = QStringLiteral("S");
const QString kIndent = QStringLiteral("      ");

// The remote listing as the decisions read it: the server gives no links and no
// attributes.
void AddEntries(const TFtpItemList& list, bool dirs, QList<TSyncEntry>& entries) {
  for (qsizetype i = 0; i < list.Count(); ++i) {
    TSyncEntry e;
    e.Name = list.Name(i);
    e.IsDir = dirs;
    e.Info.Name = e.Name;
    e.Info.Size = list.Info(i)->FSize;
    e.Info.DateTime = list.Info(i)->FModifiedDate;
    entries << e;
  }
}

// The entries of the client's current folder, read afresh.
bool ReadCurrentFolder(TExtFtp& c, QList<TSyncEntry>& entries) {
  // A listing kept by the client could still show files that were deleted or renamed since.
  // Entries are added after both reads succeed, so a failure leaves the caller's list unchanged.
  c.InvalidateListing();
  TFileList files;
  TDirectoryList dirs;
  if (!c.GetFileList(&files) || !c.GetDirList(&dirs)) return false;
  AddEntries(dirs, true, entries);
  AddEntries(files, false, entries);
  return true;
}

}  // namespace

// The selector gets the run's date without its time of day: 45000.75 becomes 45000. The
// destination is held by reference and must outlive this object.
TFtpDestSync::TFtpDestSync(TBackupRun& run, TFtpDestination& ftp, TDestSyncHooks hooks)
    : m_run(run),
      m_ftp(ftp),
      m_hooks(std::move(hooks)),
      m_selector(run.Task().CmdTmPeriod, run.Task().LastBackupTime,
                 std::floor(QtToDateTime(run.Now()))) {}

TExtFtp& TFtpDestSync::Client() { return m_ftp.Client(); }

// Shortens paths for the log. It relies on m_destRoot, which SyncFolderFtp sets before the walk
// starts.
QString TFtpDestSync::RelToRoot(const QString& path) const {
  return MakeRelativePath(m_destRoot, path);
}

bool TFtpDestSync::SelectsFile(const TExtensionList& entry, const QString& name,
                               const TFileInfo* info) const {
  // The server's folders have no name filter of their own: only types and the
  // selection's dates, sizes and attributes decide.
  QString type;
  // Without info the type alone decides, which is how the count calls it; the walk's decisions can
  // pass the info and then dates, sizes and attributes count too. The type found is not needed
  // here.
  if (!ExtensionMatches(name, entry, type)) return false;
  return !info || m_selector.FileInfoMatches(*info, entry);
}

// Runs one folder pair from start to end. If BeginFolderSync refuses, nothing is counted or
// changed and EndFolderSync is not called.
bool TFtpDestSync::SyncFolderFtp(TExtensionList& entry, const QString& source,
                                 const QString& dest) {
  IRunUi& ui = m_run.Ui();
  m_destRoot = dest;
  if (!BeginFolderSync(m_run, m_hooks, source, dest)) return false;
  // 0 stands for "not counted yet", so a folder with no matching files is counted again on the
  // next call.
  if (entry.SyncCount == 0) {
    ui.WriteStatus(2, Tr("Found: ") + FileCountStr(0, false));
    CountFtpSyncFiles(entry, dest);
  }
  ui.SetActionHint(Tr("is being synchronized") + QStringLiteral(" (") +
                   FileCountStr(entry.SyncCount, false) + u')');
  int examined = 0;
  int deleted = 0;
  // The pass and its sub-passes add to these two variables by reference; they hold the totals once
  // the walk returns.
  TFolderPass pass{source, dest,      entry,     examined, deleted, false,
                   false,  QString(), QString(), source,   dest};
  const bool ok = SyncFtpDirectory(pass);
  // The number of files really examined replaces the count made beforehand.
  entry.SyncCount = static_cast<std::uint32_t>(examined);
  EndFolderSync(m_run, m_hooks, deleted, ok);
  // The walk can end in another folder, above all after an error.
  Client().ChangeToDir(dest);
  return ok;
}

void TFtpDestSync::CountFtpSyncFiles(TExtensionList& entry, const QString& dest) {
  IRunUi& ui = m_run.Ui();
  TExtFtp& c = Client();
  // The shared counter knows nothing of FTP: these functions list a remote folder, choose files by
  // type, ask for a stop and show progress. They capture local references, so they must not be
  // kept beyond this call.
  const TSyncCountSeams seams{
      [&c](const QString& dir, QList<TSyncEntry>& entries) {
        return c.ChangeToDir(dir) && ReadCurrentFolder(c, entries);
      },
      [&](const QString& name) { return SelectsFile(entry, name, nullptr); },
      [&ui] { return ui.Stopped(); },
      [&ui](const QString& dir, std::uint32_t count) { ShowSyncCount(ui, dir, count); }};
  CountSyncFiles(m_run.Task(), entry, dest, seams, entry.SyncCount);
}

// Fills pass.Dest and leaves the client in pass.DestDir. A folder that cannot be entered or listed
// fails by itself, while a lost connection also stops the run.
bool TFtpDestSync::ReadRemote(TFolderPass& pass) {
  TExtFtp& c = Client();
  TTaskLog& log = m_run.Log();
  if (!c.ReConnect(c.CurrentDir(), true, false)) {
    log.WriteErrorToLog(1, kGroup, Tr("FTP connection lost!"));
    // Without a connection the remaining folders would fail one by one; the stop flag is what the
    // loops of the outer folders test.
    m_run.Ui().SetStopped(true);
    return false;
  }
  if (!c.ChangeToDir(pass.DestDir)) {
    log.WriteErrorToLog(2, kGroup,
                        Tr("Error changing to subdirectory on FTP server: ") + pass.DestDir,
                        c.IndyError());
    return false;
  }
  if (!ReadCurrentFolder(c, pass.Dest)) {
    log.WriteErrorToLog(
        2, kGroup, Tr("Error reading directory list from FTP server - directory: ") + pass.DestDir,
        c.IndyError());
    return false;
  }
  return true;
}

// Handles one folder and, through SyncSubfolders, those below it. False means that something could
// not be read, removed or finished, or that the empty source check held the work back.
bool TFtpDestSync::SyncFtpDirectory(TFolderPass& pass) {
  TTaskLog& log = m_run.Log();
  log.WriteToLog(3, kIndent + SafeFormat(Tr("Scanning FTP subdirectory: \"%s\""), pass.DestDir));
  QList<TSyncEntry> sources;
  if (!pass.DeleteAll) {
    if (const std::uint32_t code = ReadSyncListing(pass.SrcDir, sources)) {
      // What the source holds is not known: nothing of this folder may go.
      log.WriteErrorToLog(2, kGroup, Tr("Error scanning directory: ") + pass.SrcDir,
                          static_cast<int>(code));
      return false;
    }
  }
  if (!ReadRemote(pass)) return false;
  // Against an empty source folder everything at the destination would look superfluous. With 200
  // files on the server and none in the source, the walk ends here before a single deletion. The
  // check applies to the top folder; an empty subfolder is handled normally.
  if (pass.DestSub.isEmpty() && sources.isEmpty() && !pass.Dest.isEmpty()) {
    log.WriteToLog(
        QStringLiteral("  *** ") + Tr("Synchronize") + QStringLiteral(" - ") +
        SafeFormat(Tr("The source folder \"%s\" is empty: nothing was deleted at the destination"),
                   pass.SrcDir));
    return false;
  }
  // SyncSubfolders dereferences pass.Sources and hands over pass.Folder for its decisions, so both
  // must be set before it is called.
  pass.Sources = std::make_unique<TSyncSources>(sources, m_run.Task(), m_hooks.encrypted);
  pass.Folder = {pass.SrcDir, pass.DestSub.isEmpty(), pass.Selected, pass.DeleteAll, false};
  const bool subfoldersOk = SyncSubfolders(pass);
  // Files are left alone after a failed subfolder or a stop, and in a subfolder that the selection
  // does not cover. The top folder needs no selection.
  if (subfoldersOk && !m_run.Ui().Stopped() && (pass.DestSub.isEmpty() || pass.Selected))
    SyncFiles(pass);
  RemoveEmptiedSecurityFolder(pass);
  // pass.Ok is read last because removing the security folder can still set it to false.
  return pass.Ok && subfoldersOk;
}

// Each folder is added to pass.Subfolders when met and taken off again once it is removed or dealt
// with as an orphan. RemoveEmptiedFolder later reads this number to see whether the parent may go.
bool TFtpDestSync::SyncSubfolders(TFolderPass& pass) {
  const TBackupTask& t = m_run.Task();
  const TSyncSelect select = [&](const QString& n, const TFileInfo* i) {
    return SelectsFile(pass.Entry, n, i);
  };
  bool ok = true;
  for (const TSyncEntry& d : pass.Dest) {
    if (!d.IsDir) continue;
    if (m_run.Ui().Stopped()) return false;
    const TSyncVerdict v = DecideSyncEntry(d, *pass.Sources, pass.Folder, t, pass.Entry, select);
    ++pass.Subfolders;
    LogKeptSecurityFolder(m_run, pass, d, v);
    if (v.Action == TSyncAction::saStays) continue;
    if (v.Action == TSyncAction::saEnters) {
      // The source name can differ from the name on the server, so the two paths are built
      // separately: one from v.SourceName, the other from d.Name.
      const QString srcSub = JoinPath(pass.SrcSub, v.SourceName);
      // The sub-pass shares the entry and the two totals with its parent but has its own listing,
      // sources and folder counts.
      TFolderPass sub{pass.SrcRoot,
                      pass.DestRoot,
                      pass.Entry,
                      pass.Examined,
                      pass.Deleted,
                      false,
                      v.Selected,
                      srcSub,
                      JoinPath(pass.DestSub, d.Name),
                      JoinPath(pass.SrcRoot, srcSub),
                      JoinPath(pass.DestDir, d.Name)};
      // With &= the call is made even after an earlier folder failed; a short-circuit && would
      // skip the remaining folders.
      ok &= SyncFtpDirectory(sub);
      RemoveEmptiedFolder(sub);
      // The recursion moved the client. The following steps use bare names, which in a wrong
      // folder could hit entries of the same name, so the loop ends if the way back fails.
      if (!Client().ChangeToDir(pass.DestDir)) {
        m_run.Log().WriteErrorToLog(
            2, kGroup, Tr("Error changing to subdirectory on FTP server: ") + pass.DestDir,
            Tr("Last FTP response: ") + Client().LastResponseString());
        return false;
      }
      // RemoveEmptiedFolder has already deleted it, so there is nothing left to treat as an
      // orphan.
      if (sub.Removed) {
        --pass.Subfolders;
        continue;
      }
      if (!v.OrphanIfLeaf || sub.Subfolders > 0) continue;
    }
    if (HandleOrphanFolder(pass, d))
      --pass.Subfolders;
    else
      ok = false;
  }
  return ok;
}

// Passes the file loop to ExamineSyncFiles and supplies the FTP parts: the selection and the
// action for a superfluous file, which is a rename to a copy or a deletion.
void TFtpDestSync::SyncFiles(TFolderPass& pass) {
  const bool keepCopies = m_run.Task().SyncFiles;
  ExamineSyncFiles(
      m_run, pass,
      {Tr("File at FTP destination is being examined: \"%s\""),
       [&](const QString& n, const TFileInfo* i) { return SelectsFile(pass.Entry, n, i); },
       [&](const TSyncEntry& d, const TSyncVerdict& v) {
         return keepCopies ? KeepSyncCopy(pass, d, v) : RemoveFile(pass, d, v);
       },
       // A server takes one command at a time: nothing goes ahead there.
       {},
       {}});
}

// Deletes the file's security copies first, then the file. The copies' names are built from the
// name without v.Ext: "a.txt.zip" with ".zip" gives "a.txt". DeleteBackupCopiesOf returns the
// client to pass.DestDir, which the bare name in DeleteFile needs.
bool TFtpDestSync::RemoveFile(TFolderPass& pass, const TSyncEntry& dest, const TSyncVerdict& v) {
  TTaskLog& log = m_run.Log();
  const QString path = JoinPath(pass.DestDir, dest.Name);
  DeleteBackupCopiesOf(pass, dest.Name.chopped(v.Ext.size()), v.Ext);
  if (!Client().DeleteFile(dest.Name, false)) {
    log.WriteErrorToLog(2, kGroup, SafeFormat(Tr("Error deleting file: \"%s\""), path),
                        Client().IndyError());
    return false;
  }
  log.WriteToLog(log.CurrentLogMode() >= 3 ? 3 : 2,
                 IndentMark(log.CurrentLogMode()) +
                     SafeFormat(Tr("File was deleted: \"%s\""), RelToRoot(path)));
  ++pass.Deleted;
  ++m_run.Counters().DeletedFiles;
  return true;
}

void TFtpDestSync::DeleteBackupCopiesOf(TFolderPass& pass, const QString& name,
                                        const QString& ext) {
  // Security copies of the run live in a folder inside the file's own folder.
  const TSecSettings& sec = m_run.Task().BakSec;
  if (!m_run.Task().BakFiles || sec.DirMode == TSecDirMode::sdNone) return;
  const QString k = sec.DirPrefix + sec.DirSuffix;
  // The listing already read tells whether the security folder exists, which saves a request to
  // the server for files in folders without one.
  const bool present = std::any_of(pass.Dest.begin(), pass.Dest.end(),
                                   [&](const TSyncEntry& e) { return e.IsDir && e.Name == k; });
  TExtFtp& c = Client();
  if (!present || !c.ChangeToDir(JoinPath(pass.DestDir, k))) return;
  // The mask covers the copies of this one file: the suffix pattern is inserted into its name and
  // the extension goes back on the end.
  const QString mask = InsertSuffix(name, u'.' + BakSuffixMask(sec.FileSuffix)) + ext;
  TFileList copies;
  // The client now stands in another folder, so the listing has to be read anew. Copies that
  // cannot be listed or deleted are passed over, as this method reports no result.
  c.InvalidateListing();
  if (c.GetFileList(&copies))
    for (qsizetype i = 0; i < copies.Count(); ++i)
      if (MatchesFileMask(mask, copies.Name(i))) c.DeleteFile(copies.Name(i), false);
  c.ChangeToDir(pass.DestDir);
}

// Renames the file instead of deleting it: to a name with a suffix beside it, or under its own
// name into a folder below. Any failure before the rename leaves the file where it is.
bool TFtpDestSync::KeepSyncCopy(TFolderPass& pass, const TSyncEntry& dest, const TSyncVerdict& v) {
  const TBackupTask& t = m_run.Task();
  TTaskLog& log = m_run.Log();
  TExtFtp& c = Client();
  QString newName;
  if (t.SyncSec.DirMode == TSecDirMode::sdNone) {
    // The extension is added again after the suffix, so the base must not contain it. "a.txt.zip"
    // with ".zip" and no known source name gives the base "a.txt".
    const QString base = v.SourceName.isEmpty() ? dest.Name.chopped(v.Ext.size()) : v.SourceName;
    newName = MakeSyncCopyName(base, t.SyncSec.FileSuffix, dest.Info.DateTime) + v.Ext;
  } else {
    // Every folder mode keeps the copies in a folder inside the file's own folder.
    const QString folder = t.SyncSec.DirPrefix + ProgramSecCopySettings().SyncSuffix;
    // A negative result means the folder could not be entered or made. Otherwise the client is
    // inside it and must go back before the file can be named.
    if (c.ChangeToNewDir(folder) < 0) {
      log.WriteErrorToLog(2, kGroup, SafeFormat(Tr("Could not create directory: \"%s\""), folder),
                          c.IndyError());
      return false;
    }
    c.ChangeToDir(pass.DestDir);
    // An earlier copy of the same name would be in the way of the rename. Its absence is the
    // normal case, so the result is not checked.
    c.DeleteSubDirFile(folder, dest.Name);
    newName = folder + u'/' + dest.Name;
  }
  if (t.SyncSec.DirMode == TSecDirMode::sdNone && c.FtpFileExists(newName))
    c.DeleteFile(newName, false);
  const QString oldPath = JoinPath(pass.DestDir, dest.Name);
  const QString newPath = JoinPath(pass.DestDir, newName);
  if (!c.RenameFile(dest.Name, newName, true)) {
    log.WriteErrorToLog(
        2, kGroup,
        SafeFormat(Tr("Error renaming %s: \"%s\" to \"%s\""), Tr("File"), oldPath, newPath),
        c.IndyError());
    return false;
  }
  log.WriteToLog(2, IndentMark(log.CurrentLogMode()) +
                        SafeFormat(Tr("%s was renamed: \"%s\" to \"%s\""), Tr("File"),
                                   RelToRoot(oldPath), RelToRoot(newPath)));
  // A file turned into a copy counts as deleted, just as in RemoveFile, since it is gone from its
  // old name.
  ++pass.Deleted;
  ++m_run.Counters().DeletedFiles;
  return true;
}

// Renames or deletes a whole folder, depending on SyncFiles. True tells SyncSubfolders to take it
// off the folder count.
bool TFtpDestSync::HandleOrphanFolder(TFolderPass& pass, const TSyncEntry& dest) {
  const TBackupTask& t = m_run.Task();
  TTaskLog& log = m_run.Log();
  TExtFtp& c = Client();
  const QString path = JoinPath(pass.DestDir, dest.Name);
  // The files are counted first, because after a deletion there would be nothing left to count.
  // The next line puts the client back for the bare names that follow.
  const int files = c.DirFiles(dest.Name);
  c.ChangeToDir(pass.DestDir);
  if (t.SyncFiles) {
    // Given its new name in place, replacing a folder of that name.
    const QString newName =
        t.SyncSec.DirPrefix + dest.Name + ExpandSyncDirSuffixNoTime(t.SyncSec.DirSuffix);
    int removed = 0;
    // Files lost with the older renamed folder are not added to the totals; removed only satisfies
    // the call.
    if (c.FtpDirExists(newName)) c.DeleteTree(newName, true, removed);
    c.ChangeToDir(pass.DestDir);
    if (!c.RenameFile(dest.Name, newName, true)) {
      log.WriteErrorToLog(2, kGroup,
                          SafeFormat(Tr("Error renaming %s: \"%s\" to \"%s\""), Tr("Directory"),
                                     path, JoinPath(pass.DestDir, newName)),
                          c.IndyError());
      return false;
    }
    log.WriteToLog(2, IndentMark(log.CurrentLogMode()) +
                          SafeFormat(Tr("%s was renamed: \"%s\" to \"%s\""),
                                     Tr("Directory") + FileCountStr(files, true), RelToRoot(path),
                                     RelToRoot(JoinPath(pass.DestDir, newName))));
  } else {
    int removed = 0;
    const bool ok = c.DeleteTree(dest.Name, true, removed);
    c.ChangeToDir(pass.DestDir);
    if (!ok) {
      log.WriteErrorToLog(2, kGroup, SafeFormat(Tr("Error deleting directory: \"%s\""), path),
                          c.IndyError());
      // After a partial failure the files really removed are counted, not those found: with 10
      // found and 4 removed, the totals rise by 4.
      m_run.Counters().DeletedFiles += removed;
      pass.Deleted += removed;
      return false;
    }
    log.WriteToLog(log.CurrentLogMode() >= 3 ? 3 : 2,
                   IndentMark(log.CurrentLogMode()) +
                       SafeFormat(Tr("Directory was deleted: \"%s\""), RelToRoot(path)) +
                       FileCountStr(files, true));
  }
  pass.Deleted += files;
  pass.Examined += files;
  m_run.Counters().DeletedFiles += files;
  return true;
}

void TFtpDestSync::RemoveEmptiedSecurityFolder(TFolderPass& pass) {
  // Only a folder whose files this pass removed can have lost security copies: the
  // others are not looked into, which would cost a listing each.
  const TSecSettings& sec = m_run.Task().BakSec;
  if (pass.FilesRemoved == 0 ||
      !RemovesEmptiedSecurityPaths(m_run.Task(), pass.DestDir, m_run.Ui().Stopped()))
    return;
  const QString k = sec.DirPrefix + sec.DirSuffix;
  if (std::none_of(pass.Dest.begin(), pass.Dest.end(),
                   [&](const TSyncEntry& e) { return e.IsDir && e.Name == k; }))
    return;
  TExtFtp& c = Client();
  const QString dir = JoinPath(pass.DestDir, k);
  QList<TSyncEntry> inside;
  // pass.Dest shows the folder as it was before the files were removed, so its content is read
  // again now.
  const bool listed = c.ChangeToDir(dir) && ReadCurrentFolder(c, inside);
  // The change back stands first so that it happens whatever the listing gave. A folder that could
  // not be listed is not taken for empty.
  if (!c.ChangeToDir(pass.DestDir) || !listed || !inside.isEmpty()) return;
  if (!c.DeleteDir(k)) {
    m_run.Log().WriteErrorToLog(2, kGroup, SafeFormat(Tr("Error deleting directory: \"%s\""), dir),
                                c.IndyError());
    pass.Ok = false;
    return;
  }
  m_run.Log().WriteToLog(3, kIndent + SafeFormat(Tr("Empty directory was deleted: \"%s\""), dir));
  // The security folder was one of the folder's subfolders.
  --pass.Subfolders;
}

// Deletes the folder of a finished sub-pass. With 5 files seen and 4 removed it stays, as it does
// with a subfolder left. The top folder is excluded by its empty DestSub.
void TFtpDestSync::RemoveEmptiedFolder(TFolderPass& pass) {
  // Only a folder that the synchronisation emptied: one that was empty before stays,
  // as the backup of an empty source folder.
  if (pass.DestSub.isEmpty() || pass.Subfolders > 0 || pass.FilesSeen == 0 ||
      pass.FilesRemoved < pass.FilesSeen)
    return;
  TExtFtp& c = Client();
  // The client has to leave the folder before it is deleted by its bare name from the parent.
  // SyncSubfolders changes to its own folder afterwards, so nothing is restored here.
  c.ChangeToDir(GetParentDir(pass.DestDir));
  if (!c.DeleteDir(GetLastDirName(pass.DestDir))) {
    m_run.Log().WriteErrorToLog(
        2, kGroup, SafeFormat(Tr("Error deleting directory: \"%s\""), pass.DestDir), c.IndyError());
    pass.Ok = false;
    return;
  }
  // Set after the server confirmed the deletion; SyncSubfolders then lowers its count and skips
  // the orphan handling.
  pass.Removed = true;
  m_run.Log().WriteToLog(
      3, kIndent + SafeFormat(Tr("Empty directory was deleted: \"%s\""), pass.DestDir));
}
