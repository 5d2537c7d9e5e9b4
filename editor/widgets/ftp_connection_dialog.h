#pragma once
// The connection of an FTP destination: server, port, user, password, folder on the
// server, passive mode and the kind of TLS. The editor's full FTP settings (proxy,
// certificates, time-outs, encodings) keep the values this dialog does not show.
// UI thread.
#include "engine/net/ftp_settings.h"
#include "ui/widgets/kv_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class TFtpConnectionDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TFtpConnectionDialog(QWidget* parent = nullptr);
  void Load(const TFtpParams& params);
  // Writes the shown values into params; the others stay.
  void Store(TFtpParams& params) const;

 private:
  QLineEdit* m_host;
  QSpinBox* m_port;
  QLineEdit* m_user;
  QLineEdit* m_password;
  QLineEdit* m_folder;
  QCheckBox* m_passive;
  QComboBox* m_tls;
};
