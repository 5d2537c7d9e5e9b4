/*
 * Holds back the end of a session until the log-off backups have run, and carries out shut-down,
 * log-off and suspend. QueryEndSession and ShutdownAnnounced lead through HoldEnd to a timer that
 * starts RunLogoffTasks from the event loop; the after-run and menu actions run the tasks directly
 * or skip them. The ways to end the session meet in LogOffMode and DownTask, from which Finish
 * decides what to ask of the system. IdleBackup marks a run that is pending or going on,
 * CanEndSession one that is done.
 */
#include "app/session_end.h"

#include "app/power_actions.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

QStringList ExitTaskNamesOf(const std::vector<TAutoTask>& slots) {
  QStringList names;
  for (const TAutoTask& task : slots)
    if (!task.TaskPath.isEmpty() &&
        (task.BuProcess == TAutoStart::asLogoff || task.BuProcess == TAutoStart::asWeekDay))
      names << task.TaskName;
  return names;
}

QString DownModeWord(TDownMode mode) {
  switch (mode) {
    case TDownMode::dmPowerOff:
    case TDownMode::dmShutdown:
    case TDownMode::dmHybrid:
      return QStringLiteral("shutdown");
    case TDownMode::dmRestart:
      return QStringLiteral("restart");
    default:
      return QStringLiteral("logoff");
  }
}

TDownMode ModeAfterEndSession(bool logOff, const TKvShutdownSettings& settings) {
  if (logOff) return TDownMode::dmLogOff;
  if (settings.DownMode == TDownMode::dmHybrid && settings.LockComputer)
    return TDownMode::dmShutdown;
  return settings.DownMode;
}

TSessionEnd::TSessionEnd(TProgramState& state, ISystemActions& system, ISessionHost& host)
    : m_state(state), m_system(system), m_host(host) {
  // Interval 0 fires on a later pass of the event loop, so QueryEndSession has returned its
  // refusal before the backups start.
  m_idle.setSingleShot(true);
  m_idle.setInterval(0);
  QObject::connect(&m_idle, &QTimer::timeout, [this] { RunLogoffTasks(); });
  m_resume.setSingleShot(true);
  QObject::connect(&m_resume, &QTimer::timeout, [this] { m_host.SetScheduleTimer(true); });
}

// The line break is replaced after translation and formatting, so a translated text with breaks of
// its own also ends up on one line.
QString TSessionEnd::BlockReason(const QString& word) const {
  // The session manager shows the reason on one line after the program's name; the
  // tasks that hold the end back are named after it.
  QString reason = SafeFormat(Tr("is interrupting %s process to perform backups!\nThe %s will be "
                                 "continued automatically afterwards!"),
                              word, word)
                       .replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QStringList names = m_host.ExitTaskNames();
  if (!names.isEmpty())
    reason += QLatin1Char(' ') + SafeFormat(Tr("Backup: %s"), names.join(QStringLiteral(", ")));
  return reason;
}

void TSessionEnd::SetLogOffActive(bool active) {
  // The early return keeps a repeated call from asking for the delay, or releasing it, twice.
  if (active == m_logOffActive) return;
  m_logOffActive = active;
  if (active)
    m_system.DelayShutdown(Tr("Backups are due at log-off or shut-down"));
  else
    m_system.ReleaseShutdownDelay();
}

void TSessionEnd::HoldEnd(TDownMode mode) {
  // Set first, so a request that arrives while the windows close meets the IdleBackup check
  // instead of starting a second hold.
  IdleBackup = true;
  m_host.CloseWindows();
  LogOffMode = mode;
  if (m_state.EventSourceRegistered)
    m_system.WriteEvent(4, kEventEndSessionRefused, {DownModeWord(mode)});
  m_idle.start();
}

bool TSessionEnd::QueryEndSession(bool logOff) {
  if (!m_logOffActive || CanEndSession) return true;
  if (IdleBackup) return false;  // asked again while the backups wait or run
  // Makes Finish carry out the log-off or shut-down, since the desktop's own request is refused
  // here.
  DownTask = true;
  HoldEnd(ModeAfterEndSession(logOff, m_state.ProgramSettings.ShutdownSettings));
  return false;
}

void TSessionEnd::ShutdownAnnounced() {
  if (!m_logOffActive || CanEndSession || IdleBackup) return;
  // The shut-down is under way: carrying out a mode of our own afterwards could turn
  // a restart into a power-off.
  DownTask = false;
  HoldEnd(ModeAfterEndSession(false, m_state.ProgramSettings.ShutdownSettings));
}

