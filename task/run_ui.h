#pragma once
// How a backup run reaches the user: the progress window with its pause and cancel
// buttons, message boxes, password and time-slot dialogs, and the few services of
// the main window that a run uses. Core code never includes a widget header; the
// window implementation lives with the windows, and TQuietRunUi serves batch runs
// without a display and the tests. Every call is made on the UI thread.
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

#include "engine/file_action.h"
#include "foundation/date_time.h"
#include "foundation/enum_set.h"
#include "foundation/settings_types.h"
#include "task/time_period.h"

struct TCerticateInfo;

// What the progress window shows as the kind of the current item.
enum class TSourceSelection : std::uint8_t {
  ssNoSrc = 0,
  ssFile = 1,
  ssDir = 2,
  ssZip = 3,
  ssTempZip = 4
};

// The final state of a run in the progress window.
enum class TResultStatus : std::uint8_t { psOK = 0, psCancel = 1, psError = 2, psWarning = 3 };

enum class TProgressOption : std::uint8_t {
  poBackup = 0,
  poAction = 1,    // offer the "Subsequent action" group
  poMinimize = 2,  // minimise button
  poPause = 3,     // pause button
  poAutoTask = 4,  // the run belongs to an automatic task
};
using TProgressOptions = TEnumSet<TProgressOption>;

// After-run codes of the final status: 1 none, 7 cancelled, 9 shut down, 10 log off,
// 11 standby, 12 hibernate, 13 repeat; kShowLogFlag is added when the user asked for
// the log.
inline constexpr int kAfterRunNone = 1;
inline constexpr int kAfterRunCancelled = 7;
inline constexpr int kAfterRunRepeat = 13;
inline constexpr int kShowLogFlag = 0x100;

// The after-run code of an action index of the "Subsequent action" group (1 shut
// down, 2 log off, 3 standby, 4 hibernate); any other index gives 1.
int ActionIndexToModalResult(int index);
// The result of a run for an after-run code (bit 0x100 ignored).
TBuResult ModalResultToActionIndex(int code);

// The run's side of the progress window's buttons. The window calls these while the
// run lets the event loop work; the run answers at once.
class IRunControl {
 public:
  virtual ~IRunControl() = default;
  // Pause (true) or resume (false) the running worker.
  virtual void PauseRun(bool pause) = 0;
  // Cancel this task, or with allTasks every task of the series.
  virtual void CancelRun(bool allTasks) = 0;
  // Cancel the external program that is running.
  virtual void CancelProgram() = 0;
};

// The answers of QueryRunPassword, as the password dialog gives them.
inline constexpr int kRunPasswordNoAnswer = 0;
inline constexpr int kRunPasswordOk = 1;
inline constexpr int kRunPasswordCancel = 2;
inline constexpr int kRunPasswordSkip = 6;

class IRunUi {
 public:
  virtual ~IRunUi() = default;

  // --- Progress window ---
  // Opens the window for a run; control receives its button presses until
  // CloseProgress, ShowStatus or Terminate. The window is shown only when wait >= 0
  // (wait -2 shows it only for a failed or cancelled run at the end).
  virtual void ShowProgress(IRunControl* control, const QString& task, const QString& desc,
                            const QString& dest, TProgressOptions options, int selectedAction,
                            int wait, bool swapped) = 0;
  // Sets kind, hint, current item and size at once.
  virtual void UpdatePrompt(TSourceSelection source, const QString& hint, const QString& prompt,
                            qint64 fileSize) = 0;
  virtual void UpdateTotalProgress(int value) = 0;
  // One of the two status lines (index 1 or 2).
  virtual void WriteStatus(int index, const QString& text) = 0;
  // The same for a line written far more often than anyone can read it (a count for
  // every file): text makes the line's text, and is called only when it is shown (any
  // number of times; it gives the same text each time). A display that shows every
  // line makes it at once.
  using TStatusText = std::function<QString()>;
  virtual void WriteStatusWhenShown(int index, const TStatusText& text) {
    WriteStatus(index, text());
  }
  virtual void SetPrompt(const QString& text) = 0;
  virtual void SetDestination(const QString& text) = 0;
  virtual void SetActionHint(const QString& text) = 0;
  virtual void SetTotalAmount(const QString& text) = 0;
  virtual void SetSpeed(const QString& text) = 0;  // empty clears it
  virtual void SetElapsedTime(TDateTime elapsed) = 0;
  virtual void SetStepAmount(qint64 size) = 0;
  virtual void SetStepProgress(int percent) = 0;
  virtual void SetStepStyle(int style) = 0;  // 0 normal bar, 2 marquee
  virtual void SetTotalProgress(int percent) = 0;
  virtual void SetTempTotalProgress(int percent) = 0;
  virtual void SetAction(TFileAction action) = 0;
  virtual void SetSourceType(TSourceSelection source) = 0;
  virtual void SetPauseEnabled(bool enabled) = 0;
  // The user asked to stop; the run sets it too.
  virtual bool Stopped() const = 0;
  virtual void SetStopped(bool stopped) = 0;
  virtual bool Paused() const = 0;
  // 0 normal; 1 while a message of the run is open; 2 while an external program runs
  // (the Cancel button then cancels the program).
  virtual void SetLockStatus(int status) = 0;
  // Shows the final state and returns, once the window has closed, the after-run
  // code (see above). wait as in ShowProgress, with bit 0x1000 waiting for the user
  // after a failure; colour is a Windows colour value (red in the lowest byte).
  virtual int ShowStatus(TResultStatus mode, const QString& hint, const QString& status1,
                         const QString& status2, quint32 colour, int wait) = 0;
  // Ends the window's run state without a final state; the code of the selected
  // after-run action.
  virtual int Terminate() = 0;
  virtual void CloseProgress() = 0;
  // A Yes/No question and an error message inside the progress window.
  virtual bool Confirm(const QString& text) = 0;
  virtual void ShowProgressError(const QString& text) = 0;

