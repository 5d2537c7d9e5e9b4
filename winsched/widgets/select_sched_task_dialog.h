#pragma once
// The list of the scheduled tasks that start this program ("Select Scheduled Task"),
// with the details of the selected one, from which a user picks the task (and
// trigger) to edit, and where tasks are run or stopped, enabled or disabled and
// deleted. A timer keeps the status column current while the dialog is shown. Main
// thread.
#include <QList>

#include "ui/widgets/kv_dialog.h"
#include "winsched/win_task_scheduler.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QTreeWidget;

class TSelectSchedTaskDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TSelectSchedTaskDialog(QWidget* parent = nullptr);
  // Fills the list from scheduler's open folder (not owned) without showing it: the
  // number of listed tasks.
  int prepare(const QString& title, TWinTaskScheduler& scheduler, const QString& filter);
  // mrNo (no task listed; nothing shown), mrOk ("Edit task": taskIndex the task's
  // folder index, trgIndex the selected trigger, 0 when none is selected, -1 without
  // triggers), mrYes (a task was deleted, or none was selected), mrCancel.
  int Execute(const QString& title, TWinTaskScheduler& scheduler, const QString& filter,
              int& taskIndex, int& trgIndex);
  // Re-reads the statuses; refills the list when one changed (the timer's work).
  void CheckStatus();

  void accept() override;

 private:
  int FillTaskList(bool refresh);
  void ShowTaskDetails();
  void RunClicked();
  void SwitchClicked();
  void DeleteClicked();
  void UpdateRunButton(TWinTaskStatus status);
  TWinRegisteredTask* Selected();

  TWinTaskScheduler* m_scheduler = nullptr;
  QString m_filter;
  int m_selectedTaskIndex = -1;
  bool m_changed = false;
  QList<TWinTaskStatus> m_lastStatus;
  QTreeWidget* m_list;
  QGroupBox* m_details;
  QLineEdit* m_application;
  QLineEdit* m_parameters;
  QLineEdit* m_workDir;
  QLineEdit* m_comment;
  QLineEdit* m_creator;
  QLineEdit* m_created;
  QLineEdit* m_userAccount;
  QCheckBox* m_status;
  QListWidget* m_triggers;
  QPushButton* m_run;
  QPushButton* m_delete;
  QTimer* m_update;
};

int ShowSelectSchedTaskDialog(const QString& title, TWinTaskScheduler& scheduler,
                              const QString& filter, int& taskIndex, int& trgIndex);
