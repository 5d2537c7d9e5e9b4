#pragma once
// The operations by which a backup run changes its destination and reports each
// outcome in the task log: moving and renaming files, making sure folders exist,
// setting attributes, deleting single files, old files and whole trees. Failed
// attempts are retried after a pause of MaxWaitTime x 1000 / 5 milliseconds (the
// program setting MaxWaitTime in seconds); nothing raises: results carry the Windows
// error codes, the log carries the texts, and callers count errors and warnings.
// UI thread only; the pauses block it.
#include <QString>
#include <cstdint>

#include "foundation/date_time.h"
#include "platform/file_system.h"
#include "task/run_ui.h"

class TBackupTask;
class TFolderDeletions;
class TTaskLog;

// What these operations need from the run around them.
class IRunFileOpsHost {
 public:
  virtual ~IRunFileOpsHost() = default;
  // Blocks for the given milliseconds (the pause between attempts).
  virtual void Pause(int milliseconds) = 0;
  // Lets the event loop run, so that the progress window stays responsive.
  virtual void ProcessMessages() = 0;
  // The user asked the run to stop.
  virtual bool Stopped() = 0;
  // One of the progress window's two status lines (index 1 or 2).
  virtual void WriteStatus(int index, const QString& text) = 0;
  // Percentage of the progress window's step bar.
  virtual void SetStepProgress(int percent) = 0;
};

// The host of a run with a progress window: pauses and events through its interface.
class TUiFileOpsHost final : public IRunFileOpsHost {
 public:
  explicit TUiFileOpsHost(IRunUi& ui) : m_ui(ui) {}
  void Pause(int milliseconds) override { m_ui.Sleep(milliseconds); }
  void ProcessMessages() override { m_ui.ProcessMessages(); }
  bool Stopped() override { return m_ui.Stopped(); }
  void WriteStatus(int index, const QString& text) override { m_ui.WriteStatus(index, text); }
  void SetStepProgress(int percent) override { m_ui.SetStepProgress(percent); }

 private:
  IRunUi& m_ui;
};

class TRunFileOps final {
 public:
  // log, task, host and fs (the disk, platform/file_system.h) must outlive the object.
  // The task supplies the destination's file system (TargetType) and CopyNoAttributes.
  // Files below top (the run's base folder) are moved, renamed and deleted in their
  // folders as reached from top without following a link (IFileSystem::OpenFolderBelow),
  // so that a folder swapped for a link since the run looked at it is refused (1921)
  // and nothing outside is touched; without top, and outside it, they go by path.
  TRunFileOps(TTaskLog& log, const TBackupTask& task, IRunFileOpsHost& host, int maxWaitTime,
              IFileSystem& fs = RealFileSystem(), QString top = {});
  TRunFileOps(const TRunFileOps&) = delete;
  TRunFileOps& operator=(const TRunFileOps&) = delete;

  // Milliseconds between two attempts.
  int PauseMs() const { return m_maxWaitTime * 1000 / 5; }

  // Moves oldName to newName in up to five attempts; with flags other than -1 the new
  // name then gets the attributes flags. A move reported as failed that did happen
  // (old name gone, new name there) counts as done. Returns 0, the Windows error of
  // the move (> 0), or the negated error of setting the attributes (< 0, final without
  // a further attempt). errText is empty on success, else "System error: ..." with the
  // number of attempts. Failures are logged at mode (attribute failures with the
  // detail bit), a success at level 3 with both names relative to baseDir.
  int RenameWithLog(const QString& baseDir, const QString& oldName, const QString& newName,
                    QString& errText, int mode, int flags);
  // RenameWithLog without attributes (flags -1), but an existing newName is replaced in
  // the same step: it stays as it was until the file of oldName takes its place.
  int ReplaceWithLog(const QString& baseDir, const QString& oldName, const QString& newName,
                     QString& errText, int mode);

  // Makes sure the folder exists, creating it with its parents in up to six attempts.
  // The path is created as given: the name case of the task applies to the parts made
  // from source names, and those who build the path apply it there. A creation is
  // logged ("Creating subdirectory" at level 3 with isSub, else "Creating directory"
  // at level 2), a failure as an error in group gMsg; an existing folder logs nothing.
  // On a network destination a missing folder is looked for once more after 100 ms.
  // error (when given) receives the system error of a failure (112: no room for the
  // folder, which is not tried again), else 0.
  bool CreateDirWithLog(const QString& dir, const QString& gMsg, bool isSub,
                        std::uint32_t* error = nullptr);

  // CreateDirWithLog (isSub) for a folder below the run's base folder. A link met on
  // the way from base down to dir, where the backup expects a folder, is removed as a
  // link (logged in group gMsg) and a folder is made in its place, so that nothing the
  // backup writes goes through a link to another place. base itself may be a link: it
  // is the destination the user chose. Another entry that is not a folder stays and
  // the creation fails as before.
  bool CreateDirBelowWithLog(const QString& base, const QString& dir, const QString& gMsg,
                             std::uint32_t* error = nullptr);

