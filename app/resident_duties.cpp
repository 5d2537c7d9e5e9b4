/*
 * Connects the system's suspend and shut-down signals, and the session manager's requests, to one
 * TSessionEnd, which calls back into this object as its host. Begin sets up the watches and ends
 * with Refresh, which applies the settings' flags; End undoes both and may run twice, as the
 * destructor calls it too.
 */
#include "app/resident_duties.h"

#include <QDBusConnection>

#include "app/app_log.h"
#include "platform/shutdown_watch.h"
#include "platform/sleep_watch.h"

TResidentDuties::TResidentDuties(TProgramState& state, TGlobalSettings& settings, IRunJobs& jobs,
                                 ISystemActions& system, TTaskRuns& runs,
                                 const ILogonSessions& sessions, ISessionRequests* requests)
    : m_settings(settings),
      m_requests(requests),
      m_auto(state, settings, jobs, runs, sessions),
      m_timer(m_auto, settings),
      m_session(state, system, *this) {}

TResidentDuties::~TResidentDuties() { End(); }

void TResidentDuties::Begin(TInteraction mode) {
  m_sleep = std::make_unique<TSleepWatch>(QDBusConnection::systemBus());
  QObject::connect(m_sleep.get(), &TSleepWatch::Suspending, [this] {
    qCInfo(lcApp, "The computer suspends: the schedule timer stops.");
    m_session.OnSuspending();
  });
  QObject::connect(m_sleep.get(), &TSleepWatch::Resumed, [this] {
    qCInfo(lcApp,
           "The computer woke up: the schedule timer starts again after the start-up delay.");
    m_session.OnResumed();
  });
  m_sleep->Start();
  // The announcement counts only while log-off slots exist; they may come later.
  m_shutdown = std::make_unique<TShutdownWatch>(QDBusConnection::systemBus());
  QObject::connect(m_shutdown.get(), &TShutdownWatch::Announced, [this] {
    qCInfo(lcApp, "logind announced a shut-down: the backups due then run first.");
    m_session.ShutdownAnnounced();
  });
  m_shutdown->Start();
  if (m_requests)
    m_requests->Listen([this](bool logOff) { return m_session.QueryEndSession(logOff); });
  m_session.InterActiveMode = mode;
  // Comes last, so that the watches and the interaction mode are in place before the timer can
  // start a slot.
  Refresh();
}

void TResidentDuties::Refresh() {
  m_session.SetLogOffActive(m_settings.LogOffActive);
  SetScheduleTimer(true);
}

void TResidentDuties::End() {
  // m_sleep tells whether Begin has run, so it is tested before the reset. The empty handler
  // replaces the one that holds this.
  if (m_requests && m_sleep) m_requests->Listen({});
  m_sleep.reset();
  m_shutdown.reset();
  m_timer.Stop();
  m_session.SetLogOffActive(false);
}

void TResidentDuties::EndProgram() {
  if (OnEndProgram) OnEndProgram();
}

void TResidentDuties::CloseWindows() {
  if (OnCloseWindows) OnCloseWindows();
}

// Switching on is a request: without WaitActive the timer is stopped instead, so a caller need not
// know whether a slot waits.
void TResidentDuties::SetScheduleTimer(bool on) {
  if (on && m_settings.WaitActive)
    m_timer.Start();
  else
    m_timer.Stop();
}

QStringList TResidentDuties::ExitTaskNames() const { return ExitTaskNamesOf(m_settings.AutoTasks); }
