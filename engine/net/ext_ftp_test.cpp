// TExtFtp without a server: connection attempts and the texts of recorded errors.
#include "engine/net/ext_ftp.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

TEST(ExtFtpTest, ConnectAttemptsPauseBetweenAndLogOneError) {
  TScratchDir dir;
  quint16 port = 0;
  {
    QTcpServer probe;  // a port that nobody listens on once the probe is gone
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    port = probe.serverPort();
  }
  QList<int> pauses;
  TExtFtp ftp({[&](int ms) { pauses << ms; }, [] { return QDateTime::currentDateTimeUtc(); }});
  TFtpParams params;
  params.Host = u"127.0.0.1"_qs;
  params.Port = port;
  params.ConnTimeout = 2000;
  ftp.SetParams(params);
  ftp.SetLogname(dir.path() + u"/KvFtp.log"_qs);
  ftp.SetWriteLogFile(true);

  EXPECT_FALSE(ftp.DoConnect(3, false));
  EXPECT_EQ(pauses, (QList<int>{200, 200}));
  QFile log(dir.path() + u"/KvFtp.log"_qs);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_EQ(text.count(u"Reported error: "_qs), 1);
  EXPECT_TRUE(text.contains(u"Connection to FTP server: 127.0.0.1:"_qs + QString::number(port)));

  const QString error = ftp.IndyError();
  EXPECT_TRUE(error.startsWith(u"Reported error: Could not connect to 127.0.0.1:"_qs))
      << error.toStdString();
  // Reading the error clears it; then the last response is reported.
  EXPECT_EQ(ftp.IndyError(), u"Last FTP response: "_qs);
}

TEST(ExtFtpTest, ServerNameAndSecureModes) {
  TExtFtp ftp;
  TFtpParams params;
  params.Host = u"h"_qs;
  ftp.SetParams(params);
  EXPECT_EQ(ftp.ServerName(), u"ftp://h:21"_qs);
  params.SecureMode = 1;
  params.UseIPv6 = true;
  ftp.SetParams(params);
  EXPECT_EQ(ftp.ServerName(), u"ftps://[h]:21"_qs);
  EXPECT_TRUE(ftp.CanUseTls());
}

}  // namespace
