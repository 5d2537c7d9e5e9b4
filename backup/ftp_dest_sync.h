#pragma once
// The synchronisation of a backup folder on an FTP server with its source folder:
// what no longer belongs to the backup (files whose source is gone, copies in a form
// the task no longer writes, in mode 3 what the selection leaves out, folders whose
// source is gone) is deleted or kept as a synchronisation copy. Each entry is decided
// by the same rules as on a local destination (sync_decision.h), from one listing of
// the remote folder and one of the source folder, with the same guards: a source
// folder that cannot be listed, or an empty source root, keeps everything; entries
// of unknown kind keep every copy of their name; security folders stay.
//
// The server has no trash: files are deleted, or with synchronisation copies renamed
// in place (no folder mode) or moved into the synchronisation folder inside their own
// folder (every folder mode). Folders whose source is gone are deleted whole or
// renamed in place. A security folder and a subfolder that the synchronisation
// emptied are removed.
//
// UI thread only, like the run it belongs to.
#include <QList>
#include <QString>

#include "backup/dest_sync.h"
#include "backup/sync_decision.h"
#include "backup/sync_folder_pass.h"

class TBackupRun;
class TExtFtp;
class TExtensionList;
class TFtpDestination;

class TFtpDestSync final {
 public:
  // run and ftp must outlive the object; ftp is connected.
  TFtpDestSync(TBackupRun& run, TFtpDestination& ftp, TDestSyncHooks hooks);
  TFtpDestSync(const TFtpDestSync&) = delete;
  TFtpDestSync& operator=(const TFtpDestSync&) = delete;

  // Synchronises the remote folder dest (absolute) of the source folder source of
  // entry; entry.SyncCount becomes the number of remote files examined (counted first
  // when it is 0, from an earlier run otherwise). The client is left in dest. True
  // when no error occurred.
  bool SyncFolderFtp(TExtensionList& entry, const QString& source, const QString& dest);

 private:
  using TFolderPass = TSyncFolderPass;
  // Counts the remote files below dest into entry.SyncCount, for the progress.
  void CountFtpSyncFiles(TExtensionList& entry, const QString& dest);
  bool SyncFtpDirectory(TFolderPass& pass);
  bool ReadRemote(TFolderPass& pass);
  bool SyncSubfolders(TFolderPass& pass);
  void SyncFiles(TFolderPass& pass);
  bool HandleOrphanFolder(TFolderPass& pass, const TSyncEntry& dest);
  bool RemoveFile(TFolderPass& pass, const TSyncEntry& dest, const TSyncVerdict& v);
  bool KeepSyncCopy(TFolderPass& pass, const TSyncEntry& dest, const TSyncVerdict& v);
  void DeleteBackupCopiesOf(TFolderPass& pass, const QString& name, const QString& ext);
  // Removes the security folder inside the pass's folder when the deletion of backup
  // copies with the files this pass removed left it empty (emptied_security_paths.h),
  // before the folder itself is judged.
  void RemoveEmptiedSecurityFolder(TFolderPass& pass);
  void RemoveEmptiedFolder(TFolderPass& pass);
  bool SelectsFile(const TExtensionList& entry, const QString& name, const TFileInfo* info) const;
  QString RelToRoot(const QString& path) const;
  TExtFtp& Client();

  TBackupRun& m_run;
  TFtpDestination& m_ftp;
  TDestSyncHooks m_hooks;
  TFileSelector m_selector;
  QString m_destRoot;
};
