#pragma once
// "E-Mail configuration": the report-mail settings of one task (server, TLS, account,
// sender and reply address, recipients of three kinds, subject, attachments, the log
// attached and how it is packed) and when the mail is sent, by the rules of
// editor/mail_dialog_rules.h. "Test" sends a test mail with the settings as typed
// (editor/test_mail.h) and shows its outcome; a failure leaves the dialog open and the
// settings untouched. The server, user and subject histories and the address history
// are kept in the settings file. Main thread.
#include <QStringList>

#include "editor/mail_dialog_rules.h"
#include "ui/widgets/kv_dialog.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;
class TSendrix;
class THistoryCombo;

class TMailDialog final : public TKvDialog {
  Q_OBJECT
 public:
  // iniName: the settings file of the histories (none when empty); mailer: the
  // program's mailer for the test, not owned (one of the dialog's own when null);
  // logFolder: where the session log of the test goes.
  TMailDialog(QWidget* parent, const QString& iniName, TSendrix* mailer, QString logFolder);
  ~TMailDialog() override;

  void Load(const QString& task, const TMailData& data, TMailMode mode);
  // The settings as typed.
  TMailData Data() const;
  TMailMode Mode() const;
  // True on OK with data and mode rewritten; both untouched on Cancel.
  bool Execute(const QString& task, TMailData& data, TMailMode& mode);
  // Sends the test mail and shows its outcome; true when it was sent.
  bool SendTest();

  void accept() override;

 private:
  bool CheckSettings();
  void SecureChosen(int index);
  void ZipChosen(int id);
  void AttachChosen(int id);
  void AddRecipient();
  void EditRecipient();
  void RemoveRecipient();
  void AddAttachments();
  void EditAttachment();
  void RemoveAttachments();
  void InsertPlaceholder();
  QList<TRecipient> Recipients() const;
  void ShowRecipients(const QList<TRecipient>& list);
  void ShowAddressHistory();
  bool AttachmentsFull();

  QString m_iniName;
  TSendrix* m_mailer;
  std::unique_ptr<TSendrix> m_ownMailer;
  QString m_logFolder;
  QString m_action;
  QString m_mailPwd;
  QString m_cryptPwd;
  QStringList m_history;
  int m_secure = 0;
  QLabel* m_task;
  QButtonGroup* m_send;
  THistoryCombo* m_server;
  QSpinBox* m_port;
  QComboBox* m_secureMode;
  THistoryCombo* m_user;
  QLineEdit* m_password;
  QPushButton* m_pwdButton;
  QComboBox* m_sender;
  QComboBox* m_replyTo;
  QListWidget* m_recipients;
  THistoryCombo* m_subject;
  QToolButton* m_subjectPh;
  QListWidget* m_attachments;
  QButtonGroup* m_attach;
  QGroupBox* m_zipBox;
  QButtonGroup* m_zip;
};

// Edits the report mail of a task: task is the caption shown at the top ("Restore:
// /path/task.rsj"); the part before its first ":" names the action in the placeholder
// picker. True on OK.
bool ShowMailDialog(TSendrix* mailer, const QString& task, TMailData& data, TMailMode& mode);
