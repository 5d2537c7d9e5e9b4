#pragma once
// The verify dialog: the backup to check (a folder, zip archives per folder or one
// archive, locally or on a server) and what it is compared with (the folders it came
// from, found through the drive identifier, or a chosen folder), which files are
// compared (age, name filter, security copies left out), password, log and mail. It
// edits verify task files (".vfj") and starts the verify of what it shows. Its own
// settings and the histories of its two folder fields live in the program's settings
// file (section Verify, VSource, VDestination). Main thread.
#include "tools/task_file_rules.h"
#include "tools/verify_task.h"
#include "tools/widgets/tool_task_dialog.h"

class QCheckBox;
class QLabel;
class TAgePanel;
class TFilterPanel;
class THistoryCombo;
class TLogMailPanel;
class TSecCopyPanel;
class TSourcePanel;
class TTargetPanel;

class TVerifyDialog final : public TToolTaskDialog {
  Q_OBJECT
 public:
  explicit TVerifyDialog(TProgramState& state = ProgramState(), QWidget* parent = nullptr);
  ~TVerifyDialog() override;

  void Init(const QString& iniName);
  void SaveToIni();
  // A new verify of the backup task buTask, shown modally; the task file saved, or empty.
  QString VerifyNew(const QString& buTask);
  // The verify task file verFile, shown modally; the task file at the end.
  QString VerifyTask(const QString& verFile);
  // A new verify task shown modally; the task file saved, or empty.
  QString VerifyShown(const TVerifyTask& task);
  void ShowNewTask(const TVerifyTask& task);
  TVerifyTask Collected() const;
  void SetFtpLocation(bool on);

 protected:
  void ReadTask(const QString& file) override;
  bool WriteTask(const QString& file, QString& error) override;
  TBuResult RunShown() override;
  void Closed() override;

 private:
  void Build();
  void Connect();
  void Show(const TVerifyTask& task);
  void UpdateControls();
  void BrowseLocation();

  TVerifyTask m_task;
  TVOptions m_kept;
  TToolHistories m_histories;
  TSourcePanel* m_sourcePanel;
  THistoryCombo* m_location;
  TTargetPanel* m_target;
  THistoryCombo* m_reference;
  TAgePanel* m_age;
  TFilterPanel* m_filter;
  QCheckBox* m_unCompress;
  QCheckBox* m_noDecrypt;
  TSecCopyPanel* m_sec;
  TLogMailPanel* m_logMail;
};

TVerifyDialog& VerifyDialog();
QString ShowVerifyNew(const QString& buTask);
QString ShowVerifyTask(const QString& verFile);
// A new verify of a local backup or one on an FTP server that the caller describes
// (VerifyDirTask, VerifyFtpTask), shown modally; the task file saved, or empty.
QString ShowVerifyDir(const QString& buTask, const QString& source, const QString& base,
                      const QString& dest, const QString& driveId, int destMode, bool unComp);
QString ShowVerifyFtp(const TFtpParams& ftp, const QString& buTask, const QString& dest,
                      const QString& driveId);
void ResetVerifyPosition();
void SaveVerifySettings();
// Destroys the dialog at the program's end (it writes its settings as it goes).
void FreeVerifyDialog();
