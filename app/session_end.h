#pragma once
// How the background program ends a session and the computer: the after-run actions
// of interactive runs (PerformAction and the entries of the tray menu), the end of
// the session while log-off backups are pending, and the schedule timer around a
// suspend.
//
// While slots run at log-off or shut-down, the program never refuses a shut-down
// beforehand: it only asks logind to announce one and wait a little (a delay
// inhibitor). The end is reached either through the session manager's request to end
// the session (QueryEndSession: refused once, the backups run when the program is idle,
// then the program carries out the log-off or shut-down itself) or through logind's
// announcement (ShutdownAnnounced: the backups run, then the shut-down already under
// way goes on). Only while those backups run is the end of the session blocked, with
// a reason that names their tasks. UI thread.
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "app/system_actions.h"
#include "foundation/auto_task.h"
#include "foundation/program_state.h"
#include "foundation/settings_types.h"

// Event of a refused end of session (information); its text names the action.
inline constexpr quint32 kEventEndSessionRefused = 0x4000000C;

// What the session end needs of the program around it.
class ISessionHost {
 public:
  virtual ~ISessionHost() = default;
  // Runs the tasks due at log-off; brError when one failed.
  virtual TBuResult RunExitTasks() = 0;
  virtual void SaveSettings() = 0;
  // Closes the program's windows (the task editor first).
  virtual void CloseWindows() = 0;
  // Ends the program's event loop; Finish follows.
  virtual void EndProgram() = 0;
  // Starts or stops the schedule timer (started only while a slot waits for its time).
  virtual void SetScheduleTimer(bool on) = 0;
  // The names of the tasks that run at log-off or shut-down, for the block's reason.
  virtual QStringList ExitTaskNames() const = 0;
};

// Where the session manager's request to end the session comes from (the windows'
// application). UI thread.
class ISessionRequests {
 public:
  virtual ~ISessionRequests() = default;
  // From now on each request asks query (true for a log-off), whose false refuses the
  // end of the session; a later call replaces it, an empty function stops listening.
  virtual void Listen(std::function<bool(bool logOff)> query) = 0;
};

// The names of the slots' tasks that run at log-off or shut-down, in slot order.
QStringList ExitTaskNamesOf(const std::vector<TAutoTask>& slots);

// "shutdown" for dmPowerOff, dmShutdown and dmHybrid, "restart" for dmRestart,
// "logoff" for the others: the word of the refusal's texts.
QString DownModeWord(TDownMode mode);
// The mode carried out after a refused end of session: dmLogOff for a log-off,
// else the preference, where a hybrid shut-down with locking becomes a shut-down.
TDownMode ModeAfterEndSession(bool logOff, const TKvShutdownSettings& settings);

class TSessionEnd final {
 public:
  // All must outlive this object.
  TSessionEnd(TProgramState& state, ISystemActions& system, ISessionHost& host);

  // Slots run at log-off: while they exist, a shut-down is announced to the program
  // and waits a little for it (never refused).
  void SetLogOffActive(bool active);
  // The desktop asks to end the session (a log-off when logOff, else a shut-down or
  // restart). True when allowed; a refusal runs the log-off tasks once the program is
  // idle and ends the program, which then carries out the mode itself.
  bool QueryEndSession(bool logOff);
  // logind announces a shut-down or restart that is already under way: the log-off
  // tasks run once the program is idle, then the program ends and the shut-down goes
  // on by itself. Nothing without log-off slots or once they have run.
  void ShutdownAnnounced();
  // The idle step after a refusal or an announcement: lock (when asked), the log-off
  // tasks under a block that names them, the delay, the session released, the
  // program ended.
  void RunLogoffTasks();

  // The after-run action of an interactive run: brShutdown, brLogOff, brStandby,
  // brHibernate; any other result does nothing.
  void PerformAction(TBuResult result);
  // Runs the log-off tasks, then ends the program, which then carries out mode.
  void DoEndProg(TDownMode mode);
  void DoStandby();
  void DoHibernate();
  // End the program and power off, or log off, without the log-off tasks.
  void ShutdownWithoutBackup();
  void LogoffWithoutBackup();
  // The log-off tasks, then the program ends with mode only when none failed.
  bool EndWithBackups(TDownMode mode);
  // The log-off tasks, then the suspend in any case; false when a task failed.
  bool SuspendWithBackups(TSuspendMode mode);
  void ShutdownSystem();
  void SuspendSystem();
  // At program end: the pending shut-down or log-off (an idle shut-down only when
  // no other user is logged on).
  void Finish();

  // The computer suspends: the schedule timer stops. It resumed: the timer starts
  // again after the start-up delay.
  void OnSuspending();
  void OnResumed();
  // The resume timer's interval in ms while it waits; -1 when it does not.
  int ResumeDelayMsForTests() const { return m_resume.isActive() ? m_resume.interval() : -1; }

  bool CanEndSession = false;
  bool IdleBackup = false;
  bool DownTask = false;
  TDownMode LogOffMode = TDownMode::dmNone;
  TSuspendMode SuspendMode = TSuspendMode::smNone;
  TInteraction InterActiveMode = TInteraction::iaQuiet;

 private:
  QString BlockReason(const QString& word) const;
  // The end of the session is held back from here until the log-off tasks have run.
  void HoldEnd(TDownMode mode);

  TProgramState& m_state;
  ISystemActions& m_system;
  ISessionHost& m_host;
  bool m_logOffActive = false;
  QTimer m_idle;
  QTimer m_resume;
};
