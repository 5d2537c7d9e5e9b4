/*
 * Gathers a run's lines in memory and encodes them only when written, so Start must come before
 * the run's first Add: it discards whatever was gathered earlier.
 */
#include "restore-program/restore_log.h"

#include <QLocale>

#include "foundation/stream_errors.h"
#include "foundation/translate.h"
#include "foundation/whole_file.h"

void TRestoreLog::Start(const QString& title, const QDateTime& now) {
  m_lines.clear();
  m_lines.append(title);
  m_lines.append(QStringLiteral("  ==> ") + Tr("Start: ") +
                 QLocale::system().toString(now, QLocale::ShortFormat));
}

bool TRestoreLog::Write(const QString& fileName) const {
  QByteArray bytes;
  for (const QString& line : m_lines) bytes += line.toUtf8() + '\n';
  try {
    // A failed write becomes false here.
    WriteFileAtomic(fileName, bytes);
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}
