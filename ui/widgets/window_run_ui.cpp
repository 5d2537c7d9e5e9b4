/*
 * Shows a run to the user of a desktop and carries the user's answers back to the run. One
 * progress window serves every run: ShowProgress sets it up and remembers the run's control, and
 * ShowStatus, Terminate or CloseProgress lets go of that control. Most questions pass through
 * Locked, which holds the progress window's lock status at 1 while a dialog is open.
 * ProcessMessages turns the event loop and polls the cancel flag, so a run must call it, or Sleep,
 * regularly for a request to reach the control.
 */
#include "ui/widgets/window_run_ui.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "foundation/program_environment.h"
#include "foundation/program_texts.h"
#include "foundation/translate.h"
#include "ui/widgets/confirm_cert_dialog.h"
#include "ui/widgets/crypt_pwd_dialog.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/new_pwd_dialog.h"
#include "ui/widgets/password_dialog.h"
#include "ui/widgets/select_dialog.h"
#include "ui/widgets/shell_dir_dialog.h"
#include "ui/widgets/time_slot_dialog.h"
#include "ui/widgets/tray_indicator.h"
#include "ui/widgets/window_log_view_host.h"

TWindowRunUi::TWindowRunUi(const TProgramState& state)
    : m_state(state),
      m_taskBar([this](const TTaskBarShown& shown) {
        return m_launcher.Update(shown.progress, shown.visible);
      }),
      m_window(std::make_unique<TZeigFortschritt>()) {
  m_window->SetTaskBar(&m_taskBar);
}

TWindowRunUi::~TWindowRunUi() = default;

// The status found on entry is put back, not 0, so calls can nest: with status 0 the outer call
// sets 1, an inner one finds 1 and restores 1, and the outer one restores 0. The dialog must
// return a value, since result cannot hold void.
template <typename F>
auto TWindowRunUi::Locked(F dialog) {
  const int before = m_window->LockStatus();
  m_window->SetLockStatus(1);
  auto result = dialog();
  m_window->SetLockStatus(before);
  return result;
}

void TWindowRunUi::ShowProgress(IRunControl* control, const QString& task, const QString& desc,
                                const QString& dest, TProgressOptions options, int selectedAction,
                                int wait, bool swapped) {
  m_control = control;
  QWidget* active = QApplication::activeWindow();
  // Taken before the progress window is shown, which may change the active window. If the progress
  // window itself is active, null is stored and LastAppToFront lowers it instead.
  m_previous = active != m_window.get() ? active : nullptr;
  // Read once only: a later run reuses the same window, and another read would undo a move made
  // since.
  if (!m_placeRead) {
    m_window->LoadFromIni(m_state.SettingsFileName);
    m_placeRead = true;
  }
  // Written at every run, so that a change of language reaches the user line.
  m_window->WriteVersion(ProgramVersionText(3), UserNameLine());
  const TKvViewSettings& view = m_state.ProgramSettings.ViewSettings;
  m_window->SetAutoWaitTime(view.AutoWaitTime);
  m_window->SetPlaySound(view.PlaySound && m_soundOn);
  // A start option wins even when it is false: onTop false with the preference true gives false.
  // Sound differs, as both the preference and the option must allow it.
  m_window->SetShowOnTop(m_onTop.value_or(view.StatusOnTop));
  m_window->SetShowBehind(m_behind);
  m_window->ShowProgress(control, task, desc, dest, options, selectedAction, wait, swapped);
  // A cancel request made before the run had a control is delivered here.
  ProcessMessages();
}

bool TWindowRunUi::EditorVisible() const {
  const QWidgetList windows = QApplication::topLevelWidgets();
  // A minimised editor counts too, since Qt reports a minimised window as visible.
  return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
    return w->isVisible() && w->objectName() == QLatin1String("BackupForm");
  });
}

void TWindowRunUi::LastAppToFront() {
  if (!m_behind) return;
  if (m_previous && m_previous->isVisible())
    m_previous->raise();
  else if (m_window->isVisible())
    m_window->lower();
}

void TWindowRunUi::RestoreApplication() {
  // The test for visibility matters: showNormal would also open a window that is hidden.
  if (m_window->isVisible() && m_window->isMinimized()) m_window->showNormal();
}

void TWindowRunUi::UpdatePrompt(TSourceSelection source, const QString& hint, const QString& prompt,
                                qint64 fileSize) {
  m_window->UpdatePrompt(source, hint, prompt, fileSize);
}

int TWindowRunUi::ShowStatus(TResultStatus mode, const QString& hint, const QString& status1,
                             const QString& status2, quint32 colour, int wait) {
  // Cleared first, so that a cancel request from here on no longer calls the ended run's control.
  // An undelivered request stays set and goes to the control of the next ShowProgress.
  m_control = nullptr;
  return m_window->ShowStatus(mode, hint, status1, status2, colour, wait);
}

int TWindowRunUi::Terminate() {
  m_control = nullptr;
  return m_window->Terminate();
}

void TWindowRunUi::CloseProgress() {
  m_control = nullptr;
  m_window->CloseProgress();
}

