#pragma once
// The zip archives of a backup run in the zip layouts: one archive for the whole run
// (layout 4), one per source folder (5), or one per folder of the tree beside where
// layouts 0 and 1 would put its files (6 and 7). An archive is written under its
// final name with ".tmp" before the extension; when it is complete (directory
// written, verified when the task asks, no failure) the previous archive of that
// name becomes version 1 or is set aside, the new one takes the final name, and only
// then is the previous one dropped: a complete archive always remains. The sources
// of a file are deleted, and their archive attributes cleared, only when the archive
// that holds the file is complete; after a failure neither happens.
//
// One object per run, made and called by TBackupRun on the UI thread; it logs and
// counts through the run's narrow side for it (run_for_zip.h). The writer's entries are produced by
// its worker while the UI thread waits with its event loop running, so Pause and Cancel may come
// from the progress window meanwhile.
//
// The archives of an FTP destination are in a file of their own (zip_run_ftp.cpp),
// because building them locally and sending them up is a step of its own over the
// same state of the run's archives.
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "backup/dir_call.h"
#include "backup/run_for_zip.h"
#include "platform/archive_snapshot.h"
#include "runkit/task_log.h"

class EZipError;
class TZipWrite;
struct TFileInfo;

class TZipRun final {
 public:
  explicit TZipRun(IRunForZip& run);
  ~TZipRun();
  TZipRun(const TZipRun&) = delete;
  TZipRun& operator=(const TZipRun&) = delete;

  // Layouts 4 and 5, before a source folder (resolved): the run's archive is created
  // once (layout 4, named ZipName, names relative to the root) or the folder's
  // archive (5, RootZipName, names relative to the folder). shown becomes the path
  // the destination line shows. False when the archive could not be created: the
  // folder loop ends (the error line is written).
  bool OpenForSource(const QString& resolved, QString& shown);
  // Layout 5, after its source folder: the folder's archive finished or discarded.
  void FinishSource();
  // Layout 4 at the completion of the run: the run's archive finished or discarded.
  // Returns the failure text of the run (empty when none).
  QString FinishRunArchive();

  // The per-folder backup. The files of a folder are about to be examined: the count
  // of this folder's entries starts again, and in layouts 6 and 7 the folder's
  // archive is created in destDir (false: nothing of the folder is backed up).
  bool BeginFolderFiles(const QString& destDir, const QString& srcDir, const QString& subDir);
  // Layouts 4 and 5: a folder entry for srcDir. False when it could not be written.
  bool AddFolder(const QString& srcDir);
  // Hands the file of props (read from RName, named after SName, with its listing
  // data) to the archive in work as its next entry (TZipWrite::QueueFile): small files
  // are read and deflated side by side while the walk goes on. Each entry is booked
  // (log line, counts, error, the source's later actions) on this thread in the order
  // queued, exactly as when it is added at once; what the walk logs meanwhile is held
  // back until the entries before it are booked. A booking that stops the run (a full
  // destination, a cancel, a time-out that ends it) drops the entries behind it with
  // their held lines and sets the counters back to where the walk stood after it, as
  // if the walk had stopped there. False when the walk is to return at once.
  bool QueueFile(TDirCall& call, const TCopyProps& props, bool compress);
  // Books every entry still queued; before the walk leaves the folder's files, whose
  // TDirCall the bookings use. False like QueueFile.
  bool FlushEntries();
  // The end of a folder's files: the folder entry of a folder that got no files is
  // taken back (layouts 4 and 5 with EmptyDirs); the folder's archive is finished,
  // or deleted when a subfolder's archive stayed empty (6 and 7).
  void EndFolderFiles(bool isSub, const QString& subDir);
  // The destination is full: the run's archive is marked failed, a folder's archive
  // is discarded.
  void StopOnFullDestination();
  // A folder's archive (layouts 6 and 7) is discarded after a cancel or time-out.
  void DiscardFolderArchive();

  // The progress window's pause and cancel reach the writer in work.
  void Pause(bool pause);
  void Cancel();

