#pragma once
// TCopiesInFlight: the copies of a backup run between their start and their end. It
// holds the run's copy workers and supervises them: the one worker the run waits for
// (with the event loop running, and a watchdog that gives up on a worker without
// progress), the copies of a folder that run side by side (copy_pool.h), the end of a
// copy (the copy put in place, the old one kept as a security copy, the outcome
// booked) and the hand-over of a file to the archive in work of a zip layout. The
// progress window's pause and cancel reach every worker through it, and so does the
// progress callback with the transfer-rate limit and the measured speed.
//
// Owned by the run (IRunForCopies, which must outlive it); UI thread only. The class is
// split over one source file per part of its work: worker_supervision.cpp (waits,
// watchdog, progress, pause and cancel), copy_pool.cpp (copies side by side),
// copy_here_or_there.cpp (where a copy is made), copy_start.cpp (the start of a
// worker), copy_finish.cpp (the end of a copy) and zip_hand_over.cpp (zip layouts).
#include <QDateTime>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>

#include "backup/dir_call.h"
#include "backup/run_for_copies.h"
#include "engine/copy_thread.h"
#include "engine/file_action.h"

class IRunUi;
class TBackupTask;
class TEncryption;
struct TProgramState;
class TTaskLog;
struct TCopyPool;
struct TPooledCopy;

// What the supervision measures of the worker in work: its progress step and the
// transfer rate (volume and time copied, pauses taken off), and the watchdog ticks
// since its last report.
struct TCopyRate {
  std::int64_t FSize = 0;      // size of the current progress step
  std::int64_t LastCount = 0;  // bytes of the step at the last measurement
  std::uint32_t LastTick = 0;  // tick of the last measurement
  std::int64_t CopyVol = 0;
  std::int64_t CopyTime = 0;
  std::int64_t SuspTime = 0;  // the last pause, taken off the next measurement
  int CopySpeed = 0;          // measured rate in bytes per second
  int WatchdogCount = 0;      // watchdog ticks since the last progress report
};

class TCopiesInFlight final {
 public:
  explicit TCopiesInFlight(IRunForCopies& run);
  ~TCopiesInFlight();
  TCopiesInFlight(const TCopiesInFlight&) = delete;
  TCopiesInFlight& operator=(const TCopiesInFlight&) = delete;

  static constexpr std::uint32_t kCopyDestFull = 3;

  // --- A run's settings ---
  // A new run: the rate measured from nothing, timeOuts time-outs may still pass.
  void BeginRun(int timeOuts);
  // How many copies of a folder run at once; 1 (the default) one after the other.
  void SetWorkers(int workers) { m_workers = workers; }
  int Workers() const { return m_workers; }
  // The time-outs that may still pass before the run stops (BeginRun sets it for a run).
  void SetTimeOutsLeftForTests(int count) { m_timeOutsLeft = count; }
  // The encryption of separate-file runs (null: none), shared by the one worker.
  void SetEncryption(std::unique_ptr<TEncryption> encryption);
  TEncryption* Encryption() const { return m_encryption.get(); }
  // Gives the run a fresh encryption object after its worker was abandoned: the
  // abandoned worker may still run on with the old one, so that one is kept alive
  // until the program ends instead of being shared with the next worker.
  void RenewEncryption();

  // --- Worker supervision (worker_supervision.cpp) ---
  // The one worker of the run (null when none is in work). Tests put in a worker they
  // created, configured and started themselves, to be awaited by WaitForCopyThread.
  void SetWorkerForTests(std::unique_ptr<TCopyThread> worker) { m_worker = std::move(worker); }
  TCopyThread* WorkerForTests() const { return m_worker.get(); }
  // Waits, with the event loop running, for the worker. Returns the worker's file
  // error code (0 success) with its message in ErrMsg (empty on success) and its
  // compression ratio in Ratio. A worker without progress for more than the task's
  // CopyTimeout seconds (pauses not counted) is given up: 273, an empty message, Ratio
  // untouched. No worker is in work afterwards.
  std::uint32_t WaitForCopyThread(QString& ErrMsg, int& Ratio);
  // Makes worker the run's worker with the run's progress callback, starts it and
  // waits for it (WaitForCopyThread).
  std::uint32_t RunWorker(std::unique_ptr<TCopyThread> worker, QString& errMsg, int& ratio);
  // True when the worker has shown no progress for more than CopyTimeout seconds
  // (20 watchdog ticks a second); never with a CopyTimeout of 0.
  bool IsCopyTimeout() const;
  // One tick of the 50 ms watchdog, whose timer runs only inside the waits: counts
  // the tick and shows the measured speed.
  void WatchdogTimer();
  // The watchdog's timer on or off, and its count back to 0.
  void SwitchWatchdog(bool on);
  void ResetWatchdog() { m_rate.WatchdogCount = 0; }
  // The progress callback of the run's workers (engine/file_action.h): a negative
  // count opens a step of -ACount bytes, others move the step and total bars; with
  // ASpeedLimit the task's rate limit MaxRate (kB/s) is held by sleeping here, and
  // the speed is measured. Every report resets the watchdog count.
  void ShowCopyProgress(TFileAction AAction, qint64 ACount, bool ASpeedLimit);
  const TCopyRate& RateForTests() const { return m_rate; }