void TSessionEnd::RunLogoffTasks() {
  if (!IdleBackup) return;
  const TKvShutdownSettings& settings = m_state.ProgramSettings.ShutdownSettings;
  if (settings.LockComputer) m_system.RequestPower(TPowerAction::LockSession);
  m_system.BlockShutdown(BlockReason(DownModeWord(LogOffMode)));
  m_host.RunExitTasks();
  // Ended or cancelled alike: the end of the session is no longer held back.
  m_system.UnblockShutdown();
  IdleBackup = false;
  // The block is gone by now, but the delay is released only after this wait.
  if (settings.ShutdownDelay > 0) m_system.WaitSeconds(settings.ShutdownDelay);
  // Our own delay would hold up the shut-down that follows.
  m_system.ReleaseShutdownDelay();
  // From here on QueryEndSession allows the end and ShutdownAnnounced does nothing; no method of
  // this class sets it back.
  CanEndSession = true;
  m_host.EndProgram();
}

void TSessionEnd::PerformAction(TBuResult result) {
  switch (result) {
    case TBuResult::brShutdown:
      DoEndProg(TDownMode::dmShutdown);
      break;
    case TBuResult::brLogOff:
      DoEndProg(TDownMode::dmLogOff);
      break;
    case TBuResult::brStandby:
      DoStandby();
      break;
    case TBuResult::brHibernate:
      DoHibernate();
      break;
    default:
      break;
  }
}

// The result of the exit tasks is ignored: the program ends even when one failed, unlike
// EndWithBackups, where a failure stops the end.
void TSessionEnd::DoEndProg(TDownMode mode) {
  m_host.CloseWindows();
  DownTask = true;
  LogOffMode = mode;
  m_host.SaveSettings();
  m_host.RunExitTasks();
  m_host.EndProgram();
}

void TSessionEnd::DoStandby() {
  SuspendMode = TSuspendMode::smStandby;
  SuspendSystem();
}

void TSessionEnd::DoHibernate() {
  SuspendMode = TSuspendMode::smHibernate;
  SuspendSystem();
}

void TSessionEnd::ShutdownWithoutBackup() {
  m_host.CloseWindows();
  DownTask = true;
  LogOffMode = TDownMode::dmPowerOff;
  m_host.EndProgram();
}

void TSessionEnd::LogoffWithoutBackup() {
  m_host.CloseWindows();
  DownTask = true;
  LogOffMode = TDownMode::dmLogOff;
  m_host.EndProgram();
}

bool TSessionEnd::EndWithBackups(TDownMode mode) {
  LogOffMode = mode;
  m_host.SaveSettings();
  // On failure LogOffMode stays set, but a false DownTask keeps Finish from acting on it.
  DownTask = m_host.RunExitTasks() != TBuResult::brError;
  return DownTask;
}

bool TSessionEnd::SuspendWithBackups(TSuspendMode mode) {
  SuspendMode = mode;
  m_host.SaveSettings();
  const bool succeeded = m_host.RunExitTasks() != TBuResult::brError;
  SuspendSystem();
  return succeeded;
}

// The :: below selects the free function, because the plain name would find this member first.
void TSessionEnd::ShutdownSystem() {
  // Our own block or delay would stand in the way of the shut-down we ask for.
  m_system.UnblockShutdown();
  m_system.ReleaseShutdownDelay();
  ::ShutdownSystem(LogOffMode, InterActiveMode, m_system, m_state);
}

void TSessionEnd::SuspendSystem() {
  ::SuspendSystem(SuspendMode, InterActiveMode, m_system, m_state);
}

void TSessionEnd::Finish() {
  if (!DownTask) return;
  // DownTask stays true here, so a later Finish tries again once the others have logged off.
  if (LogOffMode == TDownMode::dmIdleOff && m_system.LoggedOnSessionCount() > 0) return;
  ShutdownSystem();
}

void TSessionEnd::OnSuspending() {
  // A resume delay still running could otherwise switch the schedule timer back on after it was
  // stopped here.
  m_resume.stop();
  m_host.SetScheduleTimer(false);
}

void TSessionEnd::OnResumed() {
  // The setting is in seconds, so 10 gives 10000 ms; a negative one counts as 0.
  m_resume.start(std::max(0, m_state.ProgramSettings.StartSettings.StartupDelay) * 1000);
}