  // --- Messages and dialogs (all modal) ---
  // True when a person can answer the questions below; false where every question
  // gets its "no answer" at once, so that a run can tell a cancel that somebody made
  // from an answer that nobody could give.
  virtual bool CanAsk() const = 0;
  // An error message; delay > 0 closes it after that many seconds.
  virtual void ErrorMsg(const QString& text, int delay) = 0;
  virtual bool ConfirmMsg(const QString& text) = 0;       // true on Yes
  virtual bool ConfirmRetryMsg(const QString& text) = 0;  // true on Retry
  // The index of the chosen button, -1 when closed without a choice.
  virtual int ShowSelectDialog(const QString& title, const QString& text,
                               const QStringList& buttons) = 0;
  // The new-password dialog (with confirmation) and the encryption-password dialog;
  // true when confirmed, the password then in password.
  virtual bool QueryNewPassword(const QString& title, QString& password, int minLength) = 0;
  virtual bool QueryCryptPassword(const QString& title, const QString& prompt, QString& password,
                                  int minLength) = 0;
  // A password for a connection; true when confirmed.
  virtual bool QueryPassword(const QString& title, const QString& prompt, QString& password) = 0;
  // The password of a file or archive a run reads, with a "Skip" button when skip:
  // kRunPasswordOk (password set), kRunPasswordSkip, kRunPasswordCancel (the user stops
  // the run), or kRunPasswordNoAnswer when nobody can be asked. The default asks
  // QueryCryptPassword and takes its cancel as a skip.
  virtual int QueryRunPassword(const QString& title, const QString& prompt, bool skip,
                               QString& password);
  // A folder chosen by the user, starting at folder; true when one was chosen, the
  // folder then in folder.
  virtual bool QueryFolder(const QString& title, QString& folder) = 0;
  // The time-slot dialog on period; true on OK.
  virtual bool ShowTimeSlotDialog(TTimePeriod& period) = 0;
  // Shows a text file in the log viewer.
  virtual void ShowLogFile(const QString& fileName) = 0;
  // The certificate dialog on a server certificate that could not be verified; true
  // when the user accepts it for this connection.
  virtual bool ConfirmCertificate(const TCerticateInfo& info) = 0;

  // --- Main window ---
  virtual bool EditorVisible() const = 0;
  virtual void StartIconAnimate(QChar id) = 0;
  virtual void StopIconAnimate() = 0;
  // The tip of the notification-area icon.
  virtual void SetProgressInfo(const QString& action, const QString& name, int percent) = 0;
  // Puts the window that was active before the run back in front.
  virtual void LastAppToFront() = 0;
  // Restores the application window when it was minimised.
  virtual void RestoreApplication() = 0;

  // --- Event loop ---
  // Lets pending events run (button presses reach the IRunControl here). Every wait
  // of the run calls it, so that Cancel and Pause take effect during a copy.
  virtual void ProcessMessages() = 0;
  // Waits up to milliseconds with the event loop running.
  virtual void Sleep(int milliseconds) = 0;
};

