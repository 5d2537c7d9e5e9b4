#pragma once
// The restore dialog: where a restore reads the backup (a folder, a zip archive per
// folder or one archive, locally or on a server) and where the files go (back to their
// origin or into a chosen folder), which files it takes (age, name filter, security
// copies), what it does with existing files, its options, password, log and mail. It
// edits restore task files (".rsj") and starts the restore of what it shows. Its own
// settings and the histories of its two folder fields live in the program's settings
// file (section Restore, RSource, RDestination). Main thread.
#include "tools/restore_task.h"
#include "tools/task_file_rules.h"
#include "tools/widgets/tool_task_dialog.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QToolButton;
class TAgePanel;
class TFilterPanel;
class THistoryCombo;
class TLogMailPanel;
class TSecCopyPanel;
class TSourcePanel;
class TTargetPanel;

class TRestoreDialog final : public TToolTaskDialog {
  Q_OBJECT
 public:
  explicit TRestoreDialog(TProgramState& state = ProgramState(), QWidget* parent = nullptr);
  ~TRestoreDialog() override;

  // Reads the dialog's settings from iniName once (the settings beside the program
  // when iniName does not exist).
  void Init(const QString& iniName);
  // Writes them when Init named a file.
  void SaveToIni();
  // A new restore of the backup task buTask, shown modally; the task file saved, or empty.
  QString RestoreDir(const QString& buTask);
  // The restore task file restFile, shown modally; the task file it holds at the end.
  QString RestoreTask(const QString& restFile);
  // Shows task in the controls as a new task (no file).
  void ShowNewTask(const TRestoreTask& task);
  // The task as the controls show it.
  TRestoreTask Collected() const;
  // The restore of the source chosen: "Local or network directory" or "FTP server
  // directory"; the FTP choice needs the server's settings (SetFtpSource).
  void SetFtpSource(bool on);

 protected:
  void ReadTask(const QString& file) override;
  bool WriteTask(const QString& file, QString& error) override;
  TBuResult RunShown() override;
  void Closed() override;

 private:
  void Build();
  QWidget* BuildOptionsGroup();
  void Connect();
  void Show(const TRestoreTask& task);
  void UpdateControls();
  void ModeChosen(int mode);
  void BrowseSource();

  TRestoreTask m_task;  // what the controls do not show (passwords, account, mail, FTP)
  TROptions m_kept;
  TToolHistories m_histories;
  TSourcePanel* m_sourcePanel;
  THistoryCombo* m_source;
  TTargetPanel* m_target;
  THistoryCombo* m_dest;
  QRadioButton* m_overwrite[3];
  QToolButton* m_timeCompare;
  TAgePanel* m_age;
  TFilterPanel* m_filter;
  QCheckBox* m_creationTime;
  QCheckBox* m_permissions;
  QCheckBox* m_junctions;
  QCheckBox* m_summaries;
  QCheckBox* m_streams;
  QCheckBox* m_emptyDirs;
  QCheckBox* m_archBit;
  QCheckBox* m_sync;
  QLabel* m_unpackLabel;
  QCheckBox* m_unpackGz;
  QCheckBox* m_unpackZip;
  QCheckBox* m_noDecrypt;
  TSecCopyPanel* m_sec;
  TLogMailPanel* m_logMail;
};

// The program's one restore dialog, made on first use with Init on the program's
// settings file.
TRestoreDialog& RestoreDialog();
// A new restore task from the backup task buTask; the name the task was saved under.
QString ShowRestoreNew(const QString& buTask);
// The restore task file restFile in the dialog; the task file at the end.
QString ShowRestoreTask(const QString& restFile);
void ResetRestorePosition();
// Writes the dialog's settings (when it exists) and nothing more afterwards.
void SaveRestoreSettings();
// Destroys the dialog at the program's end (it writes its settings as it goes).
void FreeRestoreDialog();
