#pragma once
// TBackupRun: the runner of backup tasks. It loads a task file into its task model,
// opens the task log and carries out the run from start to end: preparation (log
// header, keep-awake, task check, lock file, password, mode decision, time slot,
// program before the backup), destination set-up, the loop over the source folders,
// the timestamp file, completion and report. It is one object without widgets: the
// user is reached through IRunUi, the program around it through TRunServices.
//
// The class is split over one source file per phase, because each phase is long and
// all of them work on the run's one state (TRunContext and the members below), which
// a class per phase would have to hand back and forth: backup_run.cpp (construction
// and shared helpers), backup_job.cpp (the job), run_preparation.cpp, run_setup.cpp,
// folder_loop.cpp, run_completion.cpp, timestamp_file.cpp; the run's side of the
// per-folder backup (backup_dir_entry.cpp; the walk of a folder is TFolderWalk in
// folder_walk.h, a class of its own since its state is the folder's), the end of a copy
// (copy_finish.cpp), worker supervision (worker_supervision.cpp) and the logged file operations
// (run_file_ops_binding.cpp).
//
// Everything runs on the UI thread. Workers report back through calls queued to it.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "backup/copies_in_flight.h"
#include "backup/dir_call.h"
#include "backup/external_programs.h"
#include "backup/job_command_values.h"
#include "backup/run_context.h"
#include "backup/run_file_ops.h"
#include "backup/run_for_copies.h"
#include "backup/run_for_ftp.h"
#include "backup/run_for_walk.h"
#include "backup/run_for_zip.h"
#include "backup/run_host_data.h"
#include "backup/run_services.h"
#include "backup/run_snapshot.h"
#include "backup/run_ticks.h"
#include "backup/touched_names.h"
#include "backup/walk_call.h"
#include "engine/copy_thread.h"
#include "foundation/auto_task.h"
#include "foundation/file_info.h"
#include "foundation/file_time.h"
#include "foundation/program_state.h"
#include "foundation/thread_priority.h"
#include "platform/lock_file_handle.h"
#include "platform/stall_answer.h"
#include "runkit/task_log.h"
#include "task/backup_task.h"
#include "task/run_ui.h"
#include "task/task_rules.h"
#include "task/task_services.h"

class TEncryption;
class TFtpDestination;
class TFileSelector;
class TZipRun;
class TReportMail;
class TRunSimulation;
class TSendrix;

// The timestamp file "$TimeStamp.kvu" of a backup folder: 8 bytes, the start of the
// run as a date-time (little-endian double), the file's write time the same. Write
// replaces an existing file and gives false, writing nothing, when it cannot be
// erased; Read gives 0 for a missing or unreadable file. Both work on disk.
bool WriteTimestampFile(IFileSystem& disk, const QString& folder, TDateTime dt);
TDateTime ReadTimestampFile(IFileSystem& disk, const QString& folder);
// True when the folder holds nothing but possibly the timestamp file.
bool IsBackupDirEmpty(const QString& folder);
// Every "%mode%" (any case) replaced by "Updt", "Full", "Diff" or "Incr" for the mode
// index 0 to 3.
QString ReplaceModePlaceholder(const QString& text, int modeIndex);

