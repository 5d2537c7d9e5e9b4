#pragma once
// KvPlaner's window "Configure backup schedules": the list of schedules and their
// editor (New, Add, Replace, Remove, the weekday box and the mode list), the task
// selection, "Edit backup task" (korvane with -edit), the desktop shortcut of a schedule, its
// scheduled start, information and help. The settings are read when the window is made
// and written whole when it closes (planer/planer_settings_store.h). Every decision is
// in planer/planer_window_rules.h. Main thread.
#include <QString>

#include "planer/planer.h"
#include "planer/planer_settings_store.h"
#include "planer/planer_window_rules.h"
#include "ui/widgets/kv_dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeView;
class TScheduleListModel;
class TWinTaskScheduler;

struct THauptFormContext {
  TPlanerSetup Setup;     // KvPath, IniName, JobDir (from the settings), DefOptions
  QString DefaultJobDir;  // the task folder when the settings name none
  QString ProgramFile;    // kvplaner's own program file: what shortcuts start
  QString DesktopDir;     // where desktop shortcuts go
  TWinTaskScheduler* Scheduler = nullptr;  // null: scheduled starts are not available
};

class THauptForm final : public TKvDialog {
  Q_OBJECT
 public:
  // starter starts korvane for "Edit backup task"; not owned, it must outlive the window.
  THauptForm(THauptFormContext context, IProgramStarter& starter, QWidget* parent = nullptr);
  ~THauptForm() override;

  // The editor's values now.
  TScheduleEdit Edited() const;
  // Shows the schedule of row in the editor and selects it.
  void SelectRow(int row);

  // The buttons' work, reachable for tests and the gallery.
  void NewSchedule();
  void AddSchedule();
  void ReplaceSchedule();
  void RemoveSchedule();
  void SelectTask();
  void EditTask();
  void CreateDesktopShortcut();
  void CreateScheduledTask();
  void EditScheduledTask();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  void ShowEdit(const TScheduleEdit& edit);
  void StepsChanged(int steps);
  void WeekdayChosen(int index);
  void Rebuild(int selectRow);
  // CheckInput for the editor; on a fault its message and the focus on the field.
  bool InputValid(int editing);
  void RefreshActive();
  int CurrentRow() const;
  QString DefOptionsText() const;
  bool SaveSettings();

  THauptFormContext m_context;
  IProgramStarter& m_starter;
  TPlanerSettingsStore m_store;
  TPlanerSettings m_settings;
  int m_lastWd = 1;
  bool m_silent = false;
  bool m_updating = false;

  TScheduleListModel* m_model;
  QTreeView* m_list;
  QLineEdit* m_name;
  QLineEdit* m_task;
  QSpinBox* m_cycles;
  QSpinBox* m_steps;
  QComboBox* m_weekday;
  QComboBox* m_mode;
  QWidget* m_modeGroup;
  QPushButton* m_createSched;
  QPushButton* m_editSched;
};
