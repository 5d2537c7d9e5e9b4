#pragma once
// The walks of a verify run over a local backup: a folder tree of separate backup
// files (plain, gzip, single-file zip, encrypted), a folder tree with a zip archive per
// folder, and one zip archive. Each finds the backed-up files, derives the name of the
// reference file each was made from, passes them through the age, name and
// security-copy filters, compares them byte for byte with the engine's compare worker
// or the zip reader, and reports each result into the log and the counters.
//
// Folders that are links are never entered; link files ("*.kvlink") and the timestamp
// file "$TimeStamp.kvu" are never verified. Entry names that would leave the reference
// folder are refused with an error line. An archive whose directory cannot be read is
// an error line naming it (group "V") and one error; the walk goes on. Passwords: the
// task's fixed password, else the run's question; a question nobody can answer is an
// error line ("No password given"), a question the user declines skips the file. A
// wrong fixed password fails each encrypted file once, without repeated questions.
//
// UI thread: the workers run on their threads while the event loop runs through
// ui.ProcessMessages, so that Cancel and Pause reach them; a small file on a disk that
// cannot stall is compared on this thread (ComparesHere).
#include <QString>
#include <memory>

#include "engine/encryption.h"
#include "foundation/text_filter.h"
#include "platform/file_system.h"
#include "runkit/task_log.h"
#include "task/run_ui.h"
#include "tools/age_selection.h"
#include "tools/password_answer.h"
#include "tools/verify_task.h"

class TCopyThread;
class TZipRead;

struct TVerifyCounters {
  int Verified = 0;  // files that passed the filters and were examined
  int NotFound = 0;  // reference missing, or skipped at a password question
  int Errors = 0;    // differences, failures, missing reference folders, unreadable archives
};

class TVerifyWalks final {
 public:
  // All references must outlive the object; disk: where files are opened and asked
  // whether they may stall.
  TVerifyWalks(const TVerifyTask& task, const TAgeSelection& age, IRunUi& ui, TTaskLog& log,
               TVerifyCounters& counters, IFileSystem& disk = RealFileSystem());
  ~TVerifyWalks();
  TVerifyWalks(const TVerifyWalks&) = delete;
  TVerifyWalks& operator=(const TVerifyWalks&) = delete;

  // The files of backup folder b (+ "/" + rel) against reference folder r (+ "/" + rel).
  void VerifyFolderFiles(const QString& b, const QString& r, const QString& rel = QString());
  // The archives matching name in b (+ rel) and below against r (+ rel).
  void VerifyFolderZips(const QString& b, const QString& name, const QString& r,
                        const QString& rel = QString());
  // The entries of archive folder/name against r; sets TotalFiles and resets the counters.
  void VerifyZipArchive(const QString& folder, const QString& name, const QString& r);

  // The files the walks above would examine (progress total and start condition).
  int CountFolderFiles(const QString& b, const QString& rel = QString());
  int CountFolderZipEntries(const QString& b, const QString& name, const QString& rel = QString());

  // 1 when the archive may be read (not encrypted, or a password is at hand), 3 when
  // it does not exist, 0 when no password was given (an error line when nobody could
  // be asked).
  int QueryZipPassword(const QString& folder, const QString& name);

  // Checks the reference folder; false with a log line and one error when it is missing.
  bool CheckReferenceFolder(QString& folder, bool quiet);
  // Logs a missing reference folder and counts it as one error.
  void ReferenceMissing(const QString& folder);

  void Cancel();
  void Pause(bool pause);

  int TotalFiles = 0;

 private:
  using TPwd = TPwdAnswer;
  struct TFileResult {
    int Result = 0;  // 0 equal, -1 reference missing, -2 skipped, else the error code
    QString Message;
  };
  bool Stopped() const { return m_ui.Stopped(); }
  bool EnterFolder(const QString& folder, const QString& rel) const;
  QStringList SubFolders(const QString& folder) const;
  // The password in use, taken or asked; a stop at the question stops the run.
  // skip: the question offers "Skip" (a file; not an archive's names).
  TPwd NeedPassword(const QString& shown, TZipRead* zip, bool skip = true);
  // here: the compare may run on this thread (see ComparesHere).
  TFileResult CompareFile(const QString& backup, const QString& ref, bool encrypted,
                          bool compressed, bool zip, bool here);
  // A backup file of size bytes is compared on the run's own thread when a hand-over to
  // a worker would cost more than the compare: it is small, and neither it nor its
  // reference may stall (a network mount, a pipe).
  bool ComparesHere(const QString& backup, qint64 size, const QString& ref) const;
  TFileResult CompareEntry(TZipRead& zip, int index, const QString& rel, const QString& ref,
                           bool encrypted);
  std::unique_ptr<TZipRead> OpenArchive(const QString& path, bool report);
  void VerifyArchive(const QString& archive, const QString& refFolder, const QString& rel);
  void Report(const TFileResult& r, const QString& rel, const QString& ref, qint64 size);
  void ReportFileFailure(const TFileResult& r, const QString& rel, const QString& ref,
                         bool compressed, bool encrypted);
  void ReportEntryFailure(const TFileResult& r, const QString& rel, const QString& ref,
                          int lineMode);
  void Progress();
  // The compare worker's progress: the file bar of the progress window.
  void CompareProgress(TFileAction action, qint64 count);

  const TVerifyTask& m_task;
  const TAgeSelection& m_age;
  IRunUi& m_ui;
  TTaskLog& m_log;
  TVerifyCounters& m_counters;
  IFileSystem& m_disk;
  TTextFilter m_nameFilter{true, true};
  TTextFilter m_secFilter{true, true};
  QString m_bakDirMask, m_syncDirMask;
  QString m_password;
  bool m_havePassword = false;
  QString m_prompt;
  int m_keyMode = 0;
  qint64 m_fileSize = 0;
  std::unique_ptr<TEncryption> m_decryption;
  TCopyThread* m_worker = nullptr;
  TZipRead* m_zip = nullptr;
};
