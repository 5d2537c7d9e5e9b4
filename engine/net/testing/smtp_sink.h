#pragma once
// The SMTP sink of tests (engine/net/testing/smtp_sink.py) on 127.0.0.1: started with its
// options, stopped when the object ends. Received messages are read back as the
// sink's parser saw them.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "engine/net/testing/python_server.h"
#include "platform/testing/scratch_dir.h"

class TSmtpSink final {
 public:
  // options: the sink's command-line options without --out.
  explicit TSmtpSink(const QStringList& options = {});
  int Port() const { return m_server->Port(); }
  QString Errors() const { return m_server->Errors(); }
  // The received messages in order of arrival (see smtp_sink.py for their fields).
  QList<QJsonObject> Messages() const;
  // The raw bytes of message n (from 1).
  QByteArray RawMessage(int n) const;
  // Lines "MECHANISM login ok|refused tls|plain", one per AUTH attempt.
  QStringList AuthLog() const;

 private:
  TScratchDir m_out;
  std::unique_ptr<TPythonServer> m_server;
};
