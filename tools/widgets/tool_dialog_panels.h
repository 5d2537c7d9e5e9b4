#pragma once
// The groups that the restore, verify and clean-up dialogs share: the age of the files
// taken, the name filter, the security copies a run recognises, and the log and report
// mail of a task. Each shows values handed to it, keeps what the user changes and
// says so with Changed; the dialog reads the values back when it writes its task.
// Main thread.
#include <QDate>
#include <QGroupBox>
#include <QString>
#include <functional>

#include "editor/log_dialog_rules.h"
#include "foundation/settings_types.h"
#include "foundation/text_filter.h"
#include "task/mail_data.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;

// The age controls: a kind ("All", "All before", ...), a date, or a count with a unit.
// The clean-up knows fewer kinds (tools/tool_dialog_rules.h).
class TAgePanel final : public QGroupBox {
  Q_OBJECT
 public:
  TAgePanel(const QString& title, bool cleanup, QWidget* parent = nullptr);
  void Show(int mode, int count, const QDate& date);
  int Mode() const;
  int Count() const;
  QDate Date() const;
  // The latest date the date field takes.
  void SetLatestDate(const QDate& date);

 Q_SIGNALS:
  void Changed();

 private:
  void UpdatePages();
  bool m_cleanup;
  QComboBox* m_kind;
  QStackedWidget* m_pages;
  QDateEdit* m_date;
  QSpinBox* m_count;
  QComboBox* m_unit;
};

// The name filter: its description and the button that opens the filter dialog.
class TFilterPanel final : public QGroupBox {
  Q_OBJECT
 public:
  TFilterPanel(const QString& title, QWidget* parent = nullptr);
  void Show(bool regular, TFilterMode mode, const QString& text);
  bool Regular() const { return m_regular; }
  TFilterMode Mode() const { return m_mode; }
  QString Text() const { return m_text; }
  // The filter dialog's title and description (the group keeps its own title).
  void SetDialogTexts(const QString& title, const QString& desc);

 Q_SIGNALS:
  void Changed();

 private:
  void Edit();
  void ShowDescription();
  QLabel* m_description;
  QString m_dialogTitle, m_dialogDesc;
  bool m_regular = false;
  TFilterMode m_mode = TFilterMode::fmOff;
  QString m_text = QStringLiteral("*");
};

// The security copies of backups and synchronisations as two lines of text, and the
// button that opens the security-copy dialog. A checkable group stands for "take
// security copies into account" (off: "Disabled").
class TSecCopyPanel final : public QGroupBox {
  Q_OBJECT
 public:
  TSecCopyPanel(const QString& title, bool checkable, TAction action, const QString& noneText,
                QWidget* parent = nullptr);
  void Show(const TSecSettings& bak, const TSecSettings& sync, const QString& buTask);
  const TSecSettings& Bak() const { return m_bak; }
  const TSecSettings& Sync() const { return m_sync; }
  // The dialog that edits the settings; default: the security-copy dialog.
  std::function<bool(TAction, const QString&, TSecSettings&, const QString&, TSecSettings&)>
      EditDialog;

 Q_SIGNALS:
  void Changed();

 private:
  void ShowTexts();
  void Edit();
  TAction m_action;
  QString m_noneText;
  QLabel* m_bakText;
  QLabel* m_syncText;
  TSecSettings m_bak, m_sync;
  QString m_buTask;
};

// The task's log (its mode as text, "Settings", "Show") and report mail ("Send mail",
// "Edit"): "Settings" opens the log settings dialog (with the log file group only for a
// task loaded from a file), "Edit" and ticking "Send mail" the mail settings dialog.
class TLogMailPanel final : public QWidget {
  Q_OBJECT
 public:
  // kind: the tool whose log is set.
  explicit TLogMailPanel(TLogKind kind, QWidget* parent = nullptr);
  void Show(int logMode, const QString& logName, TMailMode mailMode, const TMailData& mailData);
  int LogMode() const { return m_logMode; }
  const QString& LogName() const { return m_logName; }
  TMailMode MailMode() const { return m_mailMode; }
  const TMailData& MailData() const { return m_mailData; }
  // The log file that "Show" opens.
  std::function<QString()> LogFile;
  // The task file shown; empty for a task not loaded from a file.
  std::function<QString()> TaskFile;
  // The caption of the mail dialog: the tool's name, ": " and the task file.
  std::function<QString()> MailCaption;

 Q_SIGNALS:
  void Changed();

