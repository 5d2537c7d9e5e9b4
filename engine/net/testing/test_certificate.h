#pragma once
// Certificates for TLS peers of tests, made at test time with `openssl req`.
#include <QString>

// In folder: a CA (ca.pem, ca.key), a server certificate it signed for 127.0.0.1 and
// localhost (server.pem, server.key), and a second, self-signed server certificate for
// the same names that nothing trusts (stray.pem, stray.key). Clients that should trust
// the server take ca.pem as their root. ok is false and error says why when openssl failed.
struct TTestCertificates {
  bool ok = false;
  QString caCert;
  QString serverCert;
  QString serverKey;
  QString strayCert;
  QString strayKey;
  QString error;
};
TTestCertificates MakeTestCertificates(const QString& folder);