// A run interface of a program without a main window: the calls on the main window
// do nothing, and no editor is ever visible.
class TRunUiWithoutMainWindow : public IRunUi {
 public:
  bool EditorVisible() const override { return false; }
  void StartIconAnimate(QChar) override {}
  void StopIconAnimate() override {}
  void SetProgressInfo(const QString&, const QString&, int) override {}
  void LastAppToFront() override {}
  void RestoreApplication() override {}
};

// The run interface of runs without a window: every prompt gets its "no answer" at
// once (No, Cancel, cancelled dialogs, no choice), messages become lines for the
// caller's line sink (the task log), nothing blocks. The final status answers with
// the after-run action the run preselected when it can be carried out; one that
// cannot gives an error line instead, and the run then announces no action that
// will not happen. A cancel request, from any thread or a
// signal handler, reaches the run at its next ProcessMessages as a press of Cancel.
class TQuietRunUi : public TRunUiWithoutMainWindow {
 public:
  using TLineSink = std::function<void(const QString&)>;
  // Whether the after-run action of an after-run code (9 shut down, 10 log off,
  // 11 standby, 12 hibernate) can be carried out.
  using TActionCheck = std::function<bool(int code)>;
  explicit TQuietRunUi(TLineSink lines = {});

  // Without a check every after-run action counts as possible.
  void SetActionCheck(TActionCheck check) { m_actionCheck = std::move(check); }
  // The after-run action of the last final status could not be carried out (its
  // error line was written); the caller gives the run a failure code. Cleared by
  // ShowProgress.
  bool ActionRefused() const { return m_actionRefused; }

  // Set, the run stops as the Cancel button makes it. Safe from any thread, a signal
  // handler's too.
  std::atomic<bool>& CancelFlag() { return m_cancelRequest; }

  void ShowProgress(IRunControl* control, const QString& task, const QString& desc,
                    const QString& dest, TProgressOptions options, int selectedAction, int wait,
                    bool swapped) override;
  void UpdatePrompt(TSourceSelection, const QString&, const QString&, qint64) override {}
  void UpdateTotalProgress(int) override {}
  void WriteStatus(int, const QString&) override {}
  void WriteStatusWhenShown(int, const TStatusText&) override {}
  void SetPrompt(const QString&) override {}
  void SetDestination(const QString&) override {}
  void SetActionHint(const QString&) override {}
  void SetTotalAmount(const QString&) override {}
  void SetSpeed(const QString&) override {}
  void SetElapsedTime(TDateTime) override {}
  void SetStepAmount(qint64) override {}
  void SetStepProgress(int) override {}
  void SetStepStyle(int) override {}
  void SetTotalProgress(int) override {}
  void SetTempTotalProgress(int) override {}
  void SetAction(TFileAction) override {}
  void SetSourceType(TSourceSelection) override {}
  void SetPauseEnabled(bool) override {}
  bool Stopped() const override { return m_stopped; }
  void SetStopped(bool stopped) override { m_stopped = stopped; }
  bool Paused() const override { return false; }
  void SetLockStatus(int) override {}
  int ShowStatus(TResultStatus mode, const QString& hint, const QString& status1,
                 const QString& status2, quint32 colour, int wait) override;
  int Terminate() override;
  void CloseProgress() override;
  bool Confirm(const QString& text) override;
  void ShowProgressError(const QString& text) override;

  bool CanAsk() const override { return false; }
  void ErrorMsg(const QString& text, int delay) override;
  bool ConfirmMsg(const QString& text) override;
  bool ConfirmRetryMsg(const QString& text) override;
  int ShowSelectDialog(const QString& title, const QString& text,
                       const QStringList& buttons) override;
  bool QueryNewPassword(const QString& title, QString& password, int minLength) override;
  bool QueryCryptPassword(const QString& title, const QString& prompt, QString& password,
                          int minLength) override;
  bool QueryPassword(const QString& title, const QString& prompt, QString& password) override;
  bool QueryFolder(const QString&, QString&) override { return false; }
  bool ShowTimeSlotDialog(TTimePeriod& period) override;
  void ShowLogFile(const QString&) override {}
  bool ConfirmCertificate(const TCerticateInfo&) override { return false; }

  void ProcessMessages() override;
  void Sleep(int milliseconds) override;

 private:
  void Line(const QString& text);
  // The preselected after-run code, or kAfterRunNone when it cannot be carried out.
  int PreselectedAction();

  TLineSink m_lines;
  TActionCheck m_actionCheck;
  bool m_actionRefused = false;
  IRunControl* m_control = nullptr;
  std::atomic<bool> m_cancelRequest{false};
  bool m_cancelDelivered = false;
  bool m_stopped = false;
  int m_selectedAction = 0;
};
