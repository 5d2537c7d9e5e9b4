#pragma once
// Carries out a restore list (tools/file_transfer_list.h): creates the folders, copies
// each selected file back through the engine's restore workers (plain copy, gzip,
// single-file zip, decryption), waiting for each with TWorkerThread::WaitFor, and
// makes the links recorded in link files. Folders get their backup folder's times
// last.
//
// A file that fails or is cancelled leaves an existing destination file as it was
// (the workers put a file in place only when it is complete), and nothing at the
// destination is deleted. Links are made after every file and folder, and only where
// nothing exists yet, so that nothing is ever written through a link. Folders are made,
// and files created and named, in folders reached from the restore's target one
// component at a time (platform/folder_handle.h): a link planted in the target on the
// way to them is refused with an error line and left as it is. Every restored
// folder gets the mode and the times the backup holds for it (owner and access lists
// too with the task's permissions), never a wider mode. UI thread.
#include <QElapsedTimer>
#include <QString>
#include <memory>
#include <vector>

#include "engine/encryption.h"
#include "foundation/file_time.h"
#include "platform/archive_store.h"
#include "platform/held_folder.h"
#include "runkit/task_log.h"
#include "task/run_ui.h"
#include "tools/file_transfer_list.h"
#include "tools/password_answer.h"
#include "tools/restore_task.h"
#include "tools/restore_worker.h"
#include "tools/zip_clearings.h"

class IFileSystem;
struct TFolderHandle;
using TOpenFolder = TFolderHandle;

class TCopyThread;
class TZipRead;

// Whether anything (a file, folder or link) is at path on disk; links are not followed.
bool PathExists(IFileSystem& disk, const QString& path);

// Makes the link at linkPath on disk that the link file's contents record holds (its
// second line names the target); false with an error line in log when it names none or
// the link cannot be made.
bool MakeRecordedLink(IFileSystem& disk, const QByteArray& record, const QString& linkPath,
                      TTaskLog& log);

struct TRestoreCounters {
  int Processed = 0;  // restored or failed
  int Skipped = 0;
  int Errors = 0;
  int Warnings = 0;
};

// How a restore counts one file's result code (0 restored, 1 skipped, else a file
// error code): a cancelled file counts nowhere, a warning (its time stamp or
// attributes could not be set) keeps the file and counts as a warning unless
// warningsFail, which makes every failure an error.
enum class TFileOutcome : std::uint8_t { foRestored, foSkipped, foCancelled, foWarning, foError };
TFileOutcome RestoreFileOutcome(std::uint32_t code, bool warningsFail);

class TRestoreFiles final {
 public:
  // All references must outlive the object. linksAllowed: link files become links.
  TRestoreFiles(IFileSystem& disk, const TRestoreTask& task, IRunUi& ui, TTaskLog& log,
                TRestoreCounters& counters, bool linksAllowed);
  ~TRestoreFiles();
  TRestoreFiles(const TRestoreFiles&) = delete;
  TRestoreFiles& operator=(const TRestoreFiles&) = delete;

  // Restores the selected entries; returns early when the run is stopped.
  void RestoreFiles(TFileTransferList& list);
  // An archive whose directory the scan has read already (TZipScan::TakeArchive): the
  // first list line that names it restores from it instead of reading it again.
  void AdoptArchive(std::unique_ptr<TZipRead> zip);
  // The password the scan read encrypted archive names with (and its key mode): the
  // password in use for the members too, so that it is not asked twice.
  void SetPassword(const QString& password, int keyMode);
  // Cancels the running worker and the open archive; for the run's cancel button.
  void Cancel();
  void Pause(bool pause);

  // Makes the link at linkPath that the link file records (line 2 its target); false
  // with an error line when the file cannot be read or the link not made.
  bool RestoreLink(const QString& linkFile, const QString& linkPath);

 private:
  void RestoreOne(const TFileTransferInfo& entry, int total);
  std::uint32_t RunWorker(const TFileTransferInfo& entry, const QString& target, bool compressed,
                          TEncryption* crypt, QString& message);
  std::uint32_t ExtractMember(const TFileTransferInfo& entry, const QString& dest,
                              QString& message);
  TPwdAnswer NeedPassword(const QString& source, bool zip);
  void OpenArchive(const QString& archive);
  void Report(std::uint32_t code, const QString& source, const QString& dest,
              const QString& message);
  // The progress window's texts after a file: its outcome, the count restored, the
  // time taken and the speed so far.
  void ShowFileOutcome(std::uint32_t code, qint64 size);
  // The error or warning line of a file that failed; counts it.
  void LogFailure(std::uint32_t code, const QString& source, const QString& dest,
                  const QString& message);
  void FinishFolders(const TFileTransferList& list);
  // The folder below the current target (m_top), reached without following a link on
  // the way and made where it is missing; held for the files that follow. 0 or the
  // error code (1921 for a link).
  std::uint32_t HoldFolder(const QString& folder);
  // The target of each line of the list: the destination of the root line before it.
  static std::vector<QString> TopsOf(const TFileTransferList& list);
  // 0 when folder is reached from top without following a link, else the error code.
  static std::uint32_t ReachableFolder(const QString& top, const QString& folder);
  // A restored folder opened for its finish: its descriptor, and the folder it lies in
  // (none for a target, which is opened as named).
  struct TFinishedFolder {
    QString Path;
    std::shared_ptr<const TOpenFolder> Parent;
    TFileDescriptor Fd;
  };
  // Opens the folder path below top for its finish, reached from top without following
  // a link. 0 or the error code (1921 for a link).
  std::uint32_t OpenFinishedFolder(const QString& top, const QString& path,
                                   TFinishedFolder& folder);
  // A folder of a backup of separate files or of per-folder archives takes its backup
  // folder's mode (and owner and access lists with the task's permissions) and times.
  void FinishBackupFolder(const TFileTransferInfo& e, const TFinishedFolder& folder);
  // A folder of an archive's folder entry takes the entry's mode and time.
  void FinishZipFolder(const TFileTransferInfo& e, const TFinishedFolder& folder);
  // Sets the times of the folder open at fd; folder names it in the error line.
  void SetFolderTimes(const QString& folder, int fd, const TFileTimestamps& ts);
  void MakeLinks(const TFileTransferList& list);

  IFileSystem& m_disk;
  const TRestoreTask& m_task;
  IRunUi& m_ui;
  TTaskLog& m_log;
  TRestoreCounters& m_counters;
  bool m_linksAllowed;
  QString m_password;
  bool m_havePassword = false;
  QString m_prompt;
  // The starts of a file's log line, translated once for the run's many files.
  QString m_restoredLine;
  QString m_skippedLine;
  std::unique_ptr<TEncryption> m_decryption;
  TCopyThread* m_worker = nullptr;
  TRestoreStalls m_stalls;  // of the listed files' folders, asked once per folder
  std::unique_ptr<TZipRead> m_zip;
  QString m_top;       // the destination of the last root line: the target written below
  THeldFolder m_held;  // the folder below m_top the current files are written in
  std::unique_ptr<TZipRead> m_adopted;  // AdoptArchive's, until its line comes
  int m_keyMode = 0;
  QElapsedTimer m_clock;  // since RestoreFiles began
  qint64 m_restoredBytes = 0;
  // The archive-attribute records of the extracted members, written folder by folder;
  // a file whose record fails gets its warning.
  TZipClearings m_clearings;
};
