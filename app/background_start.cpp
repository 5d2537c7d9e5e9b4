/*
 * Carries out the automatic start: a delay, a report of earlier trouble, the start-up tasks, and
 * then the end or a stay in the background. Run comes first and its result says whether Stay is
 * wanted. Waits run an event loop, so signals, menus and hand-overs are still served meanwhile.
 * Two flags carry an end across the steps: m_stopped is set when the stop descriptor cuts a wait
 * short, m_ended when the duties ask for the program's end.
 */
#include "app/background_start.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

#include "app/app_log.h"
#include "app/start_actions.h"
#include "foundation/date_format.h"
#include "foundation/lock_file.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

// Waits milliseconds while the event loop runs, or until stopFd (when not below 0)
// turns readable: false then.
bool WaitMsUnlessStopped(int milliseconds, int stopFd) {
  // The loop and the flag are declared before the notifier and so outlive it; its handler refers
  // to both. The loop is also the context of the timer, so a wait that was cut short leaves no
  // timer behind to fire later.
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  bool stopped = false;
  std::unique_ptr<QSocketNotifier> stop;
  if (stopFd >= 0) {
    stop = std::make_unique<QSocketNotifier>(stopFd, QSocketNotifier::Read);
    QObject::connect(stop.get(), &QSocketNotifier::activated, &loop, [&stopped, &loop] {
      stopped = true;
      loop.quit();
    });
  }
  loop.exec();
  return !stopped;
}

}  // namespace

void WaitMsWithEvents(int milliseconds) { WaitMsUnlessStopped(milliseconds, -1); }

TBackgroundStart::TBackgroundStart(TCommandLine& cmd, TProgramState& state,
                                   TGlobalSettings& settings, ISystemActions& system,
                                   TTaskRuns& runs, TResidentDuties& duties, IBackgroundUi* ui)
    : Wait([this](int seconds) {
        if (!WaitMsUnlessStopped(seconds * 1000, m_stopFd)) m_stopped = true;
      }),
      WaitMs(WaitMsWithEvents),
      m_cmd(cmd),
      m_state(state),
      m_settings(settings),
      m_system(system),
      m_runs(runs),
      m_duties(duties),
      m_ui(ui) {
  // An end asked for before the wait (the icon's menu during the start-up runs) ends it
  // before it begins.
  m_duties.OnEndProgram = [this] {
    // Quitting a loop that is not running has no effect, so the flag keeps the request for Stay to
    // find.
    m_ended = true;
    m_loop.quit();
  };
}

// The callback captures this object, while the duties live on after it.
TBackgroundStart::~TBackgroundStart() { m_duties.OnEndProgram = nullptr; }

void TBackgroundStart::ReportLastError() {
  // The number holds slot and result together: 205 is automatic backup 2 with result 5.
  const int lastError = m_settings.LastError;
  m_system.WriteLine(Tr("There were errors during backup on last logoff/shutdown:") +
                     QLatin1Char('\n') + SafeFormat(Tr("Automatic backup %u: "), lastError / 100) +
                     BackupResultText(lastError % 100));
  // Cleared and saved at once, so that the next start does not report the same error again.
  m_settings.LastError = 0;
  m_settings.SaveLastError();
}

void TBackgroundStart::OfferCatchUps() {
  QString owner;
  TDateTime time = 0;
  // Runs side by side may each have left one.
  while (ReadLockFile(m_state.SettingsFolder, owner, time)) OfferCatchUp(owner, time);
}

void TBackgroundStart::OfferCatchUp(const QString& owner, TDateTime time) {
  const bool automatic =
      std::any_of(m_settings.AutoTasks.begin(), m_settings.AutoTasks.end(),
                  [&](const TAutoTask& t) { return t.IsActive() && t.TaskPath == owner; });
  const QString head =
      Tr("Due to a system error, the following backup could not be completed:") + QLatin1Char('\n');
  // A task that still has an active slot is only reported, and only if failure notices are wanted;
  // the question is kept for tasks that no slot will run again.
  if (automatic) {
    if (m_state.ProgramSettings.StartSettings.FailNotification) m_system.WriteLine(head + owner);
    return;
  }
  const QString question =
      head + SafeFormat(Tr("%s\nStart time: %s\nDo you want to catch up on this backup now?"),
                        owner, FormatDateTime(QStringLiteral("c"), time));
  if (m_system.Confirm(question)) m_runs.RunBackupTasks(owner, m_cmd.InterActiveMode, m_cmd.BuThPr);
}