// The run serves its parts each through a narrow side of its own: the copies in flight
// (run_for_copies.h), the walk of a folder (run_for_walk.h), the zip archives
// (run_for_zip.h) and the FTP server (run_for_ftp.h).
class TBackupRun final : public IRunControl,
                         public IRunForCopies,
                         public IRunForWalk,
                         public IRunForZip,
                         public IRunForFtp {
 public:
  explicit TBackupRun(TRunServices services = {});
  ~TBackupRun() override;
  TBackupRun(const TBackupRun&) = delete;
  TBackupRun& operator=(const TBackupRun&) = delete;

  // --- The job ---
  // Runs one task file without the editor: Nr > 0 automatic task Nr, 0 any other run,
  // < 0 a command-line run offering the after-run action. Loads the task, opens its
  // log, runs it, writes the run's results back into the task file and closes the
  // log. brError when the task could not be run; otherwise the result of RunBackup.
  TBuResult DoBackupJob(int Nr, TInteraction InterAct, TThreadPriority Priority,
                        const QString& ATaskPath);
  // The run of the loaded task. brError when it ends before completion.
  TBuResult RunBackup(int Nr, const QString& ATaskPath, TInteraction IaMode);
  // The destination that log names are expanded with: empty for FTP, else the
  // destination text with its placeholders expanded.
  QString GetRunDestination();
  // True when bit 0x2000 is set in either flags word.
  static bool ExtActive(std::uint32_t PreFlags, std::uint32_t PostFlags);
  // The zip archive name of a run for a pattern (empty: "KV-Zip-" + today).
  QString MakeZipName(const QString& pattern);
  // Finds the current path of a source folder (by its volume label or share). 0, or
  // 15 not available, 1223 cancelled by the user, 1246 skipped, or a connection error.
  // The entry's SPath may change when its volume is found under another mount.
  int LocateVolume(TExtensionList& entry, bool mayAsk, QString& relPath, QString& root,
                   QString& resolved);

  // The AES key mode of the run: 1 AES-128, 3 AES-256.
  int GetAesKeyMode() const override;
  // A new encryption object for the run's password, key mode and buffer size.
  std::unique_ptr<TEncryption> MakeEncryption() const override;
  // The exit code of the last job (0 when it succeeded); the job also merges it into
  // the program's exit code.
  int ExitCode() const { return m_exitCode; }

  // The command-line values for every job of this start (the program control's
  // hand-over); a run that is given none runs each task as it is.
  void SetCommandValues(const TJobCommandValues& values) {
    m_command = values;
    Host.DelTemp = values.DelTemp;
    Host.DownTask = values.DownTask;
  }
  // The after-run action preselected in the progress window (TJobCommandValues::BuAction).
  void SetBuAction(int action) { m_command.BuAction = action; }
  // A simulated run ("Simulate backup"): it makes every decision of a real run and
  // logs what it would copy, replace, delete and move, but changes nothing: no file,
  // folder, attribute, time or archive-store record, no external program. Only the
  // task log is written. Backups into zip archives or to an FTP server are refused
  // (brError, exit code 6). Holds for every run of this object until switched off.
  void SetSimulated(bool simulated) { m_simulated = simulated; }
  bool Simulated() const override { return m_simulated; }
  // The program's automatic tasks (automatic task n is entry n - 1); may be null.
  void SetAutoTasks(std::vector<TAutoTask>* autoTasks) { Host.AutoTasks = autoTasks; }

  // --- Run state (shared by every phase, owned by the run's context) ---
  TRunContext& Context() override { return *m_context; }
  TBackupTask& Task() { return m_context->Task(); }
  const TBackupTask& Task() const { return m_context->Task(); }
  TTaskLog& Log() { return m_context->Log(); }
  IRunUi& Ui() { return m_context->Ui(); }
  TProgramState& State() { return m_context->State(); }
  const TProgramState& State() const { return m_context->State(); }
  QDateTime Now() const { return m_context->Now(); }
  // The counters of the last run (see TRunContext::Counters).
  TRunCounters& Counters() { return m_context->Counters(); }
  const TRunCounters& Counters() const { return m_context->Counters(); }

  // What the program and the tests read of the last run: its status (a cancel or a
  // full destination; the program sets a cancel of all tasks), its start (invalid
  // before the first run), the word after "Status: ", the destination text with its
  // placeholders expanded, the base folder of the run and the destination folder of
  // the folder in work.
  TBuStatus RunStatus() const override { return BuStatus; }
  void SetRunStatus(TBuStatus status) { BuStatus = status; }
  const QDateTime& RunStart() const { return StartTime; }
  const QString& RunStatusText() const { return StatusText; }
  // Whether the last run synchronised its destination (its deletions count).
  bool Synchronised() const { return SyncFlag; }
  const QString& RunDestination() const override { return BaseDest; }
  const QString& RunBaseFolder() const override { return BaseDir; }
  const QString& CurrentDestFolder() const override { return CurDir; }
  void SetCurrentDestFolder(const QString& folder) override { CurDir = folder; }
  bool LastDestHeldFiles() const override { return m_lastDestHeldFiles; }
  void SetLastDestHeldFiles(bool held) override { m_lastDestHeldFiles = held; }
  // Before the next job: the last run's start, counters and status text forgotten.
  void ForgetLastRun();
  // Test seams: the tick count and sleeps of the run (IRunTicks, which must outlive
  // the run), and the start and base folder of a run that a test drives part by part.
  void SetTicksForTests(IRunTicks& ticks) { Ticks = &ticks; }
  void SetRunStartForTests(const QDateTime& start) { SetStartTime(start); }
  void SetRunBaseFolderForTests(const QString& folder) { BaseDir = folder; }
  // --- Run file operations and per-folder backup ---
  // Backs up one folder of a source-folder entry (call, walk_call.h) and, recursively,
  // its subfolders. Adds to the call's counters; sets BuStatus when the run is
  // cancelled, broken or the destination is full.
  void BackupDirEntry(const TWalkCall& call);
  // Makes sure a destination folder exists (with its parents), with retries; a
  // failure is an error line of group GMsg. With IsSub the folder is a subfolder of
  // the run (logged at level 3). True when the folder exists afterwards; Error (when
  // given) receives the system error of a failure (112: no room left for it).
  bool CreateDirWithLog(const QString& Dir, const QString& GMsg, bool IsSub,
                        std::uint32_t* Error = nullptr) override;
  // Gives a file or folder the attributes Attr; 0, 2 when it does not exist, else the
  // error code. Failures are warning lines of group GMsg.
  int SetAttrWithLog(const QString& FileName, std::uint32_t Attr, bool Force,
                     const QString& GMsg) override;
  // Deletes the tree below base + rel (and with removeSelf the folder itself) with
  // logging; adds deleted files to deleted and failures to errors. True when
  // everything was deleted.
  bool DeleteTreeWithLog(const QString& base, const QString& rel, int& errors, int& deleted,
                         int shownOffset, int expectedTotal, bool log, bool deleteFiles,
                         bool removeSelf, const QString& group);

  // --- IRunControl: the progress window's buttons ---
  void PauseRun(bool pause) override { WMPauseCopy(pause); }
  void CancelRun(bool allTasks) override { WMCancelCopy(allTasks); }
  void CancelProgram() override { WMCancelProgram(); }
  void WMPauseCopy(bool pause);
  void WMCancelCopy(bool allTasks);
  void WMCancelProgram();

  // ===== Members of the per-folder backup and worker supervision may follow here. =====

  // --- Logged file operations (backup/run_file_ops.h) ---
  // The run's operations on its destination, bound to its log, task, progress window
  // and the program's MaxWaitTime. CreateDirWithLog, SetAttrWithLog and
  // DeleteTreeWithLog above are these.
  TRunFileOps FileOps() override;
  // The disk of the run's destination and of its copy workers (TRunServices::disk).
  IFileSystem& Disk() const override { return *m_services.disk; }

  // --- The copies in flight (copies_in_flight.h) ---
  TCopiesInFlight& Copies() override { return *m_copies; }

  // Records a link that is not followed as the file linkDest with its extension
  // replaced by "kvlink": byte-order mark, "# Junction", target and kind, CR LF each.
  void WriteLinkFile(const QString& linkDest, const QString& target, std::uint32_t kind,
                     TRunCounters& counters) override;
  // The total bar after a file, the expected total first raised to what was met (or,
  // without met counts, to what was done): the bar never fills up with fewer files or
  // bytes than were met. Nothing while the expected total is unknown.
  void ShowTotalProgress(int filesDone, std::int64_t bytesDone) override;
  void ShowTotalProgress(int filesDone, std::int64_t bytesDone, std::int64_t filesMet,
                         std::int64_t bytesMet) override;
  // The expected total raised to the files (or bytes) the walk has met so far.
  void ShowExpectedTotal(std::int64_t files, std::int64_t bytes) override;
  // The time since the start of the run in the progress window; the clock is read at
  // most once a tick of Ticks.
  void ShowElapsedTime() override;
  void ShowElapsedTimeAt(std::uint32_t tick) override;

 private:
  QString m_progressNameOf;  // the task file m_progressName was made from
  QString m_progressName;    // the task's name in the progress information
  bool m_elapsedShown = false;
  std::uint32_t m_elapsedTick = 0;  // tick of the last elapsed time shown

  std::unique_ptr<TUiFileOpsHost> m_fileOpsHost;
  std::unique_ptr<TCopiesInFlight> m_copies;

  // IRunForCopies: what the copies in flight ask of the run.
  IRunTicks& RunTicks() override { return *Ticks; }
  TZipRun* ZipRun() override { return m_zip.get(); }
  // IRunForWalk, IRunForZip and IRunForFtp: what the walk, the archives and the server
  // ask of the run besides.
  TFtpDestination* FtpDestination() override { return m_ftp.get(); }
  TDateTime Today() const override;
  bool MapsSourceDrive() const override { return !m_command.ReplSourceDrv.isEmpty(); }
  bool Encrypts() const override { return Encrypt; }
  bool Prompts() const override { return Prompting; }
  const QString& SnapshotDocument() const override { return m_snapshotDoc; }
  const QString& CommandBackupFolder() const override { return m_command.BuDir; }
  bool MayAskUser() const override { return MayAsk; }
  bool HasFailureText() const override { return !FailureText.isEmpty(); }
  void SetFailureText(const QString& text) override { FailureText = text; }
  std::int64_t ExpectedTotal() const override { return TotalSize; }
  bool DeletesFailedCopies() const override { return Host.DelTemp; }
  TThreadPriority CopyThreadPriority() const override { return CopyPriority; }
  QString ReadName(const QString& sourceName) const override;
  void StopRun(TBuStatus status) override { BuStatus = status; }

 private:
  // The run's own state, set by its phases: the main window's side of the run, the
  // status, start, status text and folders that the methods above give, and the tick
  // count and sleeps (a test's own, or the system's).
  TRunHostData Host;
  TBuStatus BuStatus = TBuStatus::bsOK;
  QDateTime StartTime;
  // StartTime in milliseconds since the epoch, for the elapsed time shown while files
  // are copied; empty without a start.
  std::optional<qint64> m_startMSecs;
  void SetStartTime(const QDateTime& start);
  QString StatusText;
  QString BaseDest;
  QString BaseDir;
  QString CurDir;
  bool m_lastDestHeldFiles = false;  // LastDestHeldFiles()
  IRunTicks* Ticks = &DefaultRunTicks();
  TInteraction IaMode = TInteraction::iaPrompt;
  TThreadPriority CopyPriority = TThreadPriority::tpNormal;
  QDateTime EndTime;
  std::int64_t TotalSize = 0;  // expected total: bytes with SizeProgress, else files
  bool Encrypt = false;
  QString StepDesc;        // step description shown with the destination
  QString FailureText;     // a failed run's message (empty: no failure)
  QString FullDesc;        // run description with mode suffix
  int WaitValue = 0;       // wait value of the progress window
  bool Prompting = false;  // iaPrompt or iaErrorPrompt
  bool MayAsk = false;     // prompting or iaQuietError
  bool SyncFlag = false;
  bool SyncWarning = false;
  bool ExtProgFailed = false;
  int ModeIndex = 0;  // 0 update, 1 full, 2 differential, 3 incremental
  QString ModeText;
  bool FullStep = false;
  bool DiffStep = false;
  TDateTime LastTimestamp = 0;  // from the destination's timestamp file (new backups)
  TDateTime Heute = 0;

  static constexpr quint32 kColourFailed = 0xFF;

  // Phases of RunBackup (each in its own file). PrepareRun and SetUpRun answer whether
  // the run goes on.
  bool PrepareRun(int Nr, const QString& ATaskPath, TBuResult& result);
  bool SetUpRun(int Nr);
  void RunFolderLoop();
  TBuResult CompleteRun(int Nr, bool available);
  void ReleaseRun();

  // Job.
  QString RunDescription(int Nr, const QString& ATaskPath) const;
  QString SourceVolumeLabel() const;
  TAutoTask* AutoTaskOf(int nr) const;
  void SetExitCode(int code, int nr) override;
  // Preparation. Its steps: the run's state reset for a new run; an invalid task
  // refused with its log lines (true when refused); the progress window opened, the
  // destination text expanded and the program before the backup run (false: the run
  // is cancelled); the end of a run cancelled before it started.
  void ResetRunState();
  bool RefuseInvalidTask(int Nr, const QString& ATaskPath, const QString& description);
  bool OpenProgress(int Nr);
  void EndCancelledPreparation(int Nr);
  bool TakeTaskLock(const QString& ATaskPath);
  // The progress window's wait value for an interaction mode: the automatic wait
  // time, -1 quiet, that time + 0x1000 prompting on errors, -2 quiet with errors, 0.
  static int WaitValueOf(TInteraction mode, int autoWait);
  // The command line's time slot: asked for when it says so (false: cancelled), or
  // refused when it could not be read (false).
  bool AcceptTimeSlot();
  bool DestinationInsideSource() const;
  // The task rules a run applies (task/task_rules.h RunTaskRules) on the run's
  // destination and archive names; sets the run's zip name when none was made yet.
  TRuleVerdict CheckRunRules();
  // The archive name of a source folder in the layout of one archive per source
  // folder: its last folder name (a drive root: its drive folder) + the zip-name
  // pattern from its first "-" on, expanded, + ".zip" when missing.
  QString RootZipName(const QString& sourcePath) override;
  bool ObtainPassword(const QString& description, int Nr);
  bool IsLastLogonTask(int Nr) const;
  QString DecideMode(int Nr);
  void WriteHeaderLines(int Nr, const QString& ATaskPath);
  void WriteListLines(const QString& label, const QStringList& items);
  // The task's settings and options for the header's "Settings:" and "Options:" lines.
  QStringList SettingsLines() const;
  QStringList OptionsLines() const;
  QString ScheduleText(const TAutoTask& autoTask) const;
  QString CommandLogText(const QString& command, int state);
  bool ExternalProgramBefore();
  // The outcome's line for the report mail; any outcome but success marks the failure.
  void MailProgramOutcome(const TProgramOutcome& outcome, const QString& command);
  QString DateTimeText(const QDateTime& dt) const override;
  void AddToMail(const QString& line) override;
  // Set-up.
  bool SetUpLocalDestination(QString& x);
  bool CheckFirstDestFolder(const QString& x) const;
  bool SetUpBaseFolder(int Nr, const QString& x);
  // The steps of SetUpBaseFolder: the step folder of a stepped schedule (BaseDir
  // becomes it; false when it could not be made) and the "Backup mode" lines.
  bool EnterStepFolder(const TSchedule& s);
  void LogBackupMode();
  static QString StepDescription(const TSchedule& s);
  // Folder loop.
  bool BackupFolder(TExtensionList& entry, int number, int error, bool skipped,
                    const QString& relPath, const QString& root, const QString& resolved);
  // The steps of BackupFolder: the source's file system noted in the task (and with
  // it whether a time difference of one hour is ignored), the folder's opening lines
  // (number, source, filter), the report of a source folder that cannot be read
  // (error, a Windows code), the status line with the folder's counts kept in entry,
  // and a source folder emptied by the deletion of its sources removed.
  void NoteSourceFileSystem(const QString& resolved);
  void LogFolderHeader(const TExtensionList& entry, int number, const QString& relPath,
                       const QString& resolved);
  void ReportMissingFolder(int error, bool skipped, const QString& resolved);
  void LogFolderStatus(TExtensionList& entry, const TRunCounters& before);
  void RemoveEmptiedSource(const QString& resolved, std::uint32_t dirAttr);
  // The log lines for what a FAT-family source cannot give.
  void WarnSourceLimits();
  // The destination folder of a source folder by the task's layout; the drive
  // folder or the destination itself becomes m_lastDestRoot.
  QString DestFolderOf(const QString& relPath, const QString& root);
  void ClearDestination(const QString& dest, const QString& resolved, int index);
  void FinishDestFolder(const QString& dest, const QString& resolved, std::uint32_t dirAttr,
                        const TFileTimestamps& dirTimes);
  // Completion.
  int RunState() const;
  QString CopyProgressText() const;
  // The final state under the headline of mode ("Backup completed with errors" ...), or
  // under headline for a run that could not do its job.
  int ShowRunStatus(TResultStatus mode, quint32 colour, bool amounts, const QString& status2,
                    const QString& status1);
  int ShowRunStatus(TResultStatus mode, const QString& headline, quint32 colour, bool amounts,
                    const QString& status2, const QString& status1);
  void ReportFailedRunEvent(const QString& text);
  // The steps of CompleteRun: the outcome shown and booked by the run's status (the
  // progress window's answer: its after-run action and log flag), the outcome of a
  // run with errors or warnings, the end of a network connection, the "Status:" lines
  // written to the log, and the log shown and the after-run action announced.
  int ShowRunOutcome(int Nr);
  int ShowProblemsOutcome(int Nr, int code, const QString& status2);
  void EndNetConnection();
  QStringList StatusReport(const QString& statusLabel);
  void AnnounceAfterRunAction(int code);
  void FinishBaseFolder();
  void ExternalProgramAfter(int runState);
  // The snapshot of the sources (run_snapshot.cpp): made at set-up when the task
  // asks for one, chosen or passed over per source folder (with its log line), its
  // document stored with the backup, and released at completion and on every other
  // way out of the run.
  void StartSnapshot();
  void SnapshotFolderLine(const QString& resolved);
  void StoreSnapshotDocument();
  void ReleaseSnapshot();

  // The zip archives of a run in a zip layout (zip_run.h); made by the folder loop.
  std::unique_ptr<TZipRun> m_zip;

  TRunServices m_services;
  TJobCommandValues m_command;
  std::unique_ptr<ITaskLogHost> m_ownLogHost;
  ITaskLogHost* m_logHost;
  std::unique_ptr<TRunContext> m_context;
  ITaskServices* m_taskServices;
  IExternalPrograms* m_programs;
  std::unique_ptr<ITaskServices> m_ownTaskServices;
  std::unique_ptr<IExternalPrograms> m_ownPrograms;
  std::unique_ptr<TSendrix> m_ownMailer;
  std::unique_ptr<TReportMail> m_mail;
  std::unique_ptr<TLockFileHandle> m_taskLock;  // keeps two runs of one task apart
  std::unique_ptr<TFtpDestination> m_ftp;       // the server of an FTP run, from set-up to release
  int m_inhibitor = -1;
  int m_exitCode = 0;  // this job's exit code
  int m_nr = 0;        // number of the running job
  bool m_lockCreated = false;
  bool m_stepped = false;       // a step of a stepped schedule
  bool m_runSucceeded = false;  // the run counts as successful
  bool m_simulated = false;     // SetSimulated
  // A simulated run's side (run_simulation.cpp): the writes left undone while the run
  // lives, false with the refusal shown for a layout that cannot be simulated, and a
  // copy logged instead of made (counted as copied).
  std::unique_ptr<TRunSimulation> StartSimulation();
  bool SimulationPossible(int nr, TBuResult& result);
  void NoteSimulatedCopy(const QString& source, const QString& dest, bool replace,
                         std::int64_t size, TRunCounters& counters) override;
  QString m_destPath;      // the destination path of the run (before a step folder)
  QString m_lastDestRoot;  // destination root of the last folder
  QString m_lastDestDir;   // destination folder of the last folder
  std::unique_ptr<IRunSnapshot> m_snapshot;  // the run's snapshot while it exists
  QString m_snapshotDrive;                   // the folder whose volume it copies
  QString m_snapshotMapping;                 // "<drive>=<snapshot folder>"
  QString m_snapshotDoc;  // its document in the run's private folder; empty: none
};
