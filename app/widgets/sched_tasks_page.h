#pragma once
// The main window's page of scheduled tasks (run by systemd user timers): the user's
// scheduled tasks that start korvane with their last and next run, the details and
// schedules of the selected one, and the buttons that create, edit, run, export,
// import and delete them through the scheduled-task dialog. Main thread.
#include <QWidget>

#include "app/widgets/page_services.h"
#include "winsched/task_command_line.h"
#include "winsched/win_task_scheduler.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

class TSchedTasksPage final : public QWidget {
  Q_OBJECT
 public:
  TSchedTasksPage(TPageServices& services, QWidget* parent = nullptr);

  // A scheduler other than the user's (not owned), for tests and the gallery; null
  // stands for one that could not be reached (status: why). By default the page
  // connects the user's when it is first shown.
  void SetSchedulerForTests(TWinTaskScheduler* scheduler, HRESULT status = kHrServiceNotRunning);
  // The user's scheduler, connected on first use and tried again while it cannot be
  // reached; null then.
  TWinTaskScheduler* Scheduler();
  // Why the last connection failed; 0 or more once connected.
  HRESULT SchedulerStatus() const { return m_schedStatus; }
  // Fills the list and shows task taskIndex (folder position; the first row when not
  // listed) with its schedule trgIndex. Also the window's F5 and "Update view".
  void RefreshTaskList(int taskIndex, int trgIndex);
  // The number of listed tasks; -1 without a scheduler.
  int FillTaskList();
  // The folder position of the task that runs task (a path); -1 when none.
  int GetSchedIndex(const QString& task);
  // The scheduled-task dialog for a new task of the task files (comma-separated),
  // asked again while the account is refused; false only when cancelled.
  bool NewScheduledTask(const QString& tasks);
  // The dialog once for a new task that starts the restore, verify or clean-up task file
  // (action); whatever it answers, the page stays where it is.
  void NewToolScheduledTask(TKvAction action, const QString& taskFile);
  // The dialog on the selected task and its schedule trgIndex (-1: a new schedule).
  void EditScheduledTask(int trgIndex);
  void DeleteScheduledTask();
  void DeleteSchedule();
  void RunSelected();
  void ExportSelected();
  void ImportTask();
  void EditTaskFile();
  // The folder position of the selected task; -1 none.
  int SelectedIndex() const;

 Q_SIGNALS:
  // A task file was edited and should become the current one (backup page).
  void backupTaskEdited(const QString& file);
  // Whether the scheduler can be reached (status: why not), at the first try to connect
  // and whenever that changes.
  void availabilityChanged(bool ready, HRESULT status);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QPushButton* Button(const QString& text, const char* name, void (TSchedTasksPage::*slot)());
  void ShowTaskDetails(int trgIndex);
  void ShowTrigger();
  void BuildMenu();
  TWinRegisteredTask* SelectedTask();
  QString CaretTaskFile() const;
  // Says availabilityChanged when the scheduler's reach is new.
  void AnnounceAvailability();

  TPageServices& m_services;
  TWinTaskScheduler* m_scheduler = nullptr;
  bool m_connected = false;
  int m_announced = -1;  // the reach last said: 1 ready, 0 not, -1 not yet said
  HRESULT m_schedStatus = 0;
  int m_maxTrigger = 0;
  int m_currentTrigger = 0;
  QTreeWidget* m_list;
  QLabel* m_taskLabel;
  QLineEdit* m_buTask;
  QLabel* m_buTaskLabel;
  QLineEdit* m_created;
  QLineEdit* m_userAccount;
  QLineEdit* m_status;
  QLabel* m_trgNr;
  QLabel* m_triggerProp;
  QPushButton* m_export;
  QPushButton* m_editTask;
  QPushButton* m_prevTrigger;
  QPushButton* m_nextTrigger;
  QPushButton* m_delTrigger;
  QMenu* m_menu;
};
