#pragma once
// Real FTP servers for the end-to-end tests: pyftpdlib (tests/e2e/ftp_server.py) and
// vsftpd, each on 127.0.0.1 with a free port, stopped by process id when the object
// goes.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

#include "engine/net/testing/python_server.h"
#include "engine/net/testing/test_certificate.h"

struct TFtpPeerOptions {
  QString root;
  QString tls = QStringLiteral("none");  // none, explicit, implicit
  QString cert;
  QString key;
  QString drop;  // "", "retr" or "stor"
  bool exitAfterDrop = false;
  QString refuse;            // a file name whose uploads the server refuses
  QString refuseRename;      // a file name the server refuses to rename (RNFR)
  bool refuseTimes = false;  // the server refuses to set files' times
};

class TFtpPeer final {
 public:
  // Starts pyftpdlib; the user is "user" with the password "secret".
  TFtpPeer(const TFtpPeerOptions& options, const QString& workFolder);
  ~TFtpPeer();
  TFtpPeer(const TFtpPeer&) = delete;
  TFtpPeer& operator=(const TFtpPeer&) = delete;

  bool ok() const { return m_server->Port() != 0; }
  quint16 port() const { return static_cast<quint16>(m_server->Port()); }
  QString error() const { return m_server->Errors(); }
  // The verbs of the commands the server received, in order.
  QStringList CommandVerbs() const;
  // The commands themselves (verb and argument), in order.
  QStringList Commands() const;

 private:
  QString m_cmdLog;
  std::unique_ptr<TPythonServer> m_server;
};

// vsftpd with TLS required on control and data connections and TLS session reuse
// required on data connections; anonymous login with the folder "up" writable.
class TVsftpdPeer final {
 public:
  TVsftpdPeer(const QString& root, const TTestCertificates& certs, const QString& workFolder);
  ~TVsftpdPeer();
  TVsftpdPeer(const TVsftpdPeer&) = delete;
  TVsftpdPeer& operator=(const TVsftpdPeer&) = delete;

  bool ok() const { return m_ok; }
  quint16 port() const { return m_port; }
  const QString& error() const { return m_error; }

 private:
  QProcess m_process;
  quint16 m_port = 0;
  bool m_ok = false;
  QString m_error;
};