  // --- The progress window's buttons: every worker in work, and the archive's writer ---
  void Pause(bool pause);
  void Cancel();

  // --- The start of a copy (copy_start.cpp, copy_here_or_there.cpp) ---
  // Starts the worker of call.Copy again (after a medium change).
  void StartFileCopy(TDirCall& call);
  // Whether the copy of a listed file (info) read as realName, named sourceName in the
  // listing, into destName is known to take less than a hand-over to a worker: it fits
  // one buffer and neither folder may stall (asked once per folder). A short copy's
  // folders are held open in call, opened once per folder, for its worker.
  bool CopyIsShort(TDirCall& call, const TFileInfo& info, const QString& realName,
                   const QString& sourceName, const QString& destName);
  // A copy worker for p, configured as the run's copies are, not started; encryption
  // (not owned, may be null) must outlive it. The source the walk opened goes to it.
  std::unique_ptr<TCopyThread> MakeCopyWorker(TCopyProps& p, TEncryption* encryption);

  // --- Copies side by side (copy_pool.h, copy_pool.cpp) ---
  // The walk is about to begin the copy of a file of size bytes: from now on its
  // lines belong after the end of the copy in flight, and the oldest copies are
  // ended until there is room for one more. False: an end stopped the run and the
  // walk returns at once.
  // isShort is the walk's CopyIsShort answer for that copy, the only one asked: it
  // goes with the copy. A short next copy is made on the run's thread when every worker
  // is busy, instead of waiting for one.
  bool BeginNextCopy(TDirCall& call, std::int64_t size, bool isShort);
  // Hands the copy set up in call.Copy, the one BeginNextCopy made room for, to the pool
  // (call.Copy is no longer valid): on the run's thread when it is short and the run
  // copies with one worker or every worker is busy, else to a worker.
  void StartPooledCopy(TDirCall& call);
  // Ends the oldest copies in order until at most keep are left. False: an end
  // stopped the run (the walk returns at once); the pool is empty then.
  bool FinishCopiesInFlight(TDirCall& call, std::size_t keep);

  // --- The end of a copy (copy_finish.cpp) ---
  // Waits for the copy worker of call.Copy and puts its result in place: the
  // temporary copy replaces the old destination (kept as a security copy when the
  // task asks for it, with its numbered history), then streams, permissions,
  // attributes and times are applied. The result code: 2 copied, 3 destination full,
  // 291 when the old file could not be replaced, 512 a warning, else the
  // worker's file error code.
  std::uint32_t FinishFileCopy(TDirCall& call);
  // Books the outcome t of a file (1 not copied, 2 copied, 3 destination full, a file
  // error code): counters, archive attribute, source deletion, status and log lines,
  // time-outs and the question for a new medium. Answers 0 go on, 1 stop (the caller
  // returns at once), 2 the medium was changed (the caller copies the file again).
  int HandleCopyResult(std::uint32_t t, TDirCall& call);
  // The question for a new medium when the destination is full (HandleCopyResult's
  // answers).
  int HandleFullDestination(TDirCall& call);
  // Streams, permissions, attributes and times of the copy finalName of call.Copy
  // applied; r becomes a warning when one fails.
  void ApplyCopyProperties(TDirCall& call, const QString& finalName, std::uint32_t& r);
  // The security folder of copies of files in ddir (with a trailing delimiter).
  QString SecurityFolder(const QString& ddir, const QString& adest) const;

  // --- The zip layouts (zip_hand_over.cpp) ---
  // A selected file handed to the archive in work, booked once the archive has taken
  // it (false: the folder returns at once; zip_run.h QueueFile).
  bool AddFileToArchive(TDirCall& call, const TFileInfo& info, const QString& name,
                        const QString& type, const QString& sName, const QString& destDir);
  // A full destination ends a zip run (answer 1; prompt: the user is told).
  int StopZipOnFullDestination(bool prompt);

 private:
  TBackupTask& Task() const;
  TTaskLog& Log() const;
  IRunUi& Ui() const;
  TProgramState& State() const;
  QDateTime Now() const;

