#pragma once
// Test fixture for the run's operations: a scratch folder with a private archive-
// attribute store (platform/testing/file_fixture.h) and a real task log at a chosen level
// in it, whose lines the tests read back.
#include <QFile>
#include <QStringList>

#include "platform/testing/file_fixture.h"
#include "runkit/task_log.h"

// The lines a log has written to path so far, without the byte-order mark.
inline QStringList ReadLogLines(TTaskLog& log, const QString& path) {
  log.FlushLogFile(0);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QByteArray b = f.readAll();
  if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
  QStringList lines = QString::fromUtf8(b).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

class RunLogFixture : public FileFixture {
 protected:
  void OpenLog(int mode = 3) {
    m_logPath = m_logDir.path() + "/run.log";
    m_state.ProgramLogName = m_logPath;
    ASSERT_EQ(m_log.OpenLogFile(mode, m_logPath, false), 0);
  }
  // The lines written so far, without the byte-order mark.
  QStringList LogLines() { return ReadLogLines(m_log, m_logPath); }
  QString LogText() { return LogLines().join(u'\n'); }

  TScratchDir m_logDir;
  TProgramState m_state;
  TQuietTaskLogHost m_logHost{m_logDir.path() + "/", true};
  TTaskLog m_log{m_state, m_logHost};
  QString m_logPath;
};
