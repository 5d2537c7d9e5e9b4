#pragma once
// The page "Data backups" of the main window: the list "My backup tasks" with its
// comment lines and buttons, and the panel of the selected task read from its file
// with the buttons that edit, run, log, schedule and link it. Every rule lives in
// app/task_list_rules.h and app/backup_task_info.h; the page connects and shows.
// Main thread.
#include <QWidget>
#include <functional>
#include <memory>

#include "app/backup_task_info.h"
#include "app/destination_space.h"
#include "app/widgets/page_services.h"

class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TRunTasks;
class TTaskListModel;

class TBackupTaskPage final : public QWidget {
  Q_OBJECT
 public:
  TBackupTaskPage(TPageServices& services, QWidget* parent = nullptr);
  ~TBackupTaskPage() override;

  // Selects the current task (or the first task entry) and shows it; false when the
  // list holds no task.
  bool SelectCurrentTask();
  // Puts an existing file at the top (unless listed) and makes it current.
  void SetCurrentBackupTask(const QString& file);
  const TBackupTaskInfo& Info() const { return m_info; }
  // The supervisor of the tasks started side by side; null when none was started.
  const TRunTasks* ParallelRunsForTests() const { return m_parallel.get(); }
  // The task files of the selected entries (comments left out).
  QStringList SelectedTasks() const;
  // Where the page finds the scheduled task that runs a task file: its position in the
  // scheduler's folder, -1 when none runs it or there is no scheduler.
  void SetSchedIndexOf(std::function<int(const QString&)> indexOf) {
    m_schedIndexOf = std::move(indexOf);
  }
  // The scheduled task of the task shown (its icon is visible); -1 when none.
  int SchedIndex() const { return m_schedIndex; }
  // Whether the scheduler can be reached: "Task Scheduler" is usable only then.
  void SetSchedulerAvailable(bool available);

  // The actions of the buttons, also reached from the menu and the keys.
  void NewTask();
  // A new task for a mail client's profile, which the editor then opens.
  void NewMailProfileTask();
  void OpenTasks();
  void EditTask(int page = 0);
  void StartTasks();
  void ShowTaskLog();
  void EditLogSettings();
  void Move(bool up);
  void MoveUp() { Move(true); }
  void MoveDown() { Move(false); }
  void Sort();
  void InsertComment();
  void RemoveSelected();
  void RemoveAll();
  void CreateShortcut();
  void AddToScheduler();
  void AddSchedule();
  void EditSchedule();

 Q_SIGNALS:
  // The icon of the scheduled task was used: the page of scheduled tasks on it.
  void scheduledTaskChosen(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EditTask0() { EditTask(0); }
  QWidget* BuildListPanel();
  QWidget* BuildInfoPanel();
  QPushButton* Button(const QString& text, const char* name, const QString& hint,
                      void (TBackupTaskPage::*slot)());
  void ShowTask(const QString& path);
  // The availability line of the task shown: measured by a worker, "Checking ..." meanwhile.
  void ShowAvailability(bool shown);
  void Changed(const QList<int>& select = {});
  void ClickedRow(const QModelIndex& index);
  void DoubleClickedRow(const QModelIndex& index);
  void EditNote();
  void StartChildren(const QStringList& tasks, bool parallel, bool closeAuto);
  QString Resolve(const QString& entry) const;
  QList<int> SelectedRows() const;
  QString TaskFolder() const;

  TPageServices& m_services;
  TTaskListModel* m_model;
  QListView* m_list;
  TBackupTaskInfo m_info;
  QLabel* m_name;
  QPlainTextEdit* m_note;
  QLabel* m_icons;
  QToolButton* m_schedIcon;
  int m_schedIndex = -1;
  std::function<int(const QString&)> m_schedIndexOf;
  QLineEdit* m_dest;
  QLabel* m_availability;
  // Measures the availability line away from the window, which a slow mount would
  // otherwise hold up.
  std::unique_ptr<TDestinationQuery> m_destination;
  // The tasks started "In parallel", one child each, while any of them runs.
  std::unique_ptr<TRunTasks> m_parallel;
  QLabel* m_method;
  QLabel* m_sync;
  QPushButton* m_log;
  QPushButton* m_viewLog;
  QLabel* m_last;
  QListWidget* m_schedules;
  QList<QPushButton*> m_taskButtons;  // on only while a task is shown
  QPushButton* m_edit;
  QPushButton* m_start;
  QPushButton* m_scheduler;
  bool m_schedulerAvailable = false;
  QPushButton* m_editSchedule;
};