void TWindowRunUi::ErrorMsg(const QString& text, int delay) {
  // The leading :: picks the global function; without it the name would find this method and call
  // itself without end.
  Locked([&] { return ::ErrorMsg(text, delay); });
}

bool TWindowRunUi::ConfirmMsg(const QString& text) {
  return Locked([&] { return ::ConfirmMsg(text); });
}

bool TWindowRunUi::QueryFolder(const QString& title, QString& folder) {
  return Locked([&] {
    // The dialog works on a copy, so the caller's folder is unchanged on cancel or an empty
    // choice. On success cleanPath tidies it: "/data//a/../b/" becomes "/data/b".
    QString chosen = folder;
    if (!ShowShellDirDialog(title, false, false, QString(), chosen) || chosen.isEmpty())
      return false;
    folder = QDir::cleanPath(chosen);
    return true;
  });
}

bool TWindowRunUi::ConfirmRetryMsg(const QString& text) {
  return Locked([&] { return ::ConfirmRetryMsg(text); });
}

int TWindowRunUi::ShowSelectDialog(const QString& title, const QString& text,
                                   const QStringList& buttons) {
  return Locked([&] {
    return ::ShowSelectDialog(title, text, TMsgDlgType::mtConfirmation, false, buttons, QString(),
                              0, -1, QString());
  });
}

bool TWindowRunUi::QueryNewPassword(const QString& title, QString& password, int minLength) {
  return Locked([&] { return ShowNewPwdDialog(title, password, true, false, minLength); });
}

bool TWindowRunUi::QueryCryptPassword(const QString& title, const QString& prompt,
                                      QString& password, int minLength) {
  // Typed twice: a typo must not become the key of the backup.
  return Locked([&] { return ShowCryptPwdDialog(title, prompt, password, minLength); });
}

bool TWindowRunUi::QueryPassword(const QString& title, const QString& prompt, QString& password) {
  return Locked([&] {
    int encMode = 0;
    return ShowPasswordDialog(DefaultPos, title, prompt, false, false, password, encMode) == mrOk;
  });
}

int TWindowRunUi::QueryRunPassword(const QString& title, const QString& prompt, bool skip,
                                   QString& password) {
  return Locked([&] {
    // The dialog starts empty, not with the caller's password, and only mrOk writes password.
    // After a skip or a cancel the caller still has its old value.
    QString typed;
    int encMode = 0;
    const int answer = ShowPasswordDialog(DefaultPos, title, prompt, skip, false, typed, encMode);
    if (answer == mrOk) password = typed;
    return answer == mrOk    ? kRunPasswordOk
           : answer == mrYes ? kRunPasswordSkip
                             : kRunPasswordCancel;
  });
}

bool TWindowRunUi::ShowTimeSlotDialog(TTimePeriod& period) {
  return Locked([&] { return ::ShowTimeSlotDialog(period); });
}

bool TWindowRunUi::ConfirmCertificate(const TCerticateInfo& info) {
  return Locked([&] { return ShowConfirmCertDialog(info); });
}

void TWindowRunUi::ShowLogFile(const QString& fileName) {
  // Modal: the run (and with it a program that ends after its run) waits until the
  // log is closed.
  ShowLogInViewer(fileName, true);
}

void TWindowRunUi::ProcessMessages() {
  // The run calls this for every file, also several times; a round of the event loop
  // with a display costs more than a small file's copy. Within a millisecond of the
  // last round nothing a person does could have arrived that waits for this one.
  const auto now = std::chrono::steady_clock::now();
  if (now >= m_nextRound) {
    // Set before the events run, so a nested call within the same millisecond starts no further
    // round. A round begun at 5.0 ms lets a call at 5.4 pass without one, and a call at 6.0 runs
    // the next.
    m_nextRound = now + kRoundInterval;
    QCoreApplication::processEvents();
  }
  // Checked even when the round was skipped, so a request does not wait for the interval.
  if (!m_cancelRequest.load() || m_cancelDelivered) return;
  m_window->SetStopped(true);
  if (!m_control) return;  // delivered once the progress window is open
  // Set before the call, so that a ProcessMessages reached from CancelRun cannot deliver the
  // request twice.
  m_cancelDelivered = true;
  m_control->CancelRun(false);
}

void TWindowRunUi::Sleep(int milliseconds) {
  // The local loop keeps windows and timers working during the wait. Zero or less waits for
  // nothing and goes straight to ProcessMessages, which also takes up a cancel request set during
  // the wait.
  if (milliseconds > 0) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
  }
  ProcessMessages();
}

void TWindowRunUi::StartIconAnimate(QChar id) {
  // The indicator is not owned, so SetTrayIndicator must be given null before the indicator is
  // destroyed if runs may follow.
  if (m_tray) m_tray->StartIconAnimate(id);
}

void TWindowRunUi::StopIconAnimate() {
  if (m_tray) m_tray->StopIconAnimate();
}

void TWindowRunUi::SetProgressInfo(const QString& action, const QString& name, int percent) {
  if (m_tray) m_tray->SetProgressInfo(action, name, percent);
}
