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
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TAgePanel;
class TFilterPanel;
class THistoryCombo;
class TLogMailPanel;
class TSecCopyPanel;

class TVerifyDialog final : public TToolTaskDialog {
  Q_OBJECT
 public:
  explicit TVerifyDialog(TProgramState& state = ProgramState(), QWidget* parent = nullptr);
  ~TVerifyDialog() override;

  void Init(const QString& iniName);
  void SaveToIni();
  void ForgetIniName() { m_iniName.clear(); }
  void ResetPosition() { move(50, 50); }
  // A new verify of the backup task buTask, shown modally; the task file saved, or empty.
  QString VerifyNew(const QString& buTask);
  // The verify task file verFile, shown modally; the task file at the end.
  QString VerifyTask(const QString& verFile);
  void ShowNewTask(const TVerifyTask& task);
  TVerifyTask Collected() const;
  void SetFtpLocation(bool on);
  // Whether the FTP settings were confirmed; default: says that the FTP settings dialog
  // is not part of the program yet, and refuses.
  std::function<bool(TFtpParams&)> EditFtp;

 protected:
  void ReadTask(const QString& file) override;
  bool WriteTask(const QString& file, QString& error) override;
  TBuResult RunShown() override;
  void Closed() override;

 private:
  void Build();
  QWidget* BuildLocationGroup();
  QWidget* BuildReferenceGroup();
  void Connect();
  void Show(const TVerifyTask& task);
  void UpdateControls();
  int ModeShown() const;
  void BrowseLocation();

  TVerifyTask m_task;
  TVOptions m_kept;
  TToolHistories m_histories;
  QString m_iniName;
  QRadioButton* m_local;
  QRadioButton* m_ftp;
  QStackedWidget* m_locationPages;
  THistoryCombo* m_location;
  QLineEdit* m_ftpUrl;
  QRadioButton* m_modes[3];
  QRadioButton* m_origin;
  QRadioButton* m_selected;
  QStackedWidget* m_refPages;
  THistoryCombo* m_reference;
  QToolButton* m_driveIdent;
  TAgePanel* m_age;
  TFilterPanel* m_filter;
  QCheckBox* m_unCompress;
  QCheckBox* m_noDecrypt;
  TSecCopyPanel* m_sec;
  QLabel* m_password;
  TLogMailPanel* m_logMail;
};

TVerifyDialog& VerifyDialog();
QString ShowVerifyNew(const QString& buTask);
QString ShowVerifyTask(const QString& verFile);
void ResetVerifyPosition();
void SaveVerifySettings();
// Destroys the dialog at the program's end (it writes its settings as it goes).
void FreeVerifyDialog();
