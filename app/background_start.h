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

#include "app/command_line.h"
#include "app/instance_channel.h"
#include "app/resident_duties.h"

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
  // Shows the main window on its backup page (a second start asked for it).
  virtual void ShowMainWindow() = 0;
};

class TBackgroundStart final {
 public:
  // All must outlive this object; duties are what the start does while it stays (it
  // ends their wait). ui, when given, the balloons, the update check and the main
  // window of a desktop.
  TBackgroundStart(TCommandLine& cmd, TProgramState& state, TGlobalSettings& settings,
                   ISystemActions& system, TTaskRuns& runs, TResidentDuties& duties,
                   IBackgroundUi* ui = nullptr);
  ~TBackgroundStart();
  TBackgroundStart(const TBackgroundStart&) = delete;
  TBackgroundStart& operator=(const TBackgroundStart&) = delete;

  // Waits the given seconds, or milliseconds, while the event loop runs; tests
  // replace them. The seconds' wait of a run ends early when its stopFd turns readable.
  std::function<void(int seconds)> Wait;
  std::function<void(int milliseconds)> WaitMs;

  // Everything up to the decision; true when the program is to stay in the background.
  // On a desktop balloons say what it does, and the weekly update check begins once
  // the runs are done; a start that ends gives the check up to 10 s, waits for its
  // windows and 5 s more, so that its last balloon is seen. When stopFd (the
  // termination signals' descriptor) turns readable during the start delay, the delay
  // ends there and nothing runs: false.
  bool Run(int stopFd = -1);
  // Stays with the schedule timer running (when a task waits for its time) until
  // stopFd turns readable (the termination signals' descriptor); a run in progress
  // then is cancelled by the same signal first. With log-off slots it hears the end
  // of the session from the session manager and logind's announced shut-downs, and
  // ends after their backups. Nothing when stopFd is below 0 or the program's end was
  // asked for already.
  void Stay(int stopFd);

  // At program end: the shut-down or log-off still pending.
  void Finish() { m_duties.Finish(); }

  // What a second start handed over: a request to show the main window shows it on a
  // desktop and is logged without one; a task file to edit opens in OpenTask (after
  // the hand-over has been taken), else it is kept in OpenTaskName.
  void ReceiveHandOver(const THandOver& message);
  QString OpenTaskName;
  // Opens a task file in the task editor and returns when it is closed; none where no
  // window can be shown.
  std::function<void(const QString& task)> OpenTask;

 private:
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
  TResidentDuties& m_duties;
  IBackgroundUi* m_ui;
  QEventLoop m_loop;
  bool m_ended = false;    // the program's end was asked for
  int m_stopFd = -1;       // the descriptor that asks the run to end, during its delay
  bool m_stopped = false;  // it did
};

// Waits milliseconds while the event loop runs.
void WaitMsWithEvents(int milliseconds);
