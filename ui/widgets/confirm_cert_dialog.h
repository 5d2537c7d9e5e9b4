#pragma once
// Asks whether the user trusts the certificate of a TLS server that the FTP client
// could not verify: server, version, the whole serial number, expiry with a spot that
// is red once it has passed, the SHA-256 fingerprint, the reason the check failed and
// the issuer one part a line. "No" is the default answer. Main thread only.
#include "engine/net/ext_ftp.h"
#include "ui/widgets/kv_dialog.h"

class QLineEdit;
class QPlainTextEdit;
class TSpotIndicator;

class TConfirmCertDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TConfirmCertDialog(QWidget* parent = nullptr);

  // Fills the fields; now (local) decides whether the certificate has expired.
  void prepare(const TCerticateInfo& info, TDateTime now);
  // True when the user answered "Yes".
  bool Execute(const TCerticateInfo& info);

 private:
  QLineEdit* m_server;
  QLineEdit* m_version;
  QLineEdit* m_serial;
  QLineEdit* m_valid;
  QLineEdit* m_fingerprint;
  QLineEdit* m_verifyError;
  QPlainTextEdit* m_issuer;
  TSpotIndicator* m_spot;
};

// The issuer's one-line name ("/C=DE/O=Example/CN=Example CA") one part a line.
QString IssuerLines(const QString& issuer);

// The certificate question of the FTP client (TConfirmPeerCert).
bool ShowConfirmCertDialog(const TCerticateInfo& info);
