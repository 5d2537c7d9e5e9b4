#pragma once
// TFtpDestination: the FTP server of a backup run whose task backs up to one. It
// connects (TLS peer verified, passwords asked only where the run may ask, nothing
// sent in the clear when TLS is asked for), enters the task's folder, and serves the
// run's phases: the remote folder of each source folder and of each subfolder, the
// listing of a folder, the upload of a file through a temporary name with a
// read-back verification, replacement or a security copy with its numbered history,
// the remote file time, the timestamp file and the way back up the folders.
//
// It serves TBackupRun through the run's narrow side for it (run_for_ftp.h): it writes
// the run's log, counts into its counters, sets its status and drives its copy worker. UI thread
// only; a worker that uploads or compares holds the client while the run waits for it.
//
// The class is split over one source file per part of its work (ftp_dest_setup.cpp:
// connection and folders; ftp_dest_files.cpp: single files; ftp_dest_zip.cpp: zip
// archives), because each part is long and all of them work on the one connection
// and folder listing the object holds.
#include <QSet>
#include <QString>
#include <cstdint>
#include <memory>

#include "backup/dir_call.h"
#include "backup/ftp_folder_listing.h"
#include "backup/run_for_ftp.h"
#include "backup/zip_upload_plan.h"
#include "engine/net/ext_ftp.h"
#include "foundation/file_error.h"

class TFtpDestination final {
 public:
  explicit TFtpDestination(IRunForFtp& run);
  ~TFtpDestination();
  TFtpDestination(const TFtpDestination&) = delete;
  TFtpDestination& operator=(const TFtpDestination&) = delete;

  // --- Set-up ---
  // Connects and enters the task's folder (BaseDest, with the command line's backup
  // folder). True with base the FTP base folder; false when the server is not
  // available (exit code 2 and the failure text set, log and mail written).
  bool SetUp(int Nr, QString& base);
  // Makes and enters the step folder path (absolute); the base folder becomes it.
  bool EnterStepFolder(const QString& path);
  // The timestamp file "$TimeStamp.kvu" in the base folder: 8 bytes, the start of the
  // run as a date-time; its remote time is set to it. Read gives 0 when it is missing
  // or cannot be read.
  bool WriteFtpTimestampFile(TDateTime dt);
  TDateTime ReadFtpTimestampFile();
  // The end of the run's base folder: the timestamp file when write is set.
  void FinishBaseFolder(bool write, TDateTime start);
  // Uploads the local file as name into the remote folder dir, made when missing. A
  // failure is an error line (the file error text of name).
  void StoreDocument(const QString& local, const QString& dir, const QString& name);
  // Disconnects.
  void Release();

  // --- One source folder of the folder loop ---
  // Empties the remote folder dest (a new backup).
  void ClearDestFolder(const QString& dest);
  // Enters dest (absolute), creating it; false (error line, errors + 1) on failure.
  bool EnterDestFolder(const QString& dest);
  // After the folder: empty remote subfolders removed (EmptyDirs), back to the base.
  void FinishDestFolder(const QString& dest);

  // --- The per-folder backup ---
  // Enters the remote folder of a folder: the current one for the entry's own folder
  // (which the subfolders' paths start from), else subDir below it by its full path,
  // wherever the client is, each missing level created. False when the folder is not
  // available (the run stays in its folder); a lost connection also stops the run.
  // backTo: the folder LeaveFolder is to return to, empty for the entry's own folder.
  bool EnterFolder(bool isSub, const QString& subDir, TRunCounters& counters, QString& backTo);
  // The run is back in backTo after a subfolder. The client goes there only when
  // something is to be done in that folder itself (Settle), so that a walk that only
  // compares enters each folder once and never comes back by a folder change.
  void LeaveFolder(const QString& backTo);
  // Lists the run's remote folder before its files, without entering it where the
  // server can; a failure stops the run.
  bool ListFolder(TRunCounters& counters);
  // One selected file of the folder: compared, uploaded, verified, put in place and
  // booked. False when the run is to return at once.
  bool BackupFile(TDirCall& call, const TFileInfo& info, const TFileTimestamps& times,
                  const QString& name, const QString& type, const QString& rel,
                  const QString& sName, bool archive);
  // The record of a link that is not followed, "name.kvlink" in the current folder.
  void WriteFtpLinkFile(const QString& linkDest, const QByteArray& content, TRunCounters& counters);

