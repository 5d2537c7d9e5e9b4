#pragma once
// The new-task wizard's window, "Backup wizard": a start page and four steps
// (destination, source folders, method, schedule) over a TNewTaskWizard, which makes
// every decision; the window shows its state, writes the user's edits back and calls
// its steps. Main thread.
#include <deque>
#include <functional>

#include "editor/editor_host.h"
#include "ui/widgets/kv_dialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimeEdit;
class QWidget;
class TEditorSession;
class TNewTaskWizard;
class IUserFolders;

class TWizardDialog : public TKvDialog {
  Q_OBJECT
 public:
  // The wizard is not owned and outlives the window.
  explicit TWizardDialog(TNewTaskWizard& wizard, QWidget* parent = nullptr);
  ~TWizardDialog() override;
  TWizardDialog(const TWizardDialog&) = delete;
  TWizardDialog& operator=(const TWizardDialog&) = delete;

  // Runs the window on answers: mrYes "Done" (answers filled), mrNo "Configure task"
  // (answers unchanged), mrCancel. minutesNow is the time of day the schedule proposes.
  TWizardResult Execute(TNewTaskAnswers& answers, int minutesNow);
  // Shows the wizard's state in every control (after a step or a button changed it).
  void ShowState();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildStartPage();
  QWidget* BuildDestinationPage();
  QWidget* BuildSourcesPage();
  QWidget* BuildMethodPage();
  QWidget* BuildSchedulePage();
  QWidget* BuildButtons();
  void ConnectControls();
  // The edits of the controls into the wizard's state.
  void TakeEdits();
  // Runs work (a step, a button's work) now, or after the work under way when there is
  // one: see m_queued.
  void Act(const std::function<void()>& work);
  void Step(bool forward);
  // The wizard's state shown, the step's first control focused.
  void ShowStep();
  void ShowSchedule();

  TNewTaskWizard& m_wizard;
  bool m_showing = false;
  // Work that opens a dialog of its own (the folder dialogs, the password) runs a nested
  // loop, which still delivers the keys typed as that dialog closes, before the work has
  // taken its answer and shown it: Return again for "Next" would check the page without
  // the folder just picked. Such clicks wait here and are carried out in turn after it.
  bool m_acting = false;
  std::deque<std::function<void()>> m_queued;
  QStackedWidget* m_pages = nullptr;
  QLabel* m_stepTitle = nullptr;
  QRadioButton* m_local = nullptr;
  QRadioButton* m_ftp = nullptr;
  QWidget* m_folderPart = nullptr;
  QWidget* m_ftpPart = nullptr;
  QLineEdit* m_target = nullptr;
  QLineEdit* m_ftpEdit = nullptr;
  QListWidget* m_dirs = nullptr;
  QCheckBox* m_userFolders[12] = {};
  QRadioButton* m_separate = nullptr;
  QRadioButton* m_zip = nullptr;
  QStackedWidget* m_layoutPages = nullptr;
  QButtonGroup* m_separateModes = nullptr;
  QButtonGroup* m_zipModes = nullptr;
  QButtonGroup* m_processing = nullptr;
  QLineEdit* m_zipName = nullptr;
  QPushButton* m_zipPlaceholder = nullptr;
  QCheckBox* m_verify = nullptr;
  QCheckBox* m_encrypt = nullptr;
  QRadioButton* m_noSchedule = nullptr;
  QRadioButton* m_schedule = nullptr;
  QWidget* m_scheduleGroup = nullptr;
  QComboBox* m_autoStart = nullptr;
  QLabel* m_timeLabel = nullptr;
  QTimeEdit* m_time = nullptr;
  QLabel* m_daysLabel = nullptr;
  QListWidget* m_days = nullptr;
  QCheckBox* m_resume = nullptr;
  QPushButton* m_back = nullptr;
  QPushButton* m_next = nullptr;
  QPushButton* m_start = nullptr;
  QPushButton* m_configure = nullptr;
};

// Creates the window over parent on a wizard for session, runs it and frees it. The
// result as TWizardDialog::Execute.
TWizardResult ShowWizardDialog(TNewTaskAnswers& answers, TEditorSession& session,
                               const IUserFolders& folders, std::function<int()> freeSlot,
                               std::function<bool(QString&)> selectSaveName,
                               QWidget* parent = nullptr);