  // Sets the attributes of fileName in up to six attempts ("access denied" ends them).
  // Without force nothing is written when the attributes already hold the value, a
  // read-only folder keeps its read-only bit, and a missing file returns 2. Returns 0
  // or the last Windows error.
  std::uint32_t SetAttrWithLog(const QString& fileName, std::uint32_t attr, bool force,
                               const QString& gMsg);
  // SetAttrWithLog without force for a file whose present attributes the caller has
  // read (current; kInvalidFileAttributes when it could not be read).
  std::uint32_t UpdateAttrWithLog(const QString& fileName, std::uint32_t attr,
                                  std::uint32_t current, const QString& gMsg);

  // Deletes the tree base/relative (base alone for an empty relative): subfolders
  // first, stopping at the first one that fails, then the files (deleteFiles), then
  // the folder itself when relative is not empty or removeSelf is set and it is empty.
  // Deleted files add to deleted (status line 2 counts offset + deleted, the step bar
  // deleted of total), failures to errors. Links are removed as links, never entered;
  // a tree that is a link or a file (relative not empty) is that name alone. Every name
  // is removed in its folder as reached from base (platform/folder_deletions.h): a
  // folder of the tree swapped for a link since it was listed is refused (an error),
  // and nothing outside the tree goes. base itself may be a link: the user chose it.
  // True when everything was deleted; a missing folder gives true.
  bool DeleteTreeWithLog(const QString& base, const QString& relative, int& errors, int& deleted,
                         int offset, int total, bool log, bool deleteFiles, bool removeSelf,
                         const QString& gMsg);
  bool DeleteDestTree(const QString& base, const QString& relative, int& deleted, bool log,
                      bool deleteFiles, bool removeSelf, const QString& gMsg);

  // Deletes a file (read-only bit cleared first). A missing file is a silent success;
  // a failure is logged with the name relative to dir. With batch the file goes by
  // its name alone, its archive-store record forgotten with its folder's others.
  bool FileDelete(const QString& dir, const QString& fileName, TFolderDeletions* batch = nullptr);
  bool FileDelete(const QString& fileName) { return FileDelete(QString(), fileName); }
  // The log lines and result of FileDelete for a deletion that came to error (0 or the
  // code), done elsewhere (such as on a helper thread).
  bool FileDeleted(const QString& dir, const QString& fileName, std::uint32_t error);

  // RenameWithLog at mode 2 giving the new name the old one's attributes (none with
  // CopyNoAttributes). A failed move adds 1 to eCnt, failed attributes 1 to wCnt.
  int FileRename(const QString& dir, const QString& oldName, const QString& newName, int& eCnt,
                 int& wCnt);
  int FileRename(const QString& oldName, const QString& newName, int& eCnt, int& wCnt) {
    return FileRename(QString(), oldName, newName, eCnt, wCnt);
  }

  // Deletes the files in path matching mask whose last write (local time) lies strictly
  // before date; each deletion and failure is logged, failures do not stop the rest.
  void DeleteOldFiles(const QString& path, const QString& mask, TDateTime date);

 private:
  QString AttemptsText(std::uint32_t code, int attempts) const;
  // What one tree deletion carries through its folders.
  struct TTreeWalk {
    TFolderDeletions& Deletions;  // reaches every folder from Base
    const QString& Base;
    int& Errors;
    int& Deleted;
    int Offset;
    int Total;
    bool Log;
    bool DeleteFiles;
    const QString& GMsg;
  };
  // The steps of DeleteTreeWithLog: the folder Base/relative emptied (and removed with
  // removeSelf), one file deleted (deleted and the progress counted on, the line
  // logged with Log; false with its error logged when it could not be), and a folder
  // emptied of its files removed (false when it could not be).
  bool DeleteTreeBelow(TTreeWalk& walk, const QString& relative, bool removeSelf);
  bool DeleteFileOfTree(TTreeWalk& walk, const QString& path);
  bool RemoveEmptiedFolder(TTreeWalk& walk, const QString& folder);
  // The disk's steps as the operations use them: a move that then sets attributes on
  // the new name (links followed; that step's failure negated), and a file deleted
  // with its read-only bit cleared first (2 when missing).
  // RenameWithLog and ReplaceWithLog: each attempt moves, or with replace replaces.
  int MoveWithLog(const QString& baseDir, const QString& oldName, const QString& newName,
                  QString& errText, int mode, int flags, bool replace);
  std::int32_t MoveSettingAttributes(const QString& from, const QString& to,
                                     std::uint32_t attributes);
  std::uint32_t DeleteFile(const QString& path);
  std::uint32_t ClearReadOnly(const QString& path);
  // A move, or with replace a replacing rename, of a file (see the constructor for top).
  std::uint32_t Move(const QString& from, const QString& to, bool replace);
  bool FileExists(const QString& path) { return m_fs.Exists(path, TEntryKind::kFile, false); }
  bool DirectoryExists(const QString& path) { return m_fs.Exists(path, TEntryKind::kFolder, true); }
  // The writing and logging part of SetAttrWithLog.
  std::uint32_t WriteAttrWithLog(const QString& fileName, std::uint32_t attr, bool force,
                                 const QString& gMsg);

  TTaskLog& m_log;
  const TBackupTask& m_task;
  IRunFileOpsHost& m_host;
  int m_maxWaitTime;
  IFileSystem& m_fs;
  QString m_top;
};
