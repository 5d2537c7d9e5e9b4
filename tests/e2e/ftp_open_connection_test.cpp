// The tools' connection to the FTP server of a task, against pyftpdlib: passwords
// asked for when the settings hold none, the task's folder made on the server, the
// suite's root certificate taken from the program's folder, and every failure
// leaving no client behind.
#include <gtest/gtest.h>

#include <deque>

#include "engine/net/testing/python_server.h"
#include "foundation/program_environment.h"
#include "runkit/ftp_connection.h"
#include "tests/e2e/ftp_fixture.h"

namespace {

// Answers the password prompts from a list (an empty list cancels) and records them.
class TAnsweringPrompts final : public IDrivePrompts {
 public:
  explicit TAnsweringPrompts(std::deque<QString> answers = {}) : m_answers(std::move(answers)) {}
  bool ConfirmRetry(const QString&) override { return false; }
  void ShowError(const QString&) override {}
  bool QueryPassword(const QString& title, const QString& prompt, QString& password) override {
    titles << title;
    prompts << prompt;
    if (m_answers.empty()) return false;
    password = m_answers.front();
    m_answers.pop_front();
    return true;
  }
  QStringList titles, prompts;

 private:
  std::deque<QString> m_answers;
};

// Points the program's folder elsewhere for the time of a test.
class TProgramDirScope final {
 public:
  explicit TProgramDirScope(const QString& dir) : m_old(ProgramDir) { ProgramDir = dir; }
  ~TProgramDirScope() { ProgramDir = m_old; }
  TProgramDirScope(const TProgramDirScope&) = delete;
  TProgramDirScope& operator=(const TProgramDirScope&) = delete;

 private:
  QString m_old;
};

class OpenFtpConnectionTest : public FtpFixture {
 protected:
  void SetUp() override {
    FtpFixture::SetUp();
    m_state.TempFolder = m_work.path() + u"/tmp/"_qs;
    m_state.ProgramSettings.Directories.LogDir = m_work.path() + u"/logs/"_qs;
    ASSERT_TRUE(QDir().mkpath(m_state.TempFolder));
    ASSERT_TRUE(QDir().mkpath(m_state.ProgramSettings.Directories.LogDir));
  }

  TFtpParams Params(quint16 port) const {
    TFtpParams params;
    params.Host = u"127.0.0.1"_qs;
    params.Port = port;
    params.Username = u"user"_qs;
    params.Directory = u"tools/check"_qs;
    params.ConnTimeout = 10000;
    params.ResponseTimeOut = 20000;
    params.WriteLog = true;
    return params;
  }

  QString ServerPrompt(quint16 port) const {
    return u"Connection to FTP server: 127.0.0.1:"_qs + QString::number(port) +
           u"\r\nfor user: user\r\nrequires a password!"_qs;
  }

