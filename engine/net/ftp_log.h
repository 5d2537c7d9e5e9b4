#pragma once
// The session log of the FTP client: status and error lines and, while it is on,
// every command sent and reply received (passwords already masked by the session).
// Lines are appended to a UTF-8 text file, each with the local date and time. Any
// thread may write; a failing write is ignored.
#include <QMutex>
#include <QString>

class TFtpLog final {
 public:
  void SetFileName(const QString& fileName);
  const QString& FileName() const { return m_fileName; }
  void SetEnabled(bool on) { m_enabled = on; }

  void Status(const QString& text) { Write(QStringLiteral("    "), text); }
  void Error(const QString& text) { Write(QStringLiteral("*** "), text); }
  void Trace(char direction, const QString& line) {
    Write(direction == '>' ? QStringLiteral(">   ") : QStringLiteral("<   "), line);
  }

 private:
  void Write(const QString& prefix, const QString& text);

  QMutex m_mutex;
  QString m_fileName;
  bool m_enabled = false;
};
