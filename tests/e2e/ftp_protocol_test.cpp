// Protocol cases of the FTP client against a scripted server: the encoding fallback,
// a folder made by someone else meanwhile, and a rename that reached the server just
// before the connection broke.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "engine/net/ext_ftp.h"
#include "engine/net/testing/python_server.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "platform/testing/test_files.h"

namespace {

class FtpProtocolTest : public ::testing::Test {
 protected:
  // Starts the scripted server with rules and the listing files, and connects.
  std::unique_ptr<TExtFtp> Connect(const QJsonArray& rules, const QStringList& files = {},
                                   bool forceUtf8 = false) {
    QJsonObject setup{{u"rules"_qs, rules}, {u"files"_qs, QJsonArray::fromStringList(files)}};
    const QString rulesFile = m_dir.path() + u"/rules.json"_qs;
    EXPECT_TRUE(WriteTestFile(rulesFile, QJsonDocument(setup).toJson()));
    m_server = std::make_unique<TPythonServer>(QStringList{
        QStringLiteral(KV_SOURCE_DIR "/tests/e2e/ftp_script_server.py"), rulesFile, Log()});
    EXPECT_NE(m_server->Port(), 0) << m_server->Errors().toStdString();
    auto ftp = std::make_unique<TExtFtp>(
        TFtpEnvironment{[](int) {}, [] { return QDateTime::currentDateTimeUtc(); }});
    TFtpParams params;
    params.Host = u"127.0.0.1"_qs;
    params.Port = m_server->Port();
    params.Username = u"u"_qs;
    params.ResponseTimeOut = 10000;
    params.ForceUtf8 = forceUtf8;
    params.UseOpts = forceUtf8;
    ftp->SetParams(params);
    ftp->SetPassword(u"p"_qs);
    EXPECT_TRUE(ftp->DoConnect(1, true)) << ftp->IndyError().toStdString();
    return ftp;
  }
  QString Log() const { return m_dir.path() + u"/commands.log"_qs; }
  QStringList Commands() const {
    QFile f(Log());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  static QJsonObject Rule(const QString& command, const QString& reply, bool close = false) {
    return QJsonObject{{u"command"_qs, command}, {u"reply"_qs, reply}, {u"close"_qs, close}};
  }

  TScratchDir m_dir;
  std::unique_ptr<TPythonServer> m_server;
};

TEST_F(FtpProtocolTest, RefusedUtf8OptionIsFollowedByTheOtherForm) {
  auto ftp = Connect({Rule(u"OPTS UTF8 ON"_qs, u"500 Unknown option."_qs)}, {}, true);
  const QStringList commands = Commands();
  const qsizetype at = commands.indexOf(u"OPTS UTF8 ON"_qs);
  ASSERT_GE(at, 0);
  ASSERT_LT(at + 1, commands.size());
  EXPECT_EQ(commands[at + 1], u"OPTS UTF-8 NLST"_qs);
  EXPECT_EQ(ftp->Encoding(), TFtpEncoding::feUtf8);
}

TEST_F(FtpProtocolTest, FolderMadeByAnotherClientMeanwhileCountsAsCreated) {
  auto ftp = Connect(
      {Rule(u"CWD new"_qs, u"550 No such folder."_qs), Rule(u"MKD new"_qs, u"550 Exists."_qs)});
  EXPECT_EQ(ftp->ChangeToNewDir(u"new"_qs), 1);
  EXPECT_EQ(ftp->CurrentDir(), u"/new"_qs);
  EXPECT_EQ(ftp->ChangeDirResponse(), u"250 OK."_qs);
}

TEST_F(FtpProtocolTest, RenameThatReachedTheServerIsNotRepeated) {
  // The server closes the connection on RNTO without a reply; after the reconnection
  // the listing shows the new name.
  auto ftp = Connect({Rule(u"RNTO new.txt"_qs, QString(), true)}, {u"new.txt"_qs});
  EXPECT_TRUE(ftp->RenameFile(u"old.txt"_qs, u"new.txt"_qs, true));
  EXPECT_EQ(Commands().count(u"RNFR old.txt"_qs), 1);
  EXPECT_EQ(Commands().count(u"USER u"_qs), 2);
}

TEST_F(FtpProtocolTest, RetriesOfACommandThatKeepsFailingAreBounded) {
  QJsonObject drop = Rule(u"DELE f"_qs, QString(), true);
  drop[u"times"_qs] = 100;
  auto ftp = Connect({drop});
  EXPECT_FALSE(ftp->DeleteFile(u"f"_qs, true));
  // The first attempt and one per reconnection, then the client gives up.
  EXPECT_EQ(Commands().count(u"DELE f"_qs), 4);
  EXPECT_TRUE(ftp->IndyError().startsWith(u"Reported error: "_qs));
}

TEST_F(FtpProtocolTest, ATransferWhoseDataConnectionFailsLeavesTheNextCommandItsOwnReply) {
  // The transfer command goes out with the request for the port; the server's answer
  // to it must not be taken for the reply of the next command.
  struct Case {
    const char* name;
    QString portReply;
    TFileErrorCode code;
  };
  const Case cases[] = {
      {"port refused", u"425 No passive port."_qs, kFeError | kFeFtpData},
      // The command waits on the server for a connection that cannot come: the client
      // leaves that connection and repairs it, a bounded number of times.
      {"port closed", u"227 Entering Passive Mode (127,0,0,1,0,1)."_qs, kFeError | kFeFtpClosed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject port = Rule(u"PASV"_qs, c.portReply),
                refusal = Rule(u"RETR a"_qs, u"550 Not here."_qs);
    port[u"times"_qs] = refusal[u"times"_qs] = 100;
    auto ftp = Connect({port, refusal});
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    EXPECT_EQ(ftp->Fill(u"a"_qs, buffer), c.code);
    EXPECT_TRUE(ftp->ChangeToDir(u"/x"_qs)) << ftp->IndyError().toStdString();
    EXPECT_EQ(ftp->CurrentDir(), u"/x"_qs);
    EXPECT_EQ(ftp->ChangeDirResponse(), u"250 OK."_qs);
    ftp.reset();
    m_server.reset();
  }
}

}  // namespace
