#pragma once
// The run interface of a desktop: the progress window (TZeigFortschritt) for the run's
// progress and final state, the kit's dialogs for its questions and passwords, and the
// event loop for its waits. A cancel request from outside the window (a termination
// signal) reaches the run at its next round of the event loop, as a confirmed press of
// Cancel does. UI thread only.
#include <QPointer>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "foundation/program_state.h"
#include "platform/launcher_entry.h"
#include "task/run_ui.h"
#include "ui/widgets/progress_window.h"

class TTrayIndicator;

class TWindowRunUi final : public TRunUiWithoutMainWindow {
 public:
  // The preferences of the progress window (countdown, sound, on top) are read from
  // state's settings at each ShowProgress; state must outlive the object. The window
  // keeps its place in state's settings file, read at the first ShowProgress.
  explicit TWindowRunUi(const TProgramState& state = ProgramState());
  ~TWindowRunUi() override;
  TWindowRunUi(const TWindowRunUi&) = delete;
  TWindowRunUi& operator=(const TWindowRunUi&) = delete;

  TZeigFortschritt& Window() { return *m_window; }
  // What the start's command line says of the progress window, over the preferences:
  // onTop given stays (nullopt: the preference decides); behind: it opens behind the
  // active window; without soundOn it never sounds.
  void SetStartOptions(std::optional<bool> onTop, bool behind, bool soundOn) {
    m_onTop = onTop;
    m_behind = behind;
    m_soundOn = soundOn;
  }
  // The icon in the notification area that animates during runs and shows their
  // progress in its tip; none: runs show nothing there. Not owned.
  void SetTrayIndicator(TTrayIndicator* tray) { m_tray = tray; }
  void StartIconAnimate(QChar id) override;
  void StopIconAnimate() override;
  void SetProgressInfo(const QString& action, const QString& name, int percent) override;
  // The task editor (the window named "BackupForm") is shown.
  bool EditorVisible() const override;
  // With the start option "behind": the window of this program that was active when the
  // run began is raised without taking the focus; with none, the progress window goes
  // below the windows of other programs.
  void LastAppToFront() override;
  // A progress window minimised by its button is shown again.
  void RestoreApplication() override;
  // Set from any thread or a signal handler: the run is cancelled as by Cancel.
  std::atomic<bool>& CancelFlag() { return m_cancelRequest; }

  void ShowProgress(IRunControl* control, const QString& task, const QString& desc,
                    const QString& dest, TProgressOptions options, int selectedAction, int wait,
                    bool swapped) override;
  void UpdatePrompt(TSourceSelection source, const QString& hint, const QString& prompt,
                    qint64 fileSize) override;
  void UpdateTotalProgress(int value) override { m_window->State().UpdateTotalProgress(value); }
  void WriteStatus(int index, const QString& text) override {
    m_window->State().WriteStatus(index, text);
  }
  void SetPrompt(const QString& text) override { m_window->State().SetPrompt(text); }
  void SetDestination(const QString& text) override { m_window->SetDestination(text); }
  void SetActionHint(const QString& text) override { m_window->State().SetActionHint(text); }
  void SetTotalAmount(const QString& text) override { m_window->State().SetTotalAmount(text); }
  void SetSpeed(const QString& text) override { m_window->State().SetSpeed(text); }
  void SetElapsedTime(TDateTime elapsed) override { m_window->State().SetElapsedTime(elapsed); }
  void SetStepAmount(qint64 size) override { m_window->State().SetStepAmount(size); }
  void SetStepProgress(int percent) override { m_window->State().SetStepProgress(percent); }
  void SetStepStyle(int style) override { m_window->SetStepStyle(style); }
  void SetTotalProgress(int percent) override { m_window->State().SetTotalProgress(percent); }
  void SetTempTotalProgress(int percent) override {
    m_window->State().SetTempTotalProgress(percent);
  }
  void SetAction(TFileAction action) override { m_window->State().SetAction(action); }
  void SetSourceType(TSourceSelection source) override { m_window->State().SetSourceType(source); }
  void SetPauseEnabled(bool enabled) override { m_window->SetPauseEnabled(enabled); }
  bool Stopped() const override { return m_window->Stopped(); }
  void SetStopped(bool stopped) override { m_window->SetStopped(stopped); }
  bool Paused() const override { return m_window->Paused(); }
  void SetLockStatus(int status) override { m_window->SetLockStatus(status); }
  int ShowStatus(TResultStatus mode, const QString& hint, const QString& status1,
                 const QString& status2, quint32 colour, int wait) override;
  int Terminate() override;
  void CloseProgress() override;
  bool Confirm(const QString& text) override { return m_window->Confirm(text); }
  void ShowProgressError(const QString& text) override { m_window->ShowError(text); }

  bool CanAsk() const override { return true; }
  void ErrorMsg(const QString& text, int delay) override;
  bool ConfirmMsg(const QString& text) override;
  bool ConfirmRetryMsg(const QString& text) override;
  int ShowSelectDialog(const QString& title, const QString& text,
                       const QStringList& buttons) override;
  bool QueryNewPassword(const QString& title, QString& password, int minLength) override;
  bool QueryCryptPassword(const QString& title, const QString& prompt, QString& password,
                          int minLength) override;
  bool QueryPassword(const QString& title, const QString& prompt, QString& password) override;
  int QueryRunPassword(const QString& title, const QString& prompt, bool skip,
                       QString& password) override;
  bool QueryFolder(const QString& title, QString& folder) override;
  bool ShowTimeSlotDialog(TTimePeriod& period) override;
  void ShowLogFile(const QString& fileName) override;
  bool ConfirmCertificate(const TCerticateInfo& info) override;

  void ProcessMessages() override;
  void Sleep(int milliseconds) override;

 private:
  // Runs dialog with the progress window locked, so that its buttons wait.
  template <typename F>
  auto Locked(F dialog);

  const TProgramState& m_state;
  // The run's progress on the program's button in the task bar, where the desktop
  // listens; both outlive the window, which reports to them.
  TLauncherEntry m_launcher{QStringLiteral("korvane.desktop")};
  TTaskBarProgress m_taskBar;
  std::unique_ptr<TZeigFortschritt> m_window;
  IRunControl* m_control = nullptr;
  bool m_placeRead = false;  // the window's place was read from the settings file
  TTrayIndicator* m_tray = nullptr;
  std::optional<bool> m_onTop;
  bool m_behind = false;
  bool m_soundOn = true;
  QPointer<QWidget> m_previous;  // the active window when the run began
  std::atomic<bool> m_cancelRequest{false};
  bool m_cancelDelivered = false;
  // ProcessMessages runs the event loop at most once per interval.
  static constexpr std::chrono::milliseconds kRoundInterval{1};
  std::chrono::steady_clock::time_point m_nextRound{};
};
