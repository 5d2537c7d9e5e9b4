/*
 * Runs the Python sink with an output folder of its own and reads back the files found there:
 * numbered .json and .eml files and auth.log. The server member is declared after the folder, so
 * the process is stopped before the folder object goes.
 */
#include "engine/net/testing/smtp_sink.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

TSmtpSink::TSmtpSink(const QStringList& options) {
  m_server = std::make_unique<TPythonServer>(
      QStringList{QStringLiteral(KV_SOURCE_DIR "/engine/net/testing/smtp_sink.py"),
                  QStringLiteral("--out"), m_out.path()} +
      options);
}

QList<QJsonObject> TSmtpSink::Messages() const {
  QList<QJsonObject> list;
  // Numbering starts at 1 and the first missing file ends the list.
  for (int n = 1;; ++n) {
    QFile file(m_out.path() + QStringLiteral("/%1.json").arg(n));
    if (!file.open(QIODevice::ReadOnly)) break;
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
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
