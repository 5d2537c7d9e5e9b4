#pragma once
// The log settings of one task: level, the options the level offers, and the log file
// (the program's default or one of the task's own, with placeholders), by the rules of
// editor/log_dialog_rules.h. Main thread.
#include "editor/log_dialog_rules.h"
#include "ui/widgets/kv_dialog.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TElidedLabel;

class TLogDialog final : public TKvDialog {
  Q_OBJECT
 public:
  // logFolder: where relative log names lie; programMode: the global log mode that
  // "Set values to global preferences" takes.
  TLogDialog(QWidget* parent, QString logFolder, int programMode);
  void Prepare(TLogKind kind, bool fileSelect, int mode, const QString& name);
  TLogForm Form() const;
  // True on OK with mode and name rewritten; both untouched on Cancel.
  bool Execute(const QPoint& pos, TLogKind kind, bool fileSelect, int& mode, QString& name);

 private:
  void Show(const TLogForm& form);
  void ApplyView();
  void InsertPlaceholder();

  QString m_logFolder;
  int m_programMode;
  TLogKind m_kind = TLogKind::lkBackup;
  QButtonGroup* m_levels;
  QGroupBox* m_options;
  QCheckBox* m_warning;
  QCheckBox* m_summary;
  QCheckBox* m_print;
  QGroupBox* m_fileBox;
  QRadioButton* m_defLog;
  QRadioButton* m_taskLog;
  QLineEdit* m_name;
  QToolButton* m_placeholder;
  QPushButton* m_reset;
  QCheckBox* m_delLog;
  QLabel* m_dirLabel;
  TElidedLabel* m_dir;
};

// With the "Log file" group: mode and name. True on OK.
bool ShowLogDialog(const QPoint& pos, TLogKind kind, int& logMode, QString& logName);
// Without it, for tasks that were not loaded from a file: the mode only.
bool ShowLogModeDialog(const QPoint& pos, TLogKind kind, int& logMode);
