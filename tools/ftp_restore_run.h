#pragma once
// A restore run from a backup of separate files on an FTP or FTPS server (a task with
// FtpBackup): DoFtpRestore connects, lists the server folder into a file transfer list
// under the task's name filter, age selection and overwrite rule, closes the
// connection while it decides, connects again and downloads each selected file with
// the engine's read worker (unpacked and decrypted as stored), one at a time, waited
// for with TWorkerThread::WaitFor. Link files become links at the end, only where
// nothing exists yet.
//
// Restoring to the origin reads the drive folder ("Drv" for "Drv?") back as "/": the
// server folder itself when one of its components is the drive folder, else each drive
// folder inside it. Every folder of the list is entered by its path below the task's
// folder, so that a file is never fetched from another folder.
//
// Names from the listing that are not one plain component are refused (an error line
// of group "R", exit code 4). A download that fails or is cancelled leaves an existing
// destination file as it was; a good download whose time or archive record cannot be
// set is kept with a warning. After a wrong password, a file not marked encrypted is
// read once more without decryption, so ciphertext never lands under a plain name.
// Exit codes through the frame: 3 when a connection cannot be made (the first one
// ends the run before anything is written), 4 errors, warnings and a connection lost
// for good, 5 cancelled, 2 a destination that cannot be made. UI thread.
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

#include "engine/encryption.h"
#include "foundation/text_filter.h"
#include "task/run_ui.h"
#include "tools/age_selection.h"
#include "tools/backup_scan.h"
#include "tools/file_transfer_list.h"
#include "tools/ftp_tool_session.h"
#include "tools/password_answer.h"
#include "tools/restore_files.h"
#include "tools/restore_task.h"
#include "tools/tool_run_frame.h"

class TFtpRestoreRun final : public TFtpToolRun {
 public:
  // task, frame: the caller's, outliving the run. jobName: the task file.
  TFtpRestoreRun(const TRestoreTask& task, const QString& jobName, TToolRunFrame& frame,
                 int selAction, bool quiet);
  ~TFtpRestoreRun() override;
  TFtpRestoreRun(const TFtpRestoreRun&) = delete;
  TFtpRestoreRun& operator=(const TFtpRestoreRun&) = delete;

  // The run; prompt: the user confirms and answers; wait: seconds of the final state.
  // brError with message when the first connection fails or the scan is cancelled
  // (nothing is logged then beyond the caller's trace); else the after-run action.
  TBuResult DoFtpRestore(bool prompt, int wait, QString& message);

  QString StatusText;
  TRestoreCounters Counters;

 private:
  struct TPendingLink {
    QString Path;
    QByteArray Record;
  };
  // The targets of the backup folder root and their files. False, with unmounted the
  // label of a volume that is not mounted now, when an origin is not there: nothing is
  // to be written then.
  bool ScanTargets(const QString& root, QString& unmounted);
  void AddTarget(const QString& dest, const QString& source);
  // Lists rel (below the target's folder base) into destBase; the server is in rel's
  // parent folder and comes back there.
  void ScanFtpDir(const QString& destBase, const QString& rel, const QString& base);
  void AddListedFile(const QString& name, const TFtpFileInfo& info, const QString& destFolder);
  void Refuse(const QString& name, const QString& folder);
  bool Decide(bool prompt, QString& message);
  void WriteHeader(const QString& root);
  bool Execute(bool prompt);
  void RestoreFtpFiles();
  bool EnterFolder(const QString& root, const TFileTransferInfo& entry);
  void RestoreOne(const TFileTransferInfo& entry, int total);
  TPwdAnswer NeedPassword(const QString& dest);
  // Asks for the password of an encrypted file; false when the file is left out (reported:
  // skipped, the run stopped, or no password to be had).
  bool PasswordGiven(const TFileTransferInfo& entry);
  std::uint32_t RunFtpThread(const TFileTransferInfo& entry, TEncryption* crypt, QString& error,
                             std::uint32_t& modTime);
  // Sets the downloaded file's time stamp and archive attribute; a file where either
  // fails is removed again and its code returned (an error of the run).
  std::uint32_t FinishFile(const QString& dest, qint64 seconds) const;
  void Report(std::uint32_t code, const QString& source, const QString& dest,
              const QString& message);
  void ReadFtpLink(const TFileTransferInfo& entry);
  void ConnectionLost();

  const TRestoreTask& m_task;
  QString m_job;
  int m_selAction;
  bool m_quiet;
  TFileTransferList m_list;
  TScanCounters m_scan;
  TAgeSelection m_age;
  TTextFilter m_filter{true, true};
  QStringList m_targets;
  QStringList m_refused;  // error lines of names that may not be restored
  QString m_description;
  QDateTime m_startTime;
  // Decryption: the password in use, whether one is, and whether one proved wrong.
  QString m_password;
  bool m_havePassword = false;
  bool m_wrongPwd = false;
  QString m_prompt;
  std::unique_ptr<TEncryption> m_decryption;
  bool m_folderOk = true;  // the server is in the folder of the entries that follow
  bool m_lost = false;     // the connection is gone for good
  QList<TPendingLink> m_links;
};
