#pragma once
// The synchronisation of a local backup destination with its source folder: what no
// longer belongs to the backup (files and folders whose source is gone, copies stored
// in a form the task no longer writes, and in mode 3 what the selection leaves out) is
// deleted, moved to the desktop's trash or kept as a synchronisation copy; and the
// deletion of dated security folders past their age. What each destination entry
// deserves is decided by sync_decision.h; this class carries it out with the run's
// logged file operations and counts it.
//
// Nothing is deleted where the source cannot be seen whole: a source folder whose
// listing fails keeps its whole destination folder, an entry whose kind cannot be
// read keeps every copy of its name, and a source folder without any entry keeps a
// destination that holds files (a warning line says why: an empty or unmounted source
// must not empty the backup). The trash is used where the task asks for it; what the
// trash refuses stays in place with an error line.
//
// UI thread only, like the run it belongs to; only the removals of a folder's files by
// name may run ahead on other threads (sync_examine.h).
#include <QString>
#include <functional>
#include <memory>

#include "backup/sync_decision.h"
#include "backup/sync_examine.h"
#include "backup/sync_folder_pass.h"
#include "platform/folder_deletions.h"
#include "task/selection_rules.h"

class TBackupRun;
class TExtensionList;
class TRunFileOps;

// What the synchronisation takes from the run besides its shared state.
struct TDestSyncHooks {
  std::function<void(const QString&)> addToMail;  // a line of the report mail
  bool mayPrompt = false;                         // the run may show error messages
  bool encrypted = false;                         // the run writes encrypted copies
};

// The frame of one source folder's synchronisation, the same on every destination.
// BeginFolderSync: false (error line, mail line, one error of the run) when the source
// folder is gone, else the opening lines with the progress window set for it.
// EndFolderSync: the status line with the deletions, the warning when not ok, and
// the progress window back.
bool BeginFolderSync(TBackupRun& run, const TDestSyncHooks& hooks, const QString& source,
                     const QString& dest);
void EndFolderSync(TBackupRun& run, const TDestSyncHooks& hooks, int deleted, bool ok);
// "No files deleted", "1 file deleted" or "%u files deleted".
QString SyncDeletedText(int n);

// The folder that holds the dated backup security folders of the destination folder
// dest of a run with the base folder baseDir: the first folder below baseDir on the
// way to dest (baseDir itself when dest is baseDir).
QString DatedSecurityRoot(const QString& baseDir, const QString& dest);

class TDestSync final {
 public:
  // run must outlive the object.
  TDestSync(TBackupRun& run, TDestSyncHooks hooks);
  TDestSync(const TDestSync&) = delete;
  TDestSync& operator=(const TDestSync&) = delete;

  // Synchronises the destination folder dest of the source folder source of entry;
  // entry.SyncCount becomes the number of destination files examined. True when no
  // error occurred.
  bool SyncFolderLocal(TExtensionList& entry, const QString& source, const QString& dest);

  // False, with a warning line, when the source folder at index shares its
  // destination folder dest with another source folder (SharesDestFolder): nothing
  // there may then be synchronised.
  bool MaySync(std::size_t index, const QString& dest);

  // Adds the destination files below destRoot/destSub that the synchronisation
  // examines to entry.SyncCount.
  void CountSyncFiles(const QString& destRoot, TExtensionList& entry, const QString& destSub);

  // One destination folder (destRoot/destSub, mirroring srcRoot/srcSub) and its
  // subfolders. examined and deleted are added to. True when no error occurred.
  bool SyncDirectory(const QString& srcRoot, const QString& destRoot, TExtensionList& entry,
                     int& examined, int& deleted, bool deleteAll, bool selected,
                     const QString& srcSub, const QString& destSub);

  // Deletes the dated backup security folders in folder that are older than the
  // task's age (security folders by date with an age only).
  void DeleteOldSecurityFolders(const QString& folder);

