#pragma once
// What korvane does while it stays on the desktop, waiting in the background or beside
// its main window: the schedule timer starts the timed slots, a slot that runs at
// log-off keeps the session from ending until its backups have run (heard from the
// session manager and from logind's announced shut-downs), and a suspend stops the
// schedule timer until the start-up delay after the wake-up. The automatic start and
// the main window's start share this one object, so that either korvane does all of
// it. UI thread.
#include <functional>
#include <memory>

#include "app/automatic_runs.h"
#include "app/session_end.h"

class TShutdownWatch;
class TSleepWatch;

class TResidentDuties final : private ISessionHost {
 public:
  // All must outlive this object but sessions, which tells the automatic runs when the
  // user's session began. requests, when given, brings the session manager's requests to
  // end the session.
  TResidentDuties(TProgramState& state, TGlobalSettings& settings, IRunJobs& jobs,
                  ISystemActions& system, TTaskRuns& runs, const ILogonSessions& sessions,
                  ISessionRequests* requests = nullptr);
  ~TResidentDuties() override;
  TResidentDuties(const TResidentDuties&) = delete;
  TResidentDuties& operator=(const TResidentDuties&) = delete;

  // Set by the program around: ends its wait (Finish follows), and closes its windows
  // (none: nothing to close).
  std::function<void()> OnEndProgram;
  std::function<void()> OnCloseWindows;

  // From now on the session's end and the computer's suspends are heard, the runs take
  // mode as their interaction mode, and the schedule timer runs while a slot waits.
  void Begin(TInteraction mode);
  // The slots changed (or the window went to the background): the log-off slots and
  // the schedule timer follow the settings' flags again.
  void Refresh();
  // Nothing is heard any more; the timer stops.
  void End();
  // At program end: the shut-down or log-off still pending.
  void Finish() { m_session.Finish(); }
  // Ends the program's wait (OnEndProgram).
  void EndProgram() override;

  TAutomaticRuns& AutomaticRuns() { return m_auto; }
  TScheduleTimer& ScheduleTimer() { return m_timer; }
  TSessionEnd& SessionEnd() { return m_session; }

 private:
  TBuResult RunExitTasks() override { return m_auto.RunExitTasks(); }
  void SaveSettings() override { m_settings.SaveToIni(); }
  void CloseWindows() override;
  void SetScheduleTimer(bool on) override;
  QStringList ExitTaskNames() const override;

  TGlobalSettings& m_settings;
  ISessionRequests* m_requests;
  TAutomaticRuns m_auto;
  TScheduleTimer m_timer;
  TSessionEnd m_session;
  std::unique_ptr<TSleepWatch> m_sleep;
  std::unique_ptr<TShutdownWatch> m_shutdown;
};
