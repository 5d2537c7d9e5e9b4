#pragma once
// A clean-up run on a local, removable or mounted network backup folder: StartClean
// runs a clean-up task file without windows (the command line's -clean), DoClean the
// run itself: it checks the task and the folder, scans it (tools/cleanup_scan.h),
// optionally against the folders the backup came from (a drive folder, "Drv" for the
// prefix "Drv?", reads back as "/") or a chosen folder, narrows the list to the oldest
// files that free the space asked for, asks for confirmation where it may, deletes
// (tools/cleanup_delete.h), and writes the log, the report mail and the exit code:
// 0 done or nothing to delete; 3 the folder missing; 4 errors on deleting (also a
// file the Trash would not take); 5 cancelled; 6 an invalid task (no folder, a
// SpaceSize that is no size). On an FTP server (tools/ftp_cleanup.h) the same scan walks
// the server's listings and the deletions go through its client; a failed connection is
// 3, and a scan cancelled there leaves no log lines and no mail (5).
//
// UI thread; the event loop runs between entries so that the progress window's cancel
// reaches the run.
#include <QDateTime>
#include <QString>
#include <memory>

#include "tools/cleanup_delete.h"
#include "tools/cleanup_scan.h"
#include "tools/cleanup_task.h"
#include "tools/restore_run.h"
#include "tools/tool_run_frame.h"

class TCleanupRun;
class TFtpCleanup;

// Runs the clean-up task file taskFile without windows on run and returns its result.
TBuResult StartCleanupJob(TCleanupRun& run, const QString& taskFile, int wait, int selAction,
                          TInteraction mode);

class TCleanupRun final : public IRunControl {
 public:
  explicit TCleanupRun(TRestoreServices services = {});
  ~TCleanupRun() override;
  TCleanupRun(const TCleanupRun&) = delete;
  TCleanupRun& operator=(const TCleanupRun&) = delete;

  // Runs the task file tn: wtDel seconds of timed prompts, selAction the after-run
  // action preselected. brError when nothing was deleted for a failure (folder
  // missing, invalid task, cancelled scan); else the after-run action of the final
  // status.
  TBuResult StartClean(const QString& tn, int wtDel, int selAction, TInteraction iaMode);
  // The run on Task: prompt asks for confirmation, quiet asks nobody.
  TBuResult DoClean(bool prompt, bool quiet, int wait);
  // The run of the settings a dialog shows (Task, CJobName), as RunShown of the restore.
  TBuResult RunShown(int wait);

  TCleanupTask Task;
  QString CJobName;
  QString StatusText;
  TCleanupCounters Counters;
  int ExitCode() const { return m_frame.ExitCode(); }
  TTaskLog& Log() { return m_frame.Log(); }

  // IRunControl
  void PauseRun(bool) override {}
  void CancelRun(bool allTasks) override;
  void CancelProgram() override {}

 private:
  void ScanAll(const QString& folder, const TAgeSelection& age, const QDate& secLimit,
               const TCleanupSource& source, bool& targets);
  // ScanAll with the status window shown while it runs, unless the run is quiet.
  void ScanShown(const QString& folder, const TAgeSelection& age, const QDate& secLimit,
                 const TCleanupSource& source, bool quiet, bool& targets);
  void KeepOldestForSpace();
  QString TypeText() const;
  bool Confirm(bool prompt, bool targets, const TAgeSelection& age, QString& stopText);
  void LogStart(const QString& folder, const TAgeSelection& age);
  void DeleteLocally(const QString& folder);
  // The deletions on the server after connecting again; failure gets the reason when
  // no connection came about (exit code 3).
  void DeleteOnServer(TFtpCleanup& ftp, QString& failure);
  // The final state; failure: the run could not delete anything.
  int Finish(int wait, const QString& failure = QString());

  TToolRunFrame m_frame;
  std::unique_ptr<TFileTransferList> m_list;
  int m_found = 0;
  bool m_unconfirmed = false;  // the confirmation list could not be shown
  QDateTime m_startTime;
  QString m_description;
  bool m_quiet = false;
  int m_selAction = 0;
};