 private:
  using TFolderPass = TSyncFolderPass;
  // A folder's pass with its listings read (0 or the error code of each), and its
  // files' examination when it was begun ahead (BeginFilesAhead).
  struct TOpenedFolder {
    std::unique_ptr<TFolderPass> Pass;
    std::uint32_t SrcCode = 0;
    std::uint32_t DestCode = 0;
    bool EmptySource = false;  // an entry's empty source folder with a destination that holds files
    std::unique_ptr<TSyncFileExam> Files;
  };
  TOpenedFolder OpenFolder(std::unique_ptr<TFolderPass> pass);
  TOpenedFolder OpenSubfolder(TFolderPass& pass, const TSyncEntry& dest, const TSyncVerdict& v);
  // Begins the examination of an opened subfolder's files, with the removals of those
  // that go by name, where nothing else of the folder can keep them from going.
  void BeginFilesAhead(TOpenedFolder& folder);
  // The rest of SyncDirectory for an opened folder: its lines, subfolders and files.
  bool SyncOpenedFolder(TOpenedFolder& folder);
  bool SyncSubfolders(TFolderPass& pass);
  // Whether a file that goes is removed by its name alone.
  bool RemovesByName() const;
  TSyncFileExamination FileExamination(TFolderPass& pass);
  // begun: the examination begun ahead, or null.
  void SyncFiles(TFolderPass& pass, TSyncFileExam* begun);
  // Deletes the tree at path (and path itself) as reached from the run's base folder,
  // from path itself where it lies elsewhere (TRunFileOps::DeleteDestTree).
  bool DeleteTreeBelowBase(const QString& path, int& removed, const QString& gMsg);
  bool HandleOrphanFolder(TFolderPass& pass, const TSyncEntry& dest);
  bool KeepOrphanFolder(TFolderPass& pass, const TSyncEntry& dest, int files);
  bool RemoveOrphanFolder(TFolderPass& pass, const TSyncEntry& dest, int files);
  bool RemoveFile(TFolderPass& pass, const TSyncEntry& dest, const TSyncVerdict& v);
  // The lines and counts of a file whose removal by name came to code (0 or the error).
  bool FileRemoved(TFolderPass& pass, const TSyncEntry& dest, std::uint32_t code);
  // A deletion that came to code counts as an error of the run when it met a link
  // where a folder of the destination was (platform/folder_handle.h).
  void CountRefusedLink(std::uint32_t code);
  bool KeepSyncCopy(TFolderPass& pass, const TSyncEntry& dest, const TSyncVerdict& v);
  void RemoveEmptiedFolder(TFolderPass& pass);
  // The backup security folders that may hold copies of the files of the pass's
  // folder, and that folder's path inside each of them ("" for the folder itself).
  struct TSecurityPaths {
    QStringList Folders;
    QString Inside;
  };
  TSecurityPaths BackupCopyFolders(const TFolderPass& pass) const;
  // Removes the pass's path inside each backup security folder when it is empty, so
  // that deleted files leave no empty security folders behind. Folders are passed
  // bottom-up, so a path emptied here lets its parent path go in the parent's pass.
  // Nothing with synchronisation copies, where no backup copy is deleted.
  void RemoveEmptiedSecurityPaths(TFolderPass& pass);
  // Deletes the backup security copies of the destination file name + ext, where
  // the task keeps them in security folders.
  void DeleteBackupCopiesOf(TFolderPass& pass, const QString& name, const QString& ext);
  // The folder that takes synchronisation copies of the folder destSub.
  QString SyncCopyFolder(const QString& destRoot, const QString& destDir,
                         const QString& destSub) const;
  bool SelectsFile(const TExtensionList& entry, const QString& name, const TFileInfo* info) const;
  QString RelToRoot(const QString& path) const;

  TBackupRun& m_run;
  TDestSyncHooks m_hooks;
  TFileSelector m_selector;
  QString m_destRoot;  // the destination folder of the source folder in work
  // Files deleted in the folder in work, whose archive-store records go together.
  TFolderDeletions m_deletions;
  // The backup security copies and folders deleted, reached from the run's base folder.
  TFolderDeletions m_securityDeletions;
};
