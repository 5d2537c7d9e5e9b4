/*
 * Appends one time-stamped line per call, holding the mutex from the look at the file name to the
 * write, so that lines of several threads do not mix.
 */
#include "engine/net/ftp_log.h"

#include <QDateTime>
#include <QFile>

void TFtpLog::SetFileName(const QString& fileName) {
  QMutexLocker lock(&m_mutex);
  m_fileName = fileName;
}

void TFtpLog::Write(const QString& prefix, const QString& text) {
  if (!m_enabled) return;
  QMutexLocker lock(&m_mutex);
  if (m_fileName.isEmpty()) return;
  QFile file(m_fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  const QString line =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) + prefix +
      text + u'\n';
  file.write(line.toUtf8());
}
