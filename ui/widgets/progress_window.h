#pragma once
// The one progress window of the program's runs: task, destination, current item and
// action, file and total bars, speed and elapsed time, Pause, Minimise and Cancel, the
// after-run choice, and the final state with its countdown, "Log" and "Repeat".
//
// The run's writers only store into the window's TProgressState; a 100 ms timer
// (tmUpdate) paints from it, so painting does not follow the rate of progress reports.
// Button presses reach the run's IRunControl as queued calls: the window's handler
// returns before the run's code is entered, at the run's next round of the event loop.
// UI thread only.
#include <QString>
#include <QWidget>
#include <functional>

#include "runkit/progress_state.h"
#include "task/run_ui.h"
#include "ui/task_bar_progress.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class TElidedLabel;
class TNewProgressBar;

class TZeigFortschritt final : public QWidget {
  Q_OBJECT
 public:
  explicit TZeigFortschritt(QWidget* parent = nullptr);
  ~TZeigFortschritt() override;

  // Opens the window for a run; control (not owned, may be null) receives the button
  // presses until the final state, Terminate or CloseProgress. Shown only when
  // wait >= 0; a negative wait prepares the window hidden.
  void ShowProgress(IRunControl* control, const QString& task, const QString& desc,
                    const QString& dest, TProgressOptions options, int selectedAction, int wait,
                    bool swapped);
  // The values of the next refresh; the run writes them through IRunUi.
  TProgressState& State() { return m_state; }
  // Sets kind, hint, item and size; painted by the refresh timer while it runs, at once
  // when the window is visible without it (a pause, the final state).
  void UpdatePrompt(TSourceSelection source, const QString& hint, const QString& prompt,
                    qint64 size);
  // Copies the stored values into the controls.
  void UpdateView();

  void SetDescription(const QString& text);
  void SetDestination(const QString& text);
  // The file bar: 0 a share of the step, 1 a block moving to and fro, 2 a block running
  // through (a step of unknown length).
  void SetStepStyle(int style);
  void SetPauseEnabled(bool enabled);
  bool Stopped() const { return m_stopped; }
  void SetStopped(bool stopped) { m_stopped = stopped; }
  bool Paused() const { return m_paused; }
  // 0 normal, 1 a dialog of the run is open (buttons do nothing), 2 an external
  // program runs (Cancel asks the run to stop waiting for it).
  int LockStatus() const { return m_lockStatus; }
  void SetLockStatus(int status) { m_lockStatus = status; }
  bool IsActive() const { return m_isActive; }
  QString TaskDescription() const { return m_taskDesc; }
  // The button in the task bar that shows the run's progress (not owned; it outlives
  // the window); none: the task bar shows nothing.
  void SetTaskBar(TTaskBarProgress* bar) { m_taskBar = bar; }

  // The final state: waits as FinalWaitOf decides (running the event loop) and returns
  // the after-run code, plus kShowLogFlag when "Log" was pressed.
  int ShowStatus(TResultStatus mode, const QString& hint, const QString& status1,
                 const QString& status2, quint32 colour, int wait);
  // The look of the final state (status lines in colour, "Done", "Log", and "Repeat"
  // unless it went well) without waiting; ShowStatus starts with it.
  void PresentFinalState(TResultStatus mode, const QString& hint, const QString& status1,
                         const QString& status2, quint32 colour);
  // Ends the run without a final state; the code of the selected after-run action.
  int Terminate();
  // Closes the window and lets the run go.
  void CloseProgress();
  // Ends a waiting final state.
  void CloseStatus();
  // A Yes/No question and an error message while the window stays locked.
  bool Confirm(const QString& text);
  void ShowError(const QString& text);

  void WriteVersion(const QString& version, const QString& user);
  // The texts the window keeps from run to run, in the program's language now.
  void UpdateLanguage();
  // Preferences: the countdown of an action chosen during the run, the sound of the
  // final state, keeping the window on top.
  void SetAutoWaitTime(int seconds) { m_autoWaitTime = seconds; }
  void SetPlaySound(bool on) { m_playSound = on; }
  void SetShowOnTop(bool on) { m_showOnTop = on; }
  // Opening behind: the window shows without taking the focus and goes below the other
  // windows, so that what the user works on stays in front.
  void SetShowBehind(bool on) { m_showBehind = on; }
  bool PlaysSoundForTests() const { return m_playSound; }
  bool ShowsOnTopForTests() const { return m_showOnTop; }
  // The number of a parallel child instance (0: the program's own), which tiles the
  // window and keeps its position out of the settings file.
  void SetInstance(int instance) { m_instance = instance; }
  // The position in the section [StatusWindow] of iniName (empty: none is kept).
  void LoadFromIni(const QString& iniName);
  void SaveToIni();
  // The default place (50, 50 on one monitor and on several), kept in the settings file
  // (also when its place is read from there later); the default width and the height
  // that the window needs.
  void ResetPosition();
  void ResetSize();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildProgressPanel();
  void BuildButtonPanel();
  void ResetDisplay();
  void Refresh();
  void OnButton();
  void AskCancel();
  void OnPause();
  void OnMinimize();
  void OnUpdateTimer();
  void OnWaitTimer();
  void ShowFinalControls(TResultStatus mode, const TFinalWait& wait);
  void WaitForClose();
  int SelectedAction() const;
  void Post(std::function<void(IRunControl&)> call);
  void PlaceWindow();
  void SetTaskBarState(int state) {
    if (m_taskBar) m_taskBar->SetTaskBarState(state);
  }

  TProgressState m_state;
  IRunControl* m_control = nullptr;
  TTaskBarProgress* m_taskBar = nullptr;
  QString m_caption, m_taskDesc, m_iniName;
  QLabel *m_laDesc, *m_fileLabel, *m_actionLabel, *m_speedLabel, *m_filePercent;
  TElidedLabel *m_ziel, *m_hinweis;
  QLabel *m_totalLabel, *m_status1, *m_status2, *m_totalPercent, *m_version, *m_user;
  TNewProgressBar *m_einzel, *m_gesamt;
  QCheckBox* m_repeat;
  QGroupBox* m_actionBox;
  QButtonGroup* m_actions;
  QPushButton *m_button, *m_viewLog, *m_minimize, *m_pauseBtn;
  QTimer *m_tmUpdate, *m_tmWait;
  int m_selAction = 0, m_closeCount = 0, m_lockStatus = 0, m_autoWaitTime = 0, m_instance = 0;
  QPoint m_pos1{50, 50}, m_pos2{50, 50};
  bool m_closeWin = false, m_isAutoTask = false, m_showLog = false, m_finalState = false;
  bool m_stopped = false, m_paused = false, m_isActive = false, m_autoUpdate = false;
  bool m_playSound = false, m_showOnTop = false, m_showBehind = false, m_minimized = false;
  bool m_placeReset = false;  // ResetPosition before the place was read
};

// The top-left corner of the progress window of parallel child instance n (n >= 1),
// tiled column by column in workArea; at least one row even when the window is higher
// than the work area.
QPoint ChildInstancePosition(int n, const QRect& workArea, const QSize& window);

// The progress window of the program's runs, made once at its start; null without one.
TZeigFortschritt* ProgressWindow();