  // The client, for the synchronisation of the server (ftp_dest_sync.h); valid from a
  // successful SetUp to Release. Not to be kept: a worker given up replaces it.
  TExtFtp& Client() { return *m_client; }

  // --- Archives of the zip layouts, built locally by the run (ftp_dest_zip.cpp) ---
  // The task's folder on the server, and the remote folder the run is in.
  const QString& BaseFolder() const { return m_baseDir; }
  QString CurrentFolder() const;
  // Uploads the finished local archive local (with its segments) into the remote
  // folder dir as name and puts it in place (backup/zip_upload_plan.h): every file
  // goes up under a temporary name and is verified when the task verifies; then the
  // previous archive becomes a version or goes, with all its segments, and the new
  // files take their names. size and count: the archive's total size and number of
  // files. 0 when the server holds the new archive. kZipNotReconnected when the
  // server could not be reached again (nothing sent); any other code after its error
  // line, with the temporary files removed and the previous archive as it was, except
  // for 291 (a rename failed: what was renamed stays, the rest keeps its temporary
  // name). The local files are left to the caller.
  std::uint32_t UploadZipSegments(const QString& local, const QString& dir, std::int64_t& size,
                                  int& count, const QString& name);
  static constexpr std::uint32_t kZipNotReconnected = kFeError | kFeFtpConnect;

 private:
  struct TFileJob;
  std::unique_ptr<TExtFtp> MakeClient();
  bool AskPasswords();
  bool Connect();
  void LogServerFacts();
  bool EnterTaskFolder(QString& base);
  // Takes the client into the run's folder when the walk left it elsewhere; a failure
  // is an error line and stops the run (bsBroken).
  bool Settle(TRunCounters& counters);
  // Enters target from the run's folder runDir one level at a time, each missing
  // level created, for a target whose parent is not on the server yet.
  bool EnterLevels(const QString& runDir, const QString& target);
  void NotAvailable(int Nr, const QString& failure, const QString& logDetail);
  bool SecureModeAvailable(TExtFtp& client);
  // After a failed upload or verification: its error line, and the temporary remote
  // file deleted.
  void DiscardFailedUpload(const TFileJob& f, std::uint32_t code);
  // After an upload whose connection went: the error line, and the run stopped as
  // broken when the server cannot be reached again.
  void StopWhenServerGone(const TFileJob& f);
  void LogFileStart(const TFileJob& f);
  void LogUpToDate(const TFileJob& f);
  std::uint32_t UploadFile(TFileJob& f);
  std::uint32_t RunUploadWorker(TFileJob& f);
  std::uint32_t VerifyUpload(TFileJob& f);
  // Runs worker as the run's copy worker and waits for it (WaitForCopyThread).
  std::uint32_t WaitForFtpWorker(std::unique_ptr<TCopyThread> worker, QString& errMsg);
  void PutInPlace(TFileJob& f, std::uint32_t& result);
  bool MoveOldCopyAside(TFileJob& f);
  QString ShiftFtpHistory(TFileJob& f, const QSet<QString>& listed);
  bool DeleteRemote(const QString& name, const QString& shown);
  bool RenameRemote(const QString& from, const QString& to, const QString& shownFrom,
                    const QString& shownTo, int errorMode, bool detail);
  void ClearOtherForms(TFileJob& f);
  QString Detail();
  // Steps of UploadZipSegments.
  std::uint32_t UploadZipPart(const QString& local, const QString& dir, const QString& temp,
                              TFtpFolderListing& listing);
  std::uint32_t PutZipInPlace(const QString& name, const std::vector<TZipUploadPart>& parts,
                              TFtpFolderListing& listing);
  void DropZipParts(const std::vector<TZipUploadPart>& parts, TFtpFolderListing& listing);

  IRunForFtp& m_run;
  std::unique_ptr<TExtFtp> m_client;
  TFtpFolderListing m_listing;
  TFtpFolderListing* m_active = &m_listing;  // the listing that deletions and renames keep
  QString m_password;                        // in memory for the run only, never written
  QString m_proxyPassword;
  QString m_baseDir;   // the FTP base folder
  QString m_entryDir;  // the remote folder of the source folder in work (EnterDestFolder)
  // The run's folder while the client is still in a folder the walk has left (see
  // LeaveFolder); empty when the client is where the run is.
  QString m_pendingDir;
};
