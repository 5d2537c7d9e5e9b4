#pragma once
// TFolderWalk: the backup of one folder of a source-folder entry. It owns what the
// backup of that folder needs to know about it (where it is at the source and the
// destination, whether it is selected and could be made, its real path after links,
// an FTP destination's folder to return to) and carries the backup out as named
// steps: the folder itself, its subfolders (each one walked by a TFolderWalk of its
// own), its files with the decision for each one, and the end of the folder.
//
// The run keeps what lives longer than a folder: the task, log and interface, the
// copies in flight (copies_in_flight.h), the counters of the progress window and the
// folder last written into. The walk reaches it through the run's narrow side for it
// (run_for_walk.h). A walk lives for one folder, on the UI thread; it does not own the
// run.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "backup/copy_decision.h"
#include "backup/dir_call.h"
#include "backup/listed_facts.h"
#include "backup/run_for_walk.h"
#include "backup/walk_call.h"

class TFileSelector;

class TFolderWalk final {
 public:
  // The folder call names (its references must outlive the walk), backed up for the
  // run through run.
  TFolderWalk(IRunForWalk& run, const TWalkCall& call);
  TFolderWalk(const TFolderWalk&) = delete;
  TFolderWalk& operator=(const TFolderWalk&) = delete;

  // Backs up the folder and every folder below it: adds to the counters, and sets
  // the run's BuStatus when the run is cancelled, broken or the destination is full.
  void Run();

 private:
  const TBackupTask& Task() const { return m_run.Task(); }
  TTaskLog& Log() { return m_run.Log(); }
  IRunUi& Ui() { return m_run.Ui(); }

  // The steps of Run, in their order: whether the folder is selected; a link's folder
  // (false: the folder is done with); the log line and the destination folder; the
  // subfolders; the file loop (false: return at once) with one file each; the end of
  // the folder (false: return at once) with its archive bit, an empty copy removed or
  // the folder's attributes and times applied; the expected total.
  void SelectFolder();
  bool EnterLinkedFolder(const QString& linkTarget, std::uint32_t linkKind);
  void FollowLinkToItsDrive(const QString& linkTarget, std::uint32_t linkKind);
  void OpenFolder();
  void BackupSubfolders();
  // Whether the walk of the subfolders may begin the next one's listings ahead.
  bool ListsAhead() const;
  bool BackupFilesOf(TDirCall& call);
  bool ExamineFile(TDirCall& call, const TFileSelector& selector, TSearchRec& rec);
  // The facts of a listed file (listed_facts.h): what holds for the folder's files;
  // whether a file's facts may wait for its copy; the source folder held open in call
  // for the files of sName's folder; a file's facts read by name for rec (false: it is
  // gone or no regular file, and passed over as its listing would have); and a
  // selected file opened for its copy, rec completed from the open file (opened), or
  // where it cannot be opened read by name, or left as listed when it is gone, so that
  // its copy fails as the copy of a vanished file does (false: no regular file any
  // more, passed over).
  TFolderFactsNeed FactsNeed();
  bool FactsMayWait(TDirCall& call, const QString& sName);
  const TOpenFolder& SourceFolderOf(TDirCall& call, const QString& sName);
  bool ReadListedStatus(TDirCall& call, TSearchRec& rec, const QString& sName);
  bool OpenListedFile(TDirCall& call, TSearchRec& rec, const QString& sName,
                      std::shared_ptr<TOpenedSource>& opened);
  bool FinishFolder(TDirCall& call);
  void ClearFolderArchiveBit();
  void RemoveEmptyDestFolder();
  void ApplyFolderProperties();
  // Steps of the files: finishing the pending copy (false: stop at once), one
  // selected file (false: the destination folder could not be made), folder times on
  // the way up from a new destination folder, old security copies by age.
  bool FinishPendingCopy(TDirCall& call);
  // times: the source's times from its listing, invalid when they are to be read
  // from the file (a link, whose copy takes the times of its target). waiting: the
  // listed file whose facts wait for its copy (null: info and times hold them); once
  // its copy is looked for, they are taken into info and times (TakeWaitingFacts:
  // false, the file is passed over).
  bool BackupFile(TDirCall& call, TFileInfo& info, TFileTimestamps& times, const QString& name,
                  const QString& type, const QString& listedName, const QString& sName,
                  const QString& destDir, bool archive, TSearchRec* waiting = nullptr);
  // The steps of BackupFile, in their order: where the copy is and what it holds
  // (LocateCopy); then by the decision (copy_decision.h) the start of a copy
  // (StartCopyOf, false as BackupFile), an attribute update, the report of a file too
  // large for the destination, or the booking of an up-to-date copy.
  struct TFileWork;
  bool TakeWaitingFacts(TDirCall& call, TFileWork& f, TSearchRec& rec, TFileInfo& info,
                        TFileTimestamps& times);
  // The path below the entry's source folder of a name in the folder being walked.
  QString RelPath(const QString& listedName) const;
  void LocateCopy(const TDirCall& call, TFileWork& f) const;
  bool StartCopyOf(TDirCall& call, const TFileWork& f);
  void LogCopyStart(const TFileWork& f, const QString& tName);
  void ClearOtherForms(TDirCall& call, const TFileWork& f);
  void SetUpCopy(TCopyProps& p, const TFileWork& f, const QString& tName) const;
  void UpdateCopyAttributes(TDirCall& call, const TFileWork& f);
  void ReportTooLarge(TDirCall& call, const TFileWork& f);
  void KeepUpToDateCopy(TDirCall& call, const TFileWork& f);
  void SetFolderTimes(const QString& destDir, const QString& srcDir, TDirCall& call);
  // Makes the destination folder dir for the copies of the folder (call.Copy names the
  // file that needs it, or only the folder). A volume without room for the folder (no
  // block or no inode left) is a full destination, as for a copy that finds no room:
  // the copies still on their way end first, then the run asks for a new medium
  // (where the folder is then made) or stops. kFailed: another failure, logged.
  enum class TFolderMade { kMade, kFailed, kStopped };
  TFolderMade MakeDestFolder(TDirCall& call, const QString& dir,
                             const std::function<void()>& nameNextFile);
  void DeleteOldSecurityCopies(TDirCall& call, const QString& destDir, const QString& name,
                               const QString& ext);

  IRunForWalk& m_run;
  // The folder as the run or the walk above handed it over.
  const TWalkCall m_call;
  // What the steps find out about it.
  bool m_isSub;
  QString m_srcDir;
  QString m_destDir;   // folder names from the source take the task's name case
  QString m_attrText;  // " (attributes)" of the folder for its log lines
  bool m_selected = false;
  bool m_available = false;  // selected, and its destination folder could be made
  // The destination folder exists: made on entry, or for a file copied into it.
  // Until then the disk is not asked whether it may stall: a folder that is not there
  // is answered "may stall", and the answer is kept for the folder.
  bool m_destMade = false;
  QString m_realPath;            // the folder's real path after following links
  QString m_ftpBack;             // an FTP destination's folder to return to after this one
  bool m_ftpEntered = false;     // a subfolder's remote folder was entered
  bool m_hadSubfolders = false;  // a subfolder was walked
  bool m_returnAtOnce = false;   // a file's end stopped the run: the folder returns at once
  TFolderFactsNeed m_factsNeed;  // of the folder's files, set when its file loop begins
};
