#pragma once
// One sub-page of the tools page: the list "My restore tasks" (or verify, clean-up)
// with its buttons, and the summary of the selected task with Edit, Start, Shortcut
// and "Task Scheduler". The three kinds differ only by the tables of
// app/tool_task_info.h. Main thread.
#include <QWidget>

#include "app/tool_task_info.h"
#include "app/widgets/page_services.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class TTaskListModel;

class TToolTaskPanel final : public QWidget {
  Q_OBJECT
 public:
  TToolTaskPanel(TToolKind kind, TPageServices& services, QWidget* parent = nullptr);

  // Selects the current task of the kind (or the first) and shows its summary; false
  // when the list is empty.
  bool Refresh();
  // The current task of the kind (a full file name; empty: none).
  QString& Current();
  TToolKind Kind() const { return m_kind; }

  void NewTask();
  void OpenTasks();
  void EditTask();
  void StartTask();
  void Move(bool up);
  void MoveUp() { Move(true); }
  void MoveDown() { Move(false); }
  void Sort();
  void Remove();
  void RemoveAll();
  void CreateShortcut();
  void AddToScheduler();
  // Whether the scheduler can be reached: "Task Scheduler" is usable only then.
  void SetSchedulerAvailable(bool available);
  // A task of the kind's history in the tray menu (its list text): its file opens in
  // the kind's dialog, the page left as it is; a file that is gone is reported at pos
  // and its entry leaves the list.
  void OpenFromHistory(const QString& entry, const QPoint& pos);

 private:
  TTaskList& List();
  QString Resolve(const QString& entry) const;
  QString TaskFolder() const;
  void ShowInfo(const QString& path);
  void Changed();
  int SelectedRow() const;
  QPushButton* Button(const QString& text, const char* name, const QString& hint,
                      void (TToolTaskPanel::*slot)());

  TToolKind m_kind;
  TPageServices& m_services;
  TTaskListModel* m_model;
  QListView* m_list;
  QLineEdit* m_task;
  QLineEdit* m_from;
  QLineEdit* m_to = nullptr;
  QLabel* m_source = nullptr;
  QLabel* m_info;
  QList<QPushButton*> m_taskButtons;  // on only while the task file exists
  QPushButton* m_scheduler;
  bool m_taskShown = false;
  bool m_schedulerAvailable = false;
};
