#pragma once
// A verify run over a backup of separate files on an FTP or FTPS server (a task with
// FtpBackup): RunFtpVerify connects, pairs the server folder with its references (the
// drive folder, "Drv" for "Drv?", read back as "/", or the chosen folder), counts the
// files, and compares each downloaded file (unpacked and decrypted as stored) with its
// reference byte for byte through the engine's compare worker, one at a time, waited
// for with TWorkerThread::WaitFor. Link files are never compared.
//
// Names from the listing that are not one plain component are never joined to a local
// path: an error line of group "V" and one error each. After a compare fails for a
// wrong password every later compressed file is read with decryption, and one not
// marked encrypted once more without it. A connection lost for good ends the run with
// "FTP connection lost!" and an error. Exit codes through the frame as in the local
// run (tools/verify_end.h); 3 when the first connection fails. UI thread.
#include <QDateTime>
#include <QString>
#include <memory>

#include "engine/encryption.h"
#include "foundation/text_filter.h"
#include "task/run_ui.h"
#include "tools/age_selection.h"
#include "tools/ftp_tool_session.h"
#include "tools/password_answer.h"
#include "tools/tool_run_frame.h"
#include "tools/verify_task.h"
#include "tools/verify_walks.h"

class TFtpVerifyRun final : public TFtpToolRun {
 public:
  // task, frame: the caller's, outliving the run. jobName: the task file.
  TFtpVerifyRun(const TVerifyTask& task, const QString& jobName, TToolRunFrame& frame,
                int selAction, bool quiet);
  ~TFtpVerifyRun() override;
  TFtpVerifyRun(const TFtpVerifyRun&) = delete;
  TFtpVerifyRun& operator=(const TFtpVerifyRun&) = delete;

  // The run; brError with message when the connection cannot be made (nothing else is
  // logged then beyond the caller's trace); else the after-run action.
  TBuResult RunFtpVerify(bool interactive, int wait, QString& message);

  QString StatusText;
  TVerifyCounters Counters;

 private:
  using TPwd = TPwdAnswer;
  bool Pair(const QString& root);
  // The volume named label, whose backup folder is there, is not mounted now: an error.
  void ReferenceMissing(const QString& label);
  void LogCompareHeader(const QString& backup, const QString& reference);
  int CountFtpFiles();
  bool Selected(const QString& name, const TFtpFileInfo& info) const;
  // Verifies the server folder q (below where the pairing started) against local + "/" + rel.
  void VerifyFtpFolder(const QString& local, const QString& rel, const QString& q);
  void VerifyFile(const QString& name, const TFtpFileInfo& info, const QString& ref,
                  const QString& shown);
  int Compare(const QString& name, const TFtpFileInfo& info, const QString& ref,
              const QString& shown, QString& error);
  TPwd NeedPassword(const QString& shown);
  void Report(int result, const QString& shown, const QString& ref, qint64 size, bool compressed,
              bool encrypted, const QString& error);
  void Refuse(const QString& name, const QString& folder);
  void ConnectionLost();

  const TVerifyTask& m_task;
  QString m_job;
  int m_selAction;
  bool m_quiet;
  TAgeSelection m_age;
  TTextFilter m_filter{true, true};
  int m_total = 0;
  QString m_password;     // the password in use; the context is made again per folder
  bool m_zipEnc = false;  // a compare failed to decrypt: compressed files may be encrypted
  QString m_prompt;
  std::unique_ptr<TEncryption> m_decryption;
  bool m_lost = false;
};
