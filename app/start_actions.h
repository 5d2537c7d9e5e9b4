#pragma once
// What a batch start of korvane does once it is set up: show a log ("showlog"), run
// restore, verify or clean-up tasks ("restore", "verify", "clean"), or run backup
// tasks ("force", "directory", "end"), then carry out the after-run action that the
// runs and the command line ask for, within the limits of "noaction" and
// "erractions". The exit code of the process is the state's ProgramExitCode
// afterwards:
//   0 success, 1 task not found (also a start without the task it needs), 2
//   destination path not found, 3 source directory not found (also a failed
//   connection), 4 errors during backup (also a password that nobody could give), 5
//   aborted by the user or by an error (also an after-run action that could not be
//   carried out), 6 invalid task configuration.
// UI thread.
#include "app/command_line.h"
#include "app/power_actions.h"
#include "app/task_runs.h"

// Events of start-ups (information).
inline constexpr quint32 kEventBatchStart = 0x4000000A;

class TStartActions final {
 public:
  // All must outlive this object. Hands the command line's values to the jobs.
  TStartActions(TCommandLine& cmd, TProgramState& state, TGlobalSettings& settings, IRunJobs& jobs,
                ISystemActions& system);

  // The command line asks for a batch start that RunBatch carries out.
  bool IsBatchStart() const;
  // Carries out the batch start kind of the command line; the exit code is in the
  // state afterwards.
  void RunBatch();
  // At program end: the shut-down or log-off still pending.
  void Finish();

  // A shut-down or log-off follows when the program ends.
  bool DownTask = false;

  // After-run action code of the command line: 0 none, 1 shut down, 2 log off,
  // 3 standby, 4 hibernate.
  int GetEndAction() const;
  // The exit code allows after-run actions ("erractions" bits 1 code 1, 2 code 2,
  // 4 code 3, 8 code 6, 16 code 4; code 5 never suppresses them).
  bool ActionAllowedAfterExit() const;
  // Carries out the action that the runs returned (a TBuResult 1-4, anything else 0):
  // a suspend at once, a shut-down or log-off when the program ends.
  void ApplyEndAction(int action);

  TTaskRuns& Runs() { return m_runs; }

  // The program that parallel runs start once per task; empty: KorvaneExecutable().
  QString ChildProgram;

 private:
  void ReportBatchStart();
  // Tells that the start option needs a task file and sets exit code 1.
  void ReportNoTask(const char* option);
  void ShowLogOfTask();
  void RunToolStart();
  void RunBackupStart();
  // Runs two or more task files of the command line as child programs side by side.
  void RunParallelStart();
  void SuspendSystem();
  void ShutdownSystem();

  TCommandLine& m_cmd;
  TProgramState& m_state;
  TGlobalSettings& m_settings;
  IRunJobs& m_jobs;
  ISystemActions& m_system;
  TTaskRuns m_runs;
  bool m_idleOffAsked = false;
};