  TProgramState m_state;
};

TEST_F(OpenFtpConnectionTest, AsksForAMissingPasswordAndEntersTheTaskFolder) {
  auto server = StartServer(u"none"_qs);
  ASSERT_TRUE(server->ok());
  const TFtpParams params = Params(server->port());
  TAnsweringPrompts prompts({u"secret"_qs});
  std::unique_ptr<TExtFtp> ftp;
  ASSERT_TRUE(OpenFtpConnection(params, ftp, prompts, m_state));
  ASSERT_TRUE(ftp);
  EXPECT_EQ(prompts.titles, QStringList{u"FTP connection"_qs});
  EXPECT_EQ(prompts.prompts, QStringList{ServerPrompt(server->port())});
  EXPECT_TRUE(ftp->Connected());
  EXPECT_EQ(ftp->CurrentDir(), u"/tools/check"_qs);
  EXPECT_TRUE(QFileInfo(m_root + u"/tools/check"_qs).isDir());
  EXPECT_EQ(ftp->TempDir(), m_state.TempFolder);
  ftp.reset();
  // The session log, in the log folder, shows the login but not the password.
  const QString log = QString::fromUtf8(ReadAll(m_work.path() + u"/logs/KvFtp.log"_qs));
  EXPECT_TRUE(log.contains(u"USER user"_qs)) << log.toStdString();
  EXPECT_FALSE(log.contains(u"secret"_qs));

  // A stored password is used as it is; the folder exists now.
  TFtpParams stored = params;
  stored.Password = u"secret"_qs;
  TAnsweringPrompts none;
  ASSERT_TRUE(OpenFtpConnection(stored, ftp, none, m_state));
  EXPECT_TRUE(none.prompts.isEmpty());
  EXPECT_EQ(ftp->CurrentDir(), u"/tools/check"_qs);
}

TEST_F(OpenFtpConnectionTest, FailuresLeaveNoClient) {
  auto server = StartServer(u"none"_qs);
  ASSERT_TRUE(server->ok());
  const quint16 port = server->port();
  struct Case {
    const char* name;
    std::function<void(TFtpParams&)> change;
    std::deque<QString> answers;
    int prompts;
  };
  const Case cases[] = {
      {"no user name", [](TFtpParams& p) { p.Username.clear(); }, {u"secret"_qs}, 0},
      {"no host", [](TFtpParams& p) { p.Host.clear(); }, {u"secret"_qs}, 0},
      {"password prompt cancelled", [](TFtpParams&) {}, {}, 1},
      {"wrong password", [](TFtpParams& p) { p.Password = u"wrong"_qs; }, {}, 0},
      {"proxy password prompt cancelled",
       [](TFtpParams& p) {
         p.Proxy.Mode = TFtpProxyType::fpcmHttpProxyWithFtp;
         p.Proxy.Server = u"127.0.0.1"_qs;
         p.Proxy.Port = 1;
       },
       {u"secret"_qs},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFtpParams params = Params(port);
    c.change(params);
    TAnsweringPrompts prompts(c.answers);
    auto ftp = std::make_unique<TExtFtp>();  // an earlier client does not survive
    EXPECT_FALSE(OpenFtpConnection(params, ftp, prompts, m_state));
    EXPECT_FALSE(ftp);
    EXPECT_EQ(prompts.prompts.size(), c.prompts);
  }
  // Only the wrong password reached the server.
  EXPECT_EQ(server->CommandVerbs().filter(u"USER"_qs).size(), 1);
  EXPECT_FALSE(QFileInfo::exists(m_root + u"/tools"_qs));
}

TEST_F(OpenFtpConnectionTest, AsksForTheProxyPasswordAndConnectsThroughTheProxy) {
  auto server = StartServer(u"none"_qs);
  ASSERT_TRUE(server->ok());
  const QString targets = m_work.path() + u"/targets.log"_qs;
  TPythonServer proxy({QStringLiteral(KV_SOURCE_DIR "/tests/e2e/ftp_http_proxy.py"), targets});
  ASSERT_NE(proxy.Port(), 0) << proxy.Errors().toStdString();
  TFtpParams params = Params(server->port());
  params.Password = u"secret"_qs;
  params.Proxy.Mode = TFtpProxyType::fpcmHttpProxyWithFtp;
  params.Proxy.Server = u"127.0.0.1"_qs;
  params.Proxy.Port = proxy.Port();
  params.Proxy.Username = u"proxy"_qs;
  TAnsweringPrompts prompts({u"pw"_qs});
  std::unique_ptr<TExtFtp> ftp;
  ASSERT_TRUE(OpenFtpConnection(params, ftp, prompts, m_state));
  EXPECT_EQ(prompts.prompts, QStringList{u"Connection to FTP proxy server: 127.0.0.1:"_qs +
                                         QString::number(proxy.Port()) +
                                         u"\r\nfor user: proxy\r\nrequires a password!"_qs});
  EXPECT_TRUE(QString::fromUtf8(ReadAll(targets))
                  .startsWith(u"127.0.0.1:"_qs + QString::number(server->port())));
}

// The server's certificate is trusted through the root certificate in the program's
// folder; without that file the same server is refused before the login.
TEST_F(OpenFtpConnectionTest, TrustsTheRootCertificateOfTheProgramFolder) {
  auto server = StartServer(u"explicit"_qs);
  ASSERT_TRUE(server->ok());
  TFtpParams params = Params(server->port());
  params.Password = u"secret"_qs;
  params.SecureMode = 1;
  TAnsweringPrompts prompts;
  std::unique_ptr<TExtFtp> ftp;
  {
    TProgramDirScope dir(m_work.path() + u"/"_qs);
    EXPECT_FALSE(OpenFtpConnection(params, ftp, prompts, m_state));
    EXPECT_FALSE(server->CommandVerbs().contains(u"USER"_qs));
  }
  TScratchDir program;
  ASSERT_TRUE(QFile::copy(s_certs->caCert, program.path() + u"/korvaneroot.pem"_qs));
  TProgramDirScope dir(program.path() + u"/"_qs);
  ASSERT_TRUE(OpenFtpConnection(params, ftp, prompts, m_state));
  EXPECT_EQ(ftp->CurrentDir(), u"/tools/check"_qs);
}

}  // namespace
