#pragma once
// The wizard that creates or edits the scheduled task of one of the suite's tasks
// ("Scheduled Task Wizard"): the page "Settings" (the task files and the options of
// the command line) and the page "Schedule" (the kind, one page per kind, then the
// account). It builds the definition through the scheduler's wrapper and registers it
// in the scheduler's open folder; every mapping of a control onto the definition is in
// winsched/schedule_values.h and winsched/task_command_line.h. One instance serves
// every caller; each Execute is one modal run. Main thread.
#include <QDateTime>
#include <memory>

#include "ui/widgets/kv_dialog.h"
#include "winsched/schedule_values.h"
#include "winsched/task_command_line.h"
#include "winsched/win_task_scheduler.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;
class QToolButton;
class TCheckComboBox;

// Results of Execute besides mrOk (1) and mrCancel (2).
inline constexpr int kScheduleRetry = 4;    // the account was refused: call again with retry
inline constexpr int kScheduleChanged = 6;  // the selection's list changed

class TTaskScheduleDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TTaskScheduleDialog(QWidget* parent = nullptr);
  ~TTaskScheduleDialog() override;

  // The scheduler of the program (not owned); without one nothing can be scheduled.
  void InitTaskScheduler(TWinTaskScheduler* scheduler) { m_scheduler = scheduler; }
  bool IsAvailable() const { return m_scheduler != nullptr; }
  // The program the tasks start (default: the running program's folder and
  // "korvane"); its file name also finds the suite's tasks.
  void SetProgramFile(const QString& file) { m_programFile = file; }

  // index: -1 a new task for tasks, -2 a new task from the XML file tasks, 0 the user
  // chooses among the suite's tasks, n > 0 task n of the folder (1-based) with its
  // trigger trgIndex. path: the task folder. Results: mrOk (taskNr the registered
  // task's index, trgNr its written trigger), mrCancel, kScheduleRetry, kScheduleChanged.
  int Execute(int index, int trgIndex, TKvAction action, const QString& path, const QString& tasks,
              const QString& options, int& taskNr, int& trgNr, bool retry);
  // Removes trigger trgIndex of task index (1-based); mrOk, mrCancel or kScheduleRetry.
  int DeleteTrigger(int index, int trgIndex);

  // The pages as a user reaches them (the gallery shows each).
  void ShowProgPage();
  void ShowTriggerPage();
  void ShowAccountPage();
  // Everything for a new schedule at now.
  void ResetScheduleControls(const QDateTime& now);
  // Sets up the controls for a new task of action without running (the gallery).
  void PrepareNewForTests(TKvAction action, const QString& path, const QString& tasks,
                          const QString& name);

  TScheduleValues ScheduleValues() const;
  void ShowScheduleValues(const TScheduleValues& values);
  TTaskDialogValues ProgramValues() const;
  void ShowProgramValues(const TTaskDialogValues& values);

 protected:
  QString focusedHint() const override;

 private:
  struct TPickers {
    QDateEdit* date = nullptr;
    QTimeEdit* time = nullptr;
  };
  struct TDelayControls {
    QCheckBox* box = nullptr;
    QSpinBox* number = nullptr;
    QComboBox* unit = nullptr;
  };
  QWidget* BuildProgramPage();
  QWidget* BuildSchedulePage();
  QWidget* BuildDailyPage();
  QWidget* BuildWeeklyPage();
  QWidget* BuildMonthlyPage();
  QWidget* BuildOncePage();
  QWidget* BuildEventPage();
  QWidget* BuildAccountPage();
  TPickers Pickers(QWidget* parent, const char* suffix);
  TDelayControls DelayRow(QWidget* parent, const char* name, const QString& text);
  QPushButton* AdvancedButton(QWidget* parent, const char* name);
  void SyncPickers(const QDateTime& moment);
  void ShowDelay(const TDelayControls& c, bool on, const TUnitValue& value);
  TUnitValue DelayOf(const TDelayControls& c) const;
  void UpdateWaitControls();
  void UpdateUserControls();
  void UpdateOptions();
  void UpdateEndControls();
  void SetActionTexts();
  void AddTaskFiles();
  void EditWakeQuery();
  void NextClicked();
  void BackClicked();
  // The task to edit, or a new definition; false when Execute ends with result.
  bool ChooseTask(int index, int trgIndex, const QString& tasks, const QString& options,
                  int& taskNr, int& trgNr, int& result);
  bool MakeNewTask(int index, const QString& tasks, int& result);
  bool LoadControls(int& result);
  int WriteAndRegister(int& taskNr, int& trgNr);

  TWinTaskScheduler* m_scheduler = nullptr;
  QString m_programFile;
  // Per call.
  TKvAction m_action = TKvAction::paBackup;
  QString m_path;
  QString m_task;
  QString m_jobName;
  bool m_new = false;
  int m_folderIndex = -1;  // Q
  int m_trigger = -1;      // V
  std::unique_ptr<TWinTask> m_def;
  TAdvancedSettings m_adv;
  int m_errActions = 0;
  QString m_wakeQuery;
  bool m_showProgPage = true;
  bool m_syncing = false;

  QLineEdit* m_jobNameEdit;
  QStackedWidget* m_pages;
  QPushButton* m_cancel;
  QPushButton* m_back;
  QPushButton* m_next;
  // Settings.
  QLabel* m_tasksLabel;
  QLineEdit* m_tasks;
  QToolButton* m_taskButton;
  QLineEdit* m_iniFile;
  QLineEdit* m_workDir;
  QCheckBox* m_hide;
  QCheckBox* m_parallel;
  QComboBox* m_prompt;
  QSpinBox* m_wait;
  QComboBox* m_priority;
  QComboBox* m_logMode;
  QGroupBox* m_endGroup;
  QButtonGroup* m_end;
  QPushButton* m_errorAction;
  QLineEdit* m_options;
  QLineEdit* m_userOptions;
  // Schedule.
  QGroupBox* m_cycleGroup;
  QButtonGroup* m_cycle;
  QCheckBox* m_enabled;
  QLabel* m_triggerLabel;
  QStackedWidget* m_steps;
  TPickers m_pickers[5];
  QRadioButton* m_everyDay;
  QRadioButton* m_everyDays;
  QSpinBox* m_days;
  QSpinBox* m_weeks;
  QCheckBox* m_weekDays[7] = {};
  QRadioButton* m_byDays;
  QRadioButton* m_byWeekday;
  TCheckComboBox* m_monthDays;
  TCheckComboBox* m_monthStart;
  TCheckComboBox* m_monthWeekdays;
  QCheckBox* m_months[12] = {};
  TDelayControls m_randomDelay;
  QLabel* m_eventHeading;
  QLabel* m_logonUser;
  QCheckBox* m_activate;
  TDelayControls m_delay;
  QPushButton* m_userEvent;
  QPushButton* m_resetEvent;
  QLineEdit* m_desc;
  QRadioButton* m_loggedOn;
  QRadioButton* m_withPassword;
  QLineEdit* m_user;
  QLabel* m_pwdLabel;
  QLineEdit* m_pwd;
  QCheckBox* m_runLevel;
};

// The program's one instance (created on first use, owned by the application).
TTaskScheduleDialog& TaskScheduleDialog();

// A new scheduled task for tasks (a comma-separated list of task files in folder)
// through the program's dialog over the user's scheduler, asked again while the
// account is refused. The dialog's last result.
int NewScheduledTask(TKvAction action, const QString& folder, const QString& tasks,
                     const QString& options = {});
