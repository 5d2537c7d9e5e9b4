/*
 * Starts a Python mail server that gets m_out as its output folder, and reads the results back
 * from files there. The accessors share nothing but that folder and open the files anew on each
 * call, so a later call can return more than an earlier one.
 */
#include "tests/support/smtp_sink.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include "tests/support/peer_tool.h"

TSmtpSink::TSmtpSink(const QStringList& options) {
  m_server = std::make_unique<TPythonServer>(
      QStringList{QStringLiteral(KV_SOURCE_DIR "/tests/support/smtp_sink.py"),
                  QStringLiteral("--out"), m_out.path()} +
      options);
}

QList<QJsonObject> TSmtpSink::Messages() const {
  QList<QJsonObject> list;
  // Files are numbered from 1 and the first missing number ends the list: with 1.json and 2.json
  // there are two messages. Entry 0 therefore belongs to RawMessage(1).
  for (int n = 1;; ++n) {
    QFile file(m_out.path() + QStringLiteral("/%1.json").arg(n));
    if (!file.open(QIODevice::ReadOnly)) break;
    // Text that does not parse as a JSON object adds an empty object, which keeps the positions
    // aligned.
    list << QJsonDocument::fromJson(file.readAll()).object();
  }
  return list;
}

QByteArray TSmtpSink::RawMessage(int n) const {
  QFile file(m_out.path() + QStringLiteral("/%1.eml").arg(n));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList TSmtpSink::AuthLog() const {
  QFile file(m_out.path() + QStringLiteral("/auth.log"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Skipping empty parts drops the piece after the final newline.
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool MakeTestCertificate(const QString& folder) {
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
