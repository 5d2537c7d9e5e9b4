#pragma once
// A verify run over a local, removable or mounted network backup: StartVerify runs a
// verify task file without windows (the command line's -verify), RunLocalVerify the
// run itself: it checks the backup location and the reference, pairs the backup with
// the folders its files came from (a drive folder, "Drv" for the prefix "Drv?", reads
// back as "/", a folder named after a volume label to where that volume is mounted now)
// or with the chosen folder, counts and walks the backup
// (tools/verify_walks.h), and writes the log, the report mail and the exit code:
// 0 every file equal, or nothing to verify; 3 the location or reference missing, the
// archive missing, or nothing paired with the backup; 4 differences, missing
// references or files that could not be compared; 5 cancelled; 6 a task without
// location or reference. A backup on an FTP server is verified by
// tools/ftp_verify_run.h in the same frame.
//
// UI thread; the event loop runs while the workers compare, so that the progress
// window's pause and cancel reach the run.
#include <QDateTime>
#include <QString>
#include <memory>

#include "tools/restore_run.h"
#include "tools/tool_run_frame.h"
#include "tools/verify_task.h"
#include "tools/verify_walks.h"

class TVerifyRun;

// Runs the verify task file taskFile without windows on run and returns its result;
// logMode: the log mode of a task that names none.
TBuResult StartVerifyJob(TVerifyRun& run, const QString& taskFile, int logMode, int wait,
                         int selAction, TInteraction mode);

class TVerifyRun final : public IRunControl {
 public:
  explicit TVerifyRun(TRestoreServices services = {});
  ~TVerifyRun() override;
  TVerifyRun(const TVerifyRun&) = delete;
  TVerifyRun& operator=(const TVerifyRun&) = delete;

  // Runs the task file tn: pMode the log mode of a task that names none, wtDel seconds
  // of timed prompts, selAction the after-run action preselected. brError when no
  // verify took place; else the after-run action of the final status.
  TBuResult StartVerify(const QString& tn, int pMode, int wtDel, int selAction,
                        TInteraction iaMode);
  // The run on Task. problem comes back 1 when the location (or its archive) is
  // missing, 2 when the chosen reference folder is missing, else 0.
  TBuResult RunLocalVerify(bool interactive, bool quiet, int& problem, int wait);
  // The run of the settings a dialog shows (Task, VJobName), as RunShown of the restore.
  TBuResult RunShown(int wait);

  TVerifyTask Task;
  QString VJobName;
  // Results of the last run, for the caller's summary.
  QString StatusText;
  TVerifyCounters Counters;
  int ExitCode() const { return m_frame.ExitCode(); }
  TTaskLog& Log() { return m_frame.Log(); }

  // IRunControl
  void PauseRun(bool pause) override;
  void CancelRun(bool allTasks) override;
  void CancelProgram() override {}

 private:
  bool CheckLocation(bool quiet, QString& folder, QString& zipName);
  void LogCompareHeader(const QString& backup, const QString& reference, bool archive);
  // The reference folder of a backup folder below a drive folder; empty when none.
  bool PairWithOrigin(const QString& folder, const QString& zipName, bool quiet);
  void PairWithFolder(const QString& folder, const QString& zipName, bool quiet);
  void VerifyFolder(const QString& backup, const QString& reference, bool quiet);
  void VerifyZipTree(const QString& folder, const QString& zipName, const QString& reference,
                     bool quiet);
  int EndOfRun(bool paired, bool interactive, int wait);

  TToolRunFrame m_frame;
  std::unique_ptr<TVerifyWalks> m_walks;
  QDateTime m_startTime;
  bool m_quiet = false;
  int m_selAction = 0;
};
