#pragma once
// A restore run from a local, removable or mounted network backup: StartRestore runs a
// restore task file without windows (the command line's -restore), DoRestore the run
// itself: it checks the source, finds the targets, scans the backup into a file
// transfer list, asks for confirmation where it may, restores the files, optionally
// synchronises the destination, and writes the log, the report mail and the exit code
// (0 done or nothing to restore, 2 destination not creatable, 3 source missing or not
// reachable, 4 errors or warnings, 5 cancelled). A backup on an FTP server is restored
// by tools/ftp_restore_run.h in the same frame.
//
// Restoring to the origin reads a backup's drive folder ("Drv" for the drive prefix
// "Drv?") back as "/", and a folder named after a volume label back to where that
// volume is mounted now; a label that is not mounted stops the run before anything is
// written.
//
// UI thread; the event loop runs while the workers copy, so that the progress window's
// pause and cancel reach the run.
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

#include "foundation/program_state.h"
#include "platform/volume_system.h"
#include "runkit/report_mail.h"
#include "runkit/task_log.h"
#include "task/run_ui.h"
#include "tools/backup_scan.h"
#include "tools/restore_files.h"
#include "tools/restore_task.h"
#include "tools/tool_run_frame.h"
#include "tools/tool_run_ui.h"

// A place a restore writes to: the backup folder read and the folder it goes to.
struct TRestoreTarget {
  QString Backup;  // with a trailing "/"
  QString Dest;
};

class TRestoreRun;

// Runs the restore task file taskFile without windows on run (TRestoreRun::StartRestore)
// and returns its result; the caller carries out the after-run action.
TBuResult StartRestoreJob(TRestoreRun& run, const QString& taskFile, int wait, int selAction,
                          TInteraction mode);

class TRestoreRun final : public IRunControl {
 public:
  explicit TRestoreRun(TRestoreServices services = {});
  ~TRestoreRun() override;
  TRestoreRun(const TRestoreRun&) = delete;
  TRestoreRun& operator=(const TRestoreRun&) = delete;

  // Runs the restore task file taskFile: wait (seconds of timed prompts), selAction
  // (the after-run action preselected), iaMode. brError when no restore took place
  // (the source or destination missing, a cancel during the scan); else the after-run
  // action of the final status.
  TBuResult StartRestore(const QString& taskFile, int wait, int selAction, TInteraction iaMode);
  // The run on Task. kind comes back 1 when the source is missing or cannot be reached,
  // 2 when a chosen destination is empty or missing, else 0.
  TBuResult DoRestore(bool prompt, bool quiet, int& kind, int wait);
  // The run of the settings a dialog shows (Task, RJobName): prompting, its log
  // opened and closed around it, a source that cannot be found or reached said in an
  // error message. The caller has refused a start without source or destination.
  TBuResult RunShown(int wait);

  TRestoreTask Task;
  QString RJobName;  // the task file
  // Results of the last run, for the caller's summary.
  QString StatusText;
  TRestoreCounters Counters;
  int Deleted = 0;
  int ExitCode() const { return m_frame.ExitCode(); }
  TTaskLog& Log() { return m_frame.Log(); }

  // IRunControl
  void PauseRun(bool pause) override;
  void CancelRun(bool allTasks) override;
  void CancelProgram() override {}

 private:
  bool CheckSource(bool quiet, QString& base, QString& zipName);
  // The targets of a restore to the origin; false with a message when a volume it
  // needs is not mounted.
  bool OriginTargets(const QString& base, QList<TRestoreTarget>& targets, QString& error);
  // Whether the folder name (at path folder) names a drive folder or a volume label:
  // the target is rest below "/" or below the volume's mount point.
  void ScanTargets(const QList<TRestoreTarget>& targets, const QString& zipFolder,
                   const QString& zipName, const TAgeSelection& age);
  // The scan behind the status window (closed when it ends), its Cancel a stop of the run.
  void ScanInStatusWindow(const QList<TRestoreTarget>& targets, const QString& base,
                          const QString& zipName, const TAgeSelection& age, bool quiet);
  // The heading line of a target in the list.
  void AddTargetLine(const TRestoreTarget& target);
  // Whether a prompting run's scan fills the confirmation list while it shows (a
  // restore of separate files on a desktop).
  bool GrowsInList(bool prompt, const QList<TRestoreTarget>& targets) const;
  // That scan and the answer to the list: whether the run goes on, message says why
  // not. No during the scan stops it, and nothing is restored.
  bool ScanIntoList(const QList<TRestoreTarget>& targets, const TAgeSelection& age,
                    QString& message);
  TConfirmRequest ConfirmRequest(const QList<TRestoreTarget>& targets,
                                 const TAgeSelection& age) const;
  void WriteFileSystemWarnings(const QList<TRestoreTarget>& targets, bool prompt);
  // Whether the run goes on; message says why not. A prompting run shows its
  // information messages and the confirmation list.
  bool Decide(bool prompt, const QList<TRestoreTarget>& targets, const TAgeSelection& age,
              QString& message);
  // The line about files left out: empty, or a line break and "1 file is up to date!"...
  QString SkippedText() const;
  void RunRestore(const QList<TRestoreTarget>& targets, bool prompt, int wait, bool& failed);
  // Deletes the files of the destination that the backup does not hold; a prompting
  // run lets the user confirm them first.
  void Synchronize(const QList<TRestoreTarget>& targets, bool prompt);
  bool ConfirmSync(const TRestoreTarget& target, int count);
  int FinalStatus(bool failed, int wait);
  static QString TargetList(const QList<TRestoreTarget>& targets);
  QString TargetText(const QList<TRestoreTarget>& targets) const;

  TToolRunFrame m_frame;
  std::unique_ptr<TFileTransferList> m_list;
  // The single archive the scan read, handed on to the restore of its files.
  std::unique_ptr<TZipRead> m_scannedZip;
  TScanCounters m_scan;
  TRestoreFiles* m_files = nullptr;
  QDateTime m_startTime;
  QString m_description;
  QString m_sourceBase;
  bool m_quiet = false;
  bool m_linksAllowed = false;
  int m_selAction = 0;
  int m_targetCount = 0;  // -1: the root archive of a per-folder zip restore is missing
  // The password the scan read encrypted archive names with, and its key mode.
  QString m_zipPassword;
  int m_zipKeyMode = 0;
  bool m_unconfirmed = false;  // the confirmation list could not be shown
};
