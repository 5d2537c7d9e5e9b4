#pragma once
// "FTP connection settings": one FTP destination or source (TFtpParams with its proxy)
// on three pages: the server and account, the advanced options of the connection, and
// the check of the server's certificate. "Select remote directory" browses the server
// (TFtpDirDialog); "Use Proxy-Server" and "Proxy settings" open the proxy dialog. OK
// needs a server and a user name. Rules in editor/ftp_dialog_rules.h; the server, user
// and folder histories are kept in the settings file. Main thread.
#include "engine/net/ftp_settings.h"
#include "ui/widgets/kv_dialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class THistoryCombo;

class TFtpDialog final : public TKvDialog {
  Q_OBJECT
 public:
  // iniName: the settings file of the histories (none when empty).
  TFtpDialog(QWidget* parent, const QString& iniName);

  // backup: the placeholder button and the name case are offered.
  void Load(const TFtpParams& params, bool backup, int page);
  // params with the shown values written into it.
  TFtpParams Store(const TFtpParams& params) const;
  bool Execute(TFtpParams& params, bool backup, int page);
  // "Select remote directory": false when server or user are missing or the browser
  // was not confirmed.
  bool BrowseFolder();

  void accept() override;

 private:
  void SecureChosen(int index);
  void OffsetClicked(bool on);
  void ProxyClicked(bool on);
  void EditProxy();
  void ApplyView();
  TFtpParams Typed() const;

  bool m_backup = true;
  int m_secure = 0;
  QString m_password;
  TFtpProxyParams m_proxy;
  TFtpParams m_loaded;
  QTabWidget* m_pages;
  THistoryCombo* m_host;
  QSpinBox* m_port;
  THistoryCombo* m_user;
  QLineEdit* m_pwdField;
  QPushButton* m_pwdButton;
  THistoryCombo* m_dir;
  QToolButton* m_dirPh;
  QComboBox* m_secureMode;
  QPushButton* m_certButton;
  QCheckBox* m_passive;
  QCheckBox* m_useProxy;
  QLineEdit* m_proxyField;
  QPushButton* m_proxyButton;
  QCheckBox* m_ipv6;
  QCheckBox* m_utf8;
  QCheckBox* m_useHost;
  QCheckBox* m_useOpts;
  QCheckBox* m_useExts;
  QCheckBox* m_useOffset;
  QSpinBox* m_offset;
  QCheckBox* m_writeLog;
  QWidget* m_caseRow;
  QCheckBox* m_lower;
  QCheckBox* m_upper;
  QLineEdit* m_invalidChars;
  QCheckBox* m_quotes;
  QSpinBox* m_connTimeout;
  QSpinBox* m_attempts;
  QSpinBox* m_responseTimeout;
  QCheckBox* m_keepAlive;
  QCheckBox* m_verify;
  QRadioButton* m_interactive;
  QRadioButton* m_byFingerprint;
  QLineEdit* m_fingerprint;
  QPushButton* m_pasteFingerprint;
};

// backup: the dialog serves a backup task (the task editor, the wizard); page: the page
// shown first (0 general). True on OK with params rewritten.
bool ShowFtpDialog(TFtpParams& params, bool backup, int page);
