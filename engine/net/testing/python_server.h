#pragma once
// A server written in Python (Debian's /usr/bin/python3) that a test starts on
// 127.0.0.1: the script binds a free port and prints "PORT <n>" (or, as Python's own
// servers do, a line with "port <n>") once it accepts connections. The server is stopped by its
// process id when the object ends.
#include <QProcess>
#include <QString>
#include <QStringList>

class TPythonServer final {
 public:
  // Starts /usr/bin/python3 with args (a script file or "-c" and a text, then its
  // arguments) in workDir and waits for its port.
  TPythonServer(const QStringList& args, const QString& workDir = {});
  ~TPythonServer();
  TPythonServer(const TPythonServer&) = delete;
  TPythonServer& operator=(const TPythonServer&) = delete;

  // 0 when the server did not come up; Errors() then tells why.
  int Port() const { return m_port; }
  QString Errors() const;

 private:
  QProcess m_process;
  int m_port = 0;
  QString m_startError;
};
