#pragma once
// "FTP proxy server options": server, port, account and connection method of the proxy
// in front of an FTP server. OK is taken only for a port of 0 to 65535. Main thread.
#include "engine/net/ftp_settings.h"
#include "ui/widgets/kv_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class TFtpProxyDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TFtpProxyDialog(QWidget* parent = nullptr);
  // showPwd offers "Show password"; until it is clicked the password shows in clear.
  void Load(const TFtpProxyParams& proxy, bool showPwd);
  // The shown values; false when the port is not valid.
  bool Store(TFtpProxyParams& proxy) const;
  bool Execute(TFtpProxyParams& proxy, bool showPwd);

  void accept() override;

 private:
  QLineEdit* m_server;
  QLineEdit* m_port;
  QLineEdit* m_user;
  QLineEdit* m_password;
  QCheckBox* m_showPwd;
  QComboBox* m_method;
};

bool ShowFtpProxyDialog(TFtpProxyParams& proxy, bool showPwd);
