#pragma once
// The clean-up dialog: the backup folder to clean (locally or on a server), what is
// deleted (files, root folders or only security copies), by age, type and name, with
// an optional synchronisation with the source or a folder or a free-space target, the
// security copies kept or deleted, the options of empty folders and the Trash, log and
// mail. It edits clean-up task files (".cuj") and starts the clean-up of what it
// shows. Its own settings and the histories of its two folder fields live in the
// program's settings file (section Cleanup, CSource, CSyncDir). Main thread.
#include "tools/cleanup_task.h"
#include "tools/task_file_rules.h"
#include "tools/widgets/tool_task_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class TAgePanel;
class TFilterPanel;
class THistoryCombo;
class TLogMailPanel;
class TSecCopyPanel;
class TSourcePanel;

class TCleanUpDialog final : public TToolTaskDialog {
  Q_OBJECT
 public:
  explicit TCleanUpDialog(TProgramState& state = ProgramState(), QWidget* parent = nullptr);
  ~TCleanUpDialog() override;

  void Init(const QString& iniName);
  void SaveToIni();
  // A new clean-up of the destination of the backup task buTask, shown modally; the
  // task file saved, or empty.
  QString CleanUpNew(const QString& buTask);
  // The clean-up task file cleanFile, shown modally; the task file at the end.
  QString CleanupTask(const QString& cleanFile);
  void ShowNewTask(const TCleanupTask& task);
  TCleanupTask Collected() const;
  void SetFtpFolder(bool on);
  // The list of types to delete (comma text); default: the kit's list editor titled
  // "Types to be deleted". False when cancelled.
  std::function<bool(QString&)> EditTypes;

 protected:
  void ReadTask(const QString& file) override;
  bool WriteTask(const QString& file, QString& error) override;
  TBuResult RunShown() override;
  void Closed() override;

 private:
  void Build();
  QWidget* BuildTypesGroup();
  QWidget* BuildSyncGroup();
  QWidget* BuildSecGroup();
  void Connect();
  void Show(const TCleanupTask& task);
  void UpdateControls();
  int Checked(QRadioButton* const* buttons, int count) const;
  bool ChooseTypes();

  TCleanupTask m_task;
  TDOptions m_kept;
  TToolHistories m_histories;
  TSourcePanel* m_sourcePanel;
  THistoryCombo* m_folder;
  QRadioButton* m_subjects[3];
  TAgePanel* m_age;
  QGroupBox* m_typesGroup;
  QRadioButton* m_types[3];
  QLineEdit* m_typeList;
  QToolButton* m_typeButton;
  QCheckBox* m_compressed;
  QCheckBox* m_ignoreEnc;
  TFilterPanel* m_filter;
  QGroupBox* m_syncGroup;
  QRadioButton* m_syncModes[3];
  QStackedWidget* m_syncPages;
  QCheckBox* m_freeSpace;
  QLineEdit* m_spaceSize;
  QToolButton* m_driveIdent;
  THistoryCombo* m_syncDir;
  TSecCopyPanel* m_sec;
  QWidget* m_secAgePage;
  QCheckBox* m_secAgeOn;
  QSpinBox* m_secAgeCount;
  QComboBox* m_secAgeUnit;
  QWidget* m_options;
  QCheckBox* m_retainEmpty;
  QCheckBox* m_recycle;
  QCheckBox* m_retainRoot;
  TLogMailPanel* m_logMail;
};

TCleanUpDialog& CleanUpDialog();
QString ShowCleanupNew(const QString& buTask);
QString ShowCleanupTask(const QString& cleanFile);
void ResetCleanupPosition();
void SaveCleanupSettings();
// Destroys the dialog at the program's end (it writes its settings as it goes).
void FreeCleanupDialog();