 private:
  void MailClicked(bool checked);
  bool EditMail();
  void EditLog();
  void ShowLog();
  TLogKind m_kind;
  QLabel* m_logText;
  QCheckBox* m_sendMail;
  QPushButton* m_settings;
  QPushButton* m_editMail;
  int m_logMode = 0;
  QString m_logName;
  TMailMode m_mailMode = TMailMode::mmNone;
  TMailData m_mailData;
};

// A line of black circles, one per character of password, or "none".
QString PasswordPicture(const QString& password);

class QRadioButton;
class QToolButton;

// Controls under their documented names.
QCheckBox* NamedCheck(const QString& text, const char* name, QWidget* parent);
QRadioButton* NamedRadio(const QString& text, const char* name, QWidget* parent);
QToolButton* NamedTool(const QString& text, const char* name, const QString& hint, QWidget* parent);

// The drive identifier in the text input "Drive identifier"; on OK a missing "?" is
// appended and button's hint shows it. False when cancelled.
bool EditDriveIdentifier(QString& ident);
void ShowDriveIdentifierHint(QWidget* button, const QString& ident);
// The fixed password in the new-password dialog "Use fixed password".
bool EditFixedPassword(QString& password);
// The account for a network folder in the account dialog titled title.
bool EditFolderAccount(const QString& title, const QString& folder, QString& user,
                       QString& password);
// The folder in its volume-label form, when it has one.
QString WithVolumeName(const QString& folder);

class THistoryCombo;
class QLineEdit;

// Where a tool reads: "Local or network directory" with the folder field (a history
// combo), its browse, volume-name and account buttons, or a server directory with its
// address and the button of its settings; and, for restore and verify, the kind of
// backup ("Separated files", "Zip archives per directory", "Single zip archive").
class TSourcePanel final : public QGroupBox {
  Q_OBJECT
 public:
  TSourcePanel(const QString& title, const QString& ftpText, const QString& modesTitle,
               QWidget* parent = nullptr);
  THistoryCombo* Folder() const { return m_folder; }
  bool IsFtp() const;
  void SetFtp(bool ftp);
  void ShowUrl(const QString& url);
  // The kind of backup (0 separate files); 0 without the kinds.
  int Mode() const;
  void SetMode(int mode);
  void EnableChoices(bool zipModes, bool ftp);
  // The button hints: browse (the folder dialog's title).
  void SetBrowseHint(const QString& hint);

 Q_SIGNALS:
  void BrowseClicked();
  void AccountClicked();
  void FtpSettingsClicked();
  // The user chose the folder kind (ftp) or a kind of backup.
  void KindChosen(bool ftp);
  void ModeChosen(int mode);
  void Changed();

 private:
  QRadioButton* m_local;
  QRadioButton* m_ftp;
  QStackedWidget* m_pages;
  THistoryCombo* m_folder;
  QToolButton* m_browse;
  QLineEdit* m_url;
  QRadioButton* m_modes[3] = {};
};

// Where restore and verify look for the counterpart of the backup: "Source directory"
// (the folders the backup came from, found through the drive identifier) or "Selected
// directory" with its history combo and browse button.
class TTargetPanel final : public QGroupBox {
  Q_OBJECT
 public:
  TTargetPanel(const QString& title, QWidget* parent = nullptr);
  THistoryCombo* Folder() const { return m_folder; }
  bool IsOrigin() const;
  void SetOrigin(bool origin);
  // Hides the two choices (a single archive goes to a chosen folder).
  void ShowChoices(bool shown);
  void ShowDriveIdentifier(const QString& ident);

 Q_SIGNALS:
  void BrowseClicked();
  void DriveIdentifierClicked();
  void Changed();

 private:
  void ShowPage();
  QRadioButton* m_origin;
  QRadioButton* m_selected;
  QStackedWidget* m_pages;
  THistoryCombo* m_folder;
  QToolButton* m_driveIdent;
  bool m_choices = true;
};

// Calls changed when the user edits combo's text or picks an entry of its list, but not
// when the history takes the text in (which sets it anew).
void ConnectUserEdits(THistoryCombo* combo, QObject* receiver,
                      const std::function<void()>& changed);

// Lets the user choose a folder for combo in the folder dialog titled title, starting
// at its text or the nearest existing folder (home when none); the choice goes to the
// top of the history. False when cancelled.
bool BrowseFolder(THistoryCombo* combo, const QString& title, const QString& home);
