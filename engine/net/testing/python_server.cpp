/*
 * Starts a Python child process, reads its standard output until a line names the port, and ends
 * the process on destruction. If the start fails or no port is announced, the port stays 0 and the
 * reason is kept, to be put before the child's standard error text.
 */
#include "engine/net/testing/python_server.h"

#include <signal.h>

TPythonServer::TPythonServer(const QStringList& args, const QString& workDir) {
  if (!workDir.isEmpty()) m_process.setWorkingDirectory(workDir);
  m_process.setProcessChannelMode(QProcess::SeparateChannels);
  // With -u Python does not buffer its output, so the port line reaches the pipe at once.
  m_process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-u")} + args);
  if (!m_process.waitForStarted(30000)) {
    m_startError = m_process.errorString();
    return;
  }
  while (m_process.state() == QProcess::Running) {
    if (!m_process.canReadLine() && !m_process.waitForReadyRead(30000)) break;
    while (m_process.canReadLine()) {
      // "PORT <n>" from our scripts, "... port <n> ..." from Python's own servers.
      const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
      // The first "port" followed by a positive number wins; toInt() gives 0 for other words, so
      // those pairs are passed over.
      for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        if (words[i].toLower() == "port" && words[i + 1].toInt() > 0) {
          m_port = words[i + 1].toInt();
          return;
        }
      }
    }
  }
  m_startError = QStringLiteral("no port announced");
}

TPythonServer::~TPythonServer() {
  const qint64 pid = m_process.processId();
  if (pid > 0 && m_process.state() != QProcess::NotRunning) {
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    if (!m_process.waitForFinished(10000)) {
      ::kill(static_cast<pid_t>(pid), SIGKILL);
      m_process.waitForFinished(10000);
    }
  }
}

QString TPythonServer::Errors() const {
  return m_startError + QLatin1Char('\n') +
         QString::fromUtf8(const_cast<QProcess&>(m_process).readAllStandardError());
}