 private:
  // A folder or archive that could not be made: for want of room (full) the run stops
  // as for a full destination, else the error is counted.
  void BookCreateFailure(bool full);
  struct TPendingSource {
    QString path;
    QString root;  // the source folder the file was found in
    std::optional<TArchiveSnapshot> snapshot;
  };
  struct TArchive {
    QString finalName;
    QString tempName;
    QString baseDir;     // entry names are relative to it
    QString remoteDir;   // FTP: the remote folder the archive goes to
    QString remoteName;  // FTP: its name there
    std::unique_ptr<TZipWrite> writer;
    std::vector<TPendingSource> sources;  // files whose archive is this one
    bool failed = false;                  // the destination filled up while writing
  };
  // A queued entry not yet booked, with the lines the walk wrote after it and the
  // counters as they would stand had the walk stopped right after it.
  struct TQueuedEntry {
    std::uint64_t id = 0;
    TDirCall* call = nullptr;
    TCopyProps props;
    std::optional<TArchiveSnapshot> snapshot;
    TLogHold after;
    TRunCounters countersAt;
    bool followed = false;  // the walk went on before it was booked
  };
  static constexpr std::uint32_t kEntryAdded = 2;
  TArchive* Current() const;
  // What became of entry id in the writer (zip_entry_queue.cpp): booked, or ignored
  // when it was dropped.
  void OnEntryDone(std::uint64_t id, int ratio, const EZipError* error);
  // The run's code for what became of an entry: 2 added, 3 full, else the file error.
  std::uint32_t EntryResult(const EZipError* error, QString& errMsg) const;
  // Drops the entries behind a booking that stopped the run.
  void DropQueuedEntries();
  // After a call into the writer: what a booking could not do inside it.
  void AfterWriterCall();
  // The folder from which the archives' folders are reached without following a link
  // below it: the destination, or the local build folder of an FTP destination.
  const QString& ArchiveTop() const;
  // Creates archive a for finalName with base folder baseDir; false after the error
  // line (the zip error's text and detail).
  bool Create(TArchive& a, const QString& finalName, const QString& baseDir);
  // Writes the directory and verifies; false after the error lines (failure text
  // set to what the run reports).
  bool Seal(TArchive& a, const QString& shownName, QString& failure);
  // Puts the sealed archive under its final name: the previous one becomes a
  // version or is set aside and dropped once the new one is in place. False after
  // the error line (counted as an error).
  bool PutInPlace(TArchive& a);
  // The whole finish: sealed, in place (or dropped when empty and the task leaves
  // empty folders out and dropEmpty), and the source actions done. The failure text.
  QString Finish(std::unique_ptr<TArchive>& a, const QString& shownName, bool dropEmpty);
  void Discard(std::unique_ptr<TArchive>& a, bool logNotCreated);
  void RotateZipVersions(const QString& path);
  void ApplySourceActions(const TArchive& a);
  // After the deletion of an archive's sources: the folders it emptied are removed as
  // the task asks for folders the run empties (DelSourceDelDir), the deepest first.
  void RemoveEmptiedSourceFolders(const TArchive& a);
  // The run's snapshot document goes into the run's archive (layout 4).
  void AddSnapshotDocument(TArchive& a);

  // An FTP destination (zip_run_ftp.cpp): archives are built in a private folder of
  // this run and uploaded when complete. BuildLocally places archive a there (false
  // after the error line when the folder cannot be had); UploadToFtp uploads the
  // sealed archive and gives the failure text, keeping the local archive on failure;
  // DropLocalFolder removes the folder unless it keeps a failed upload.
  bool BuildLocally(TArchive& a);
  QString UploadToFtp(TArchive& a);
  void KeepLocalArchive(const TArchive& a, int count);
  void DropLocalFolder();

  IRunForZip& m_run;
  std::unique_ptr<TArchive> m_runArchive;               // layouts 4 and 5
  std::unique_ptr<TArchive> m_folderArchive;            // layouts 6 and 7
  bool m_runArchiveFailed = false;                      // layout 4: could not be created
  int m_folderEntries = 0;                              // files added for the folder in work
  QString m_localFolder;                                // FTP: where the archives are built
  QString m_sourceRoot;                                 // the source folder in work
  std::deque<std::unique_ptr<TQueuedEntry>> m_entries;  // queued, oldest first
  std::uint64_t m_nextEntryId = 0;
  bool m_inWriter = false;        // a call into the writer is under way
  bool m_discardPending = false;  // the folder's archive goes once that call returns
  bool m_cancelQueue = false;     // the writer's queue is dropped once that call returns
  bool m_returnAtOnce = false;    // a booking stopped the run and the walk returns
};
