#pragma once
// The desktop shortcut dialog: what a shortcut of the suite does when it starts - its
// name and description, the task (or automatic schedule) it runs, the status window,
// the action after the runs with the failures that skip it, parallel runs and
// administrator rights. It reads and writes these as a text of korvane's command-line
// options (ui/shortcut_options.h), keeping every option it does not show; the caller
// writes the shortcut itself. Main thread.
#include <QString>

#include "ui/shortcut_options.h"
#include "ui/widgets/kv_dialog.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

class TDesktopIconDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TDesktopIconDialog(QWidget* parent = nullptr);

  // Fills the dialog without running it. tasks: blank-separated (quoted) task names;
  // autoTasks: a comma text of "number: name" items, empty when no automatic schedule
  // is offered; runAsStat < 0 hides "Run as administrator".
  void prepare(const QString& caption, const QString& tasks, const QString& autoTasks,
               const QString& shortcut, const QString& description, const QString& options,
               int runAsStat);
  // What OK gives back: the name, description and options; runAsStat 1 or 0 when the
  // box is shown (unchanged otherwise); autoTask the chosen schedule, -1 none.
  void collect(QString& shortcut, QString& description, QString& options, int& runAsStat,
               int& autoTask) const;
  // prepare, runs the dialog and collects on OK; false (nothing changed) on Cancel.
  bool Execute(const QString& caption, const QString& tasks, const QString& autoTasks,
               QString& shortcut, QString& description, QString& options, int& runAsStat,
               int& autoTask);

  // The choices the controls stand for now.
  TShortcutChoices Choices() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowTasks(bool allowSchedule);
  void FillSchedules(const QString& autoTasks);
  void ChooseSchedule(int index);
  void ActionChosen();
  void EditErrorActions();
  void ShowChoices(const TShortcutChoices& choices);

  int m_autoTaskNr = -1;
  QString m_task;
  QString m_desc;
  QString m_act;
  int m_actErr = 0;
  QString m_kept;
  bool m_runAsShown = false;
  QStringList m_schedules;

  QLineEdit* m_name;
  QLineEdit* m_description;
  QLineEdit* m_tasks;
  QToolButton* m_scheduleButton;
  QMenu* m_scheduleMenu;
  QRadioButton* m_prompts[kShortcutPromptCount] = {};
  QCheckBox* m_hide;
  QCheckBox* m_parallel;
  QCheckBox* m_runAs;
  QRadioButton* m_actions[kShortcutActionCount] = {};
  QCheckBox* m_changeable;
  QPushButton* m_errorButton;
};

bool ShowDesktopIconDialog(const QString& caption, const QString& tasks, const QString& autoTasks,
                           QString& shortcut, QString& description, QString& options,
                           int& runAsStat, int& autoTask);
// ShowDesktopIconDialog with the administrator choice as a Boolean, changed only on OK.
bool ShowDesktopIconDialogEx(const QString& caption, const QString& tasks, const QString& autoTasks,
                             QString& shortcut, QString& description, QString& options, bool& runAs,
                             int& autoTask);
