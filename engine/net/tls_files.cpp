/*
 * Builds a Qt TLS configuration from optional PEM files, starting from Qt's default one. A root
 * file adds to the system's CAs, and a client certificate is set only together with a key that
 * could be read.
 */
#include "engine/net/tls_files.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

#include "foundation/path_utils.h"

std::optional<QSslConfiguration> ClientTlsConfiguration(const QString& folder, const QString& root,
                                                        const QString& cert, const QString& key,
                                                        const QByteArray& keyPassword) {
  const QString dir = folder.isEmpty() ? QString() : AddPathDelimiter(folder);
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!root.isEmpty()) {
    const QList<QSslCertificate> roots = QSslCertificate::fromPath(dir + root);
    if (roots.isEmpty()) return std::nullopt;
    config.setCaCertificates(QSslConfiguration::systemCaCertificates() + roots);
  }
  // With just one of the two names given, the result is a configuration without a client
  // certificate.
  if (cert.isEmpty() || key.isEmpty()) return config;
  const QList<QSslCertificate> certs = QSslCertificate::fromPath(dir + cert);
  QFile keyFile(dir + key);
  if (certs.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray keyData = keyFile.readAll();
  // QSslKey must be told the algorithm, so each is tried until one parses. A wrong password fails
  // for all three and ends in nullopt.
  for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
    const QSslKey privateKey(keyData, algorithm, QSsl::Pem, QSsl::PrivateKey, keyPassword);
    if (privateKey.isNull()) continue;
    config.setLocalCertificate(certs.first());
    config.setPrivateKey(privateKey);
    return config;
  }
  return std::nullopt;
}
