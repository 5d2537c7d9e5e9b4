/*
 * Has openssl write a short-lived self-signed certificate and its key for local TLS tests.
 */
#include "tests/support/test_certificate.h"

#include "tests/support/peer_tool.h"

bool MakeTestCertificate(const QString& folder) {
  // -nodes leaves the key without a passphrase, so no prompt appears. The subjectAltName lists the
  // address as well, since clients match an IP against IP entries.
  return RunTool(QStringLiteral("openssl"),
                 {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                  QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                  folder + QStringLiteral("/key.pem"), QStringLiteral("-out"),
                  folder + QStringLiteral("/cert.pem"), QStringLiteral("-days"),
                  QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                  QStringLiteral("-addext"),
                  QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")})
      .ok();
}