bool TBackgroundStart::Run(int stopFd) {
  m_stopFd = stopFd;
  // A delay below a second would be no delay at all.
  Wait(std::max(1, m_state.ProgramSettings.StartSettings.StartupDelay));
  // Asked to end during the delay (the session ends): no task starts after it.
  if (m_stopped) return false;
  if (m_state.EventSourceRegistered) m_system.WriteEvent(4, kEventAutoStart, {});
  Balloon(Tr("is checking for pending backups!"));
  // One or the other: a start that reports the last error does not offer catch-ups.
  if (m_state.ProgramSettings.StartSettings.FailNotification && m_settings.LastError > 0)
    ReportLastError();
  else
    OfferCatchUps();
  const TBuResult result = m_duties.AutomaticRuns().RunStartupTasks();
  const bool stay = result == TBuResult::brWait || m_cmd.StayRun;
  // Without a desktop there is no balloon to show and no check to wait for, so the decision is
  // returned without further waits.
  if (!m_ui) return stay;
  Wait(2);
  Balloon(stay ? Tr("will remain active to perform scheduled backups!")
               : Tr("is closed because there are no more pending backups this day!"));
  if (m_cmd.UpdateCheck) m_ui->AutoCheckForUpdate();
  if (!stay) EndUpdateCheck();
  return stay;
}

void TBackgroundStart::EndUpdateCheck() {
  constexpr int kStepMs = 100, kCheckSteps = 100;
  // At most 100 looks of 100 ms, which makes the 10 s a check may take. The wait for the update
  // windows below has no such limit, as the user closes them.
  for (int step = 0; step < kCheckSteps && m_ui->IsUpdating(); ++step) WaitMs(kStepMs);
  if (m_ui->IsUpdating()) m_ui->StopUpdateCheck();
  while (m_ui->UpdateWindowsVisible()) WaitMs(kStepMs);
  Wait(5);
}

void TBackgroundStart::Stay(int stopFd) {
  if (stopFd < 0 || m_ended) return;
  qCInfo(lcApp, "Korvane stays active to perform scheduled backups.");
  QSocketNotifier stop(stopFd, QSocketNotifier::Read);
  QObject::connect(&stop, &QSocketNotifier::activated, &m_loop, &QEventLoop::quit);
  // Begin may itself lead to the end of the program, hence the second look at m_ended before the
  // loop starts.
  m_duties.Begin(m_cmd.InterActiveMode);
  if (!m_ended) m_loop.exec();
  m_duties.End();
}

void TBackgroundStart::ReceiveHandOver(const THandOver& message) {
  if (message.kind == THandOver::TKind::kShow) {
    if (m_ui)
      m_ui->ShowMainWindow();
    else
      m_system.WriteLine(Tr("A second start asked to show the main window."));
    return;
  }
  // Stored before anything else, so the name is kept for later when the mode is not 0 or no editor
  // can be opened.
  OpenTaskName = message.taskFile;
  m_system.WriteLine(SafeFormat(Tr("A second start handed over the task %s."), message.taskFile));
  if (message.mode != 0 || !OpenTask) return;
  // The editor opens once the second start has its answer, not while it waits.
  QTimer::singleShot(0, &m_loop, [this] {
    // The name is taken out before the editor opens, because OpenTask returns only when it is
    // closed and another hand-over may store a new name meanwhile. If two arrive before the first
    // timer fires, the first opens the later task and the second finds the name empty.
    if (!OpenTaskName.isEmpty()) OpenTask(std::exchange(OpenTaskName, QString()));
  });
}
