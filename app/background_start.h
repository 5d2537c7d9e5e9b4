#pragma once
// The automatic start ("-auto", at log-on): after the start-up delay it tells of a
// failed log-off run, offers to catch up on a run that a crash interrupted, runs the
// automatic tasks due at start-up and then either ends, or stays in the background
// when a task waits for its time (or "-stay" asks for it) with the schedule timer
// running until a termination signal comes. While it stays, a slot that runs at
// log-off keeps the session from ending until its backups have run, and a suspend
// stops the schedule timer until the start-up delay after the wake-up. The exit
// code is the one the runs set last. UI thread.
#include <QEventLoop>
#include <functional>

#include "app/automatic_runs.h"
#include "app/command_line.h"
#include "app/instance_channel.h"
#include "app/session_end.h"

// What the automatic start shows on a desktop beside its runs: balloons on its icon in
// the notification area, and the weekly update check with its windows. Without one
// the start shows nothing and checks nothing. UI thread.
class IBackgroundUi {
 public:
  virtual ~IBackgroundUi() = default;
  // The icon with a balloon of text (shown as the preference on notifications says).
  virtual void ShowBalloon(const QString& text) = 0;
  // Begins the weekly update check when it is due; does not wait.
  virtual void AutoCheckForUpdate() = 0;
  // True while a check asks the server.
  virtual bool IsUpdating() const = 0;
  virtual void StopUpdateCheck() = 0;
  // True while the update offer or the download window is open.
  virtual bool UpdateWindowsVisible() const = 0;
};

class TBackgroundStart final : private ISessionHost {
 public:
  // All must outlive this object.
  // requests, when given, brings the session manager's requests to end the session;
  // ui, when given, the balloons and the update check of a desktop.
  TBackgroundStart(TCommandLine& cmd, TProgramState& state, TGlobalSettings& settings,
                   IRunJobs& jobs, ISystemActions& system, TTaskRuns& runs,
                   ISessionRequests* requests = nullptr, IBackgroundUi* ui = nullptr);

  // Waits the given seconds, or milliseconds, while the event loop runs; tests
  // replace them.
  std::function<void(int seconds)> Wait;
  std::function<void(int milliseconds)> WaitMs;

  // Everything up to the decision; true when the program is to stay in the background.
  // On a desktop balloons say what it does, and the weekly update check begins once
  // the runs are done; a start that ends gives the check up to 10 s, waits for its
  // windows and 5 s more, so that its last balloon is seen.
  bool Run();
  // Stays with the schedule timer running (when a task waits for its time) until
  // stopFd turns readable (the termination signals' descriptor); a run in progress
  // then is cancelled by the same signal first. With log-off slots it hears the end
  // of the session from the session manager and logind's announced shut-downs, and
  // ends after their backups. Nothing when stopFd is below 0.
  void Stay(int stopFd);

  // At program end: the shut-down or log-off still pending.
  void Finish() { m_session.Finish(); }

  TAutomaticRuns& AutomaticRuns() { return m_auto; }
  TSessionEnd& SessionEnd() { return m_session; }

  // What a second start handed over: a request to show the main window is logged; a
  // task file to edit opens in OpenTask (after the hand-over has been taken), else it
  // is kept in OpenTaskName.
  void ReceiveHandOver(const THandOver& message);
  QString OpenTaskName;
  // Opens a task file in the task editor and returns when it is closed; none where no
  // window can be shown.
  std::function<void(const QString& task)> OpenTask;

 private:
  TBuResult RunExitTasks() override { return m_auto.RunExitTasks(); }
  void SaveSettings() override { m_settings.SaveToIni(); }
  void CloseWindows() override {}
  void EndProgram() override { m_loop.quit(); }
  void SetScheduleTimer(bool on) override;
  QStringList ExitTaskNames() const override;

  void ReportLastError();
  void Balloon(const QString& text) {
    if (m_ui) m_ui->ShowBalloon(text);
  }
  void EndUpdateCheck();
  void OfferCatchUps();
  void OfferCatchUp(const QString& owner, TDateTime time);

  TCommandLine& m_cmd;
  TProgramState& m_state;
  TGlobalSettings& m_settings;
  ISystemActions& m_system;
  TTaskRuns& m_runs;
  ISessionRequests* m_requests;
  IBackgroundUi* m_ui;
  TAutomaticRuns m_auto;
  QEventLoop m_loop;
  TScheduleTimer m_timer;
  TSessionEnd m_session;
};

// Waits seconds, or milliseconds, while the event loop runs.
void WaitWithEvents(int seconds);
void WaitMsWithEvents(int milliseconds);