  bool WatchdogActive() const;
  // Keeps the worker of a copy that ended (its job done, never one given up) for the
  // next copy MakeCopyWorker makes, if it is of the kind the run makes; frees it else.
  void KeepSpareWorker(std::unique_ptr<TCopyThread> worker);
  // The steps of FinishFileCopy: the result code of the worker's code e (a low disk
  // is a full destination when less than a buffer is left), the removal of a failed
  // copy, the replacement of the old copy (false: the new one could not be put in
  // place; r the result).
  std::uint32_t CopyResultOf(std::uint32_t e, const QString& ddir);
  void DiscardFailedCopy(TDirCall& call, std::uint32_t e);
  // The temporary file of a copy that did not take its place, deleted when the
  // program's setting DelTemp says so, or always.
  void RemoveTemporaryCopy(const QString& tName, bool always = false);
  bool ReplaceOldCopy(TDirCall& call, QString& finalName, std::uint32_t& r);
  // The steps of HandleCopyResult: the booking of a copied file with its archive bit
  // cleared (the mark "(A" when it was), and the booking of a failure or warning.
  QString ClearSourceArchiveBit(TDirCall& call);
  void BookCopiedFile(TDirCall& call);
  void BookFailedCopy(std::uint32_t t, TDirCall& call);
  // Gives the copy fileName the attributes attr (SetAttrWithLog without force); a copy
  // keeps no archive-store record, so its archive bit stays set.
  // knownMode: the copy's permission bits where they are known (0: read from disk).
  std::uint32_t SetCopyAttributes(const QString& fileName, std::uint32_t attr, mode_t knownMode);
  // Keeps the old destination file of call.Copy as a security copy, shifting and
  // pruning the numbered history first. False when the volume had no room for the
  // security folder or the copy's new name (the destination is full); the old file
  // then stays where it is.
  bool MakeSecurityCopy(TDirCall& call);
  // Shifts the numbered history of call.Copy in folder by one, dropping copies
  // older than limit beyond MinHist and those beyond MaxHist; the name of copy 1.
  QString ShiftHistory(TDirCall& call, const QString& folder, const QString& base, TDateTime limit);
  // Whether a copy's times that lie in the future become now: only where the run
  // compares neither by archive bit nor by another compare mode.
  bool CheckCopyTimes() const;
  // Runs worker, set up for the copy p, here when the copy is short (p.Short) and the
  // run copies with one worker or copyHere says so, else hands it to a thread
  // (copy_here_or_there.cpp).
  void StartCopyHereOrThere(TCopyThread& worker, const TCopyProps& p, bool copyHere);

  // The pool's steps: the oldest copy ended (pendingSize: the size of a file the walk
  // goes on to count, -1 none; false: the run stops at once), the copies behind a copy
  // whose end stopped the run taken down (countsNext: the walk's next file is counted,
  // as after a cancel), and the progress of a pooled worker.
  bool FinishOldestCopy(TDirCall& call, std::int64_t pendingSize);
  // FinishFileCopy of the oldest copy, made once more alone when it found the
  // destination full while copies behind it were under way (copy_pool.h); before: the
  // counters as they stood when its end began.
  std::uint32_t FinishOldestCopyAlone(TDirCall& call, const TRunCounters& before);
  // The copies behind the oldest one cancelled, their files removed, and begun again.
  void RestartCopiesBehind();
  void DropCopiesAfter(TDirCall& call, TPooledCopy& stopped, bool countsNext,
                       std::int64_t pendingSize);
  void ShowPooledProgress(TPooledCopy& copy, TFileAction action, qint64 count, bool speedLimit);

  IRunForCopies& m_run;
  int m_workers = 1;
  std::unique_ptr<TEncryption> m_encryption;
  std::unique_ptr<TCopyThread> m_worker;
  // The worker KeepSpareWorker kept; it holds no file, folder or encryption object.
  std::unique_ptr<TWinCopyThread> m_spareWorker;
  TCopyRate m_rate;
  QDateTime m_pausedAt;  // when the last pause began
  int m_timeOutsLeft = 0;
  std::unique_ptr<TCopyPool> m_pool;
  // The open folders of the copy CopyIsShort last found short, for its worker
  // (StartCopyHereOrThere hands them on).
  std::shared_ptr<const TOpenFolder> m_shortSource, m_shortDest;
  // The mode the worker last waited for gave the copy it put in place (0: unknown).
  mode_t m_copyMode = 0;
  // Whether that worker gave the copy its times on the open file (0 or the error of
  // that); empty: they are still to be set by name.
  std::optional<std::uint32_t> m_copyTimesSet;
  // Whether that worker renamed its copy over the old one itself.
  bool m_copyReplaced = false;
  std::unique_ptr<QTimer> m_watchdog;
};
