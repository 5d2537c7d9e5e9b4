/*
 * Drives the FTP settings dialog, its proxy dialog and the remote folder browser through their
 * real widgets, then compares the parameters that come back. The dialog tests pass a lambda to
 * Drive that finds the controls by object name, changes them and ends with OK or Cancel. The
 * browser tests start a local FTP server over a scratch folder tree, so a path can be checked both
 * in the dialog and on disk. Message boxes are collected by TMessageCloser where a refusal is
 * expected, and their number and order are part of the result.
 */
#include "editor/widgets/ftp_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "editor/widgets/ftp_dir_dialog.h"
#include "editor/widgets/ftp_proxy_dialog.h"
#include "engine/net/testing/test_certificate.h"
#include "foundation/drive_prompts.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/scratch_dir.h"
#include "tests/e2e/ftp_peer.h"
#include "ui/widgets/testing/dialog_driver.h"
#include "ui/widgets/testing/message_closer.h"

namespace {

// A filled set of parameters that differs from the defaults in the places the tests look at. The
// offset of 90 minutes is deliberately not a multiple of 60, so rounding shows.
TFtpParams Sample() {
  TFtpParams p;
  p.Host = QStringLiteral("ftp.example.org");
  p.Username = QStringLiteral("anna");
  p.Password = QStringLiteral("pw");
  p.Directory = QStringLiteral("/backup");
  p.TimeOffset = 90;
  p.UseTimeOffset = true;
  p.CaseMode = TTextChange::tcLower;
  p.Proxy.Server = QStringLiteral("proxy.lan");
  p.Proxy.Port = 8021;
  p.Proxy.Username = QStringLiteral("fw");
  p.Proxy.Password = QStringLiteral("fwpw");
  p.Proxy.Mode = TFtpProxyType::fpcmOpen;
  p.KeepAliveCmd = 7;  // not shown, passed through
  return p;
}

// Setting the index from code makes Qt emit currentIndexChanged but not activated, which belongs
// to a choice by the user. The signal is therefore emitted by hand, so that slots tied to
// activated run as well.
void Choose(QComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  Q_EMIT combo->activated(index);
}

TEST(FtpDialog, OkWithoutChangesKeepsTheSettingsButTheOffsetIsWholeHours) {
  TFtpDialog d(nullptr, QString());
  TFtpParams p = Sample();
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(p, true, 0); },
      [](TFtpDialog& w) {
        // 90 minutes are shown as 1 hour, since 90 / 60 is 1 in whole numbers; writing the hour
        // back gives the 60 expected below.
        EXPECT_EQ(Child<QSpinBox>(w, "edTimeOffset")->value(), 1);
        EXPECT_EQ(Child<QLineEdit>(w, "edProxy")->text(), QStringLiteral("proxy.lan:8021"));
        // The field's text is itself two bullets for the two characters of "pw", not the password
        // in password echo mode. The comparison at the end shows that the real password still
        // comes back.
        EXPECT_EQ(Child<QLineEdit>(w, "edPassword")->text(), QString(2, QChar(0x25CF)));
        Child<QPushButton>(w, "btnOk")->click();
      }));
  TFtpParams expected = Sample();
  expected.TimeOffset = 60;
  // Compares the whole structure, so a field that has no control, such as KeepAliveCmd, must
  // survive the round trip too.
  EXPECT_EQ(p, expected);
}

// Runs with backup off, although the sample asks for lower case, so the name case must come back
// as tcNone.
TEST(FtpDialog, PortsFolderCaseAndProxyAsTheyAreWritten) {
  TFtpDialog d(nullptr, QString());
  TFtpParams p = Sample();
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(p, false, 0); },
      [](TFtpDialog& w) {
        EXPECT_FALSE(Child<QWidget>(w, "btDirPh")->isVisible());  // placeholders only for backups
        auto* secure = Child<QComboBox>(w, "cbSecure");
        auto* port = Child<QSpinBox>(w, "edPort");
        EXPECT_FALSE(Child<QPushButton>(w, "btCertificate")->isEnabled());
        // Mode 3 moves the port to 990. Going on to mode 2 leaves that 990 in place, so the stored
        // port depends on the order of the choices.
        Choose(secure, 3);
        EXPECT_EQ(port->value(), 990);
        Choose(secure, 2);
        EXPECT_EQ(port->value(), 990);
        EXPECT_TRUE(Child<QPushButton>(w, "btCertificate")->isEnabled());
        // Typed with backslashes and without changing anything else; the stored folder has forward
        // slashes, "/backup/pc1".
        Child<QComboBox>(w, "cbDir")->setEditText(QStringLiteral("\\backup\\pc1"));
        Child<QCheckBox>(w, "cbUseProxy")->click();  // off: the proxy's data stay, its kind goes
        Child<QPushButton>(w, "btCertificate")->click();
        // Verification is switched on first, then the fingerprint is picked as its method.
        // Together they are stored as CertVerify 2, and the fingerprint field accepts input only
        // in that choice.
        Child<QCheckBox>(w, "cbVerify")->click();
        Child<QRadioButton>(w, "rbFingerprint")->click();
        EXPECT_TRUE(Child<QLineEdit>(w, "edFingerprint")->isEnabled());
        Child<QLineEdit>(w, "edFingerprint")->setText(QStringLiteral("AA:BB"));
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_EQ(p.Port, 990);
  EXPECT_EQ(p.SecureMode, 2);
  EXPECT_EQ(p.Directory, QStringLiteral("/backup/pc1"));
  EXPECT_EQ(p.CaseMode, TTextChange::tcNone);  // not a backup
  EXPECT_EQ(p.Proxy.Mode, TFtpProxyType::fpcmNone);
  EXPECT_EQ(p.Proxy.Server, QStringLiteral("proxy.lan"));
  EXPECT_EQ(p.Proxy.Password, QStringLiteral("fwpw"));
  EXPECT_EQ(p.CertVerify, 2);
  EXPECT_EQ(p.Fingerprint, QStringLiteral("AA:BB"));
}

// Each refused action gives one message and leaves the dialog open, so three messages are expected
// in the order of the clicks.
TEST(FtpDialog, ServerAndUserAreNeededAndCancelKeepsTheSettings) {
  TFtpDialog d(nullptr, QString());
  TFtpParams p = Sample();
  p.Host.clear();
  const TFtpParams before = p;
  TMessageCloser messages;
  EXPECT_FALSE(Drive(
      d, [&] { return d.Execute(p, true, 0); },
      [](TFtpDialog& w) {
        // The server is still empty here while the user is "anna", so this click reports the
        // server. The next one has a server but no user and reports the user.
        Child<QPushButton>(w, "btnOk")->click();
        Child<QComboBox>(w, "cbHost")->setEditText(QStringLiteral("h"));
        Child<QComboBox>(w, "cbUser")->setEditText(QString());
        Child<QPushButton>(w, "btnOk")->click();
        // Browsing has the same need for server and user as OK, but answers with one text that
        // names both.
        Child<QPushButton>(w, "btBrowse")->click();
        EXPECT_TRUE(w.isVisible());
        Child<QPushButton>(w, "btnCancel")->click();
      }));
  // The edits made before Cancel, such as the server "h", must not reach the caller's parameters.
  EXPECT_EQ(p, before);
  ASSERT_EQ(messages.texts.size(), 3);
  EXPECT_TRUE(messages.saw(QStringLiteral("Please specify an FTP server!")));
  EXPECT_TRUE(messages.texts[1].contains(QStringLiteral("Please specify a user name!")));
  EXPECT_TRUE(messages.texts[2].contains(QStringLiteral("Please specify FTP server and username")));
}

TEST(FtpProxyDialog, AnInvalidPortKeepsItOpenAndTheMethodIsTheKind) {
  TFtpProxyDialog d;
  TFtpProxyParams proxy;
  proxy.Password = QStringLiteral("fwpw");
  TMessageCloser messages;
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(proxy, true); },
      [](TFtpProxyDialog& w) {
        auto* pwd = Child<QLineEdit>(w, "edPassword");
        // The password starts readable, so the first click on the box hides it.
        EXPECT_EQ(pwd->echoMode(), QLineEdit::Normal);
        Child<QCheckBox>(w, "cbShowPwd")->click();
        EXPECT_EQ(pwd->echoMode(), QLineEdit::Password);
        Child<QLineEdit>(w, "edServer")->setText(QStringLiteral("proxy.lan"));
        // 70000 lies above 65535, the highest TCP port, so OK is refused and the dialog stays open
        // for the correction to 8021.
        Child<QLineEdit>(w, "edPort")->setText(QStringLiteral("70000"));
        Child<QPushButton>(w, "btnOk")->click();
        EXPECT_TRUE(w.isVisible());
        Child<QLineEdit>(w, "edPort")->setText(QStringLiteral("8021"));
        // The position in the method list decides the proxy kind: index 4 comes back as
        // fpcmTransparent.
        Child<QComboBox>(w, "cbMethod")->setCurrentIndex(4);
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_TRUE(messages.saw(QStringLiteral("Invalid port number (70000)")));
  EXPECT_EQ(proxy.Server, QStringLiteral("proxy.lan"));
  EXPECT_EQ(proxy.Port, 8021);
  EXPECT_EQ(proxy.Mode, TFtpProxyType::fpcmTransparent);
}

// The folder browser against pyftpdlib on 127.0.0.1.
class FtpDirDialogLive : public ::testing::Test {
 protected:
  // Gives each test a fresh server tree of three folders: pc1, pc1/docs and pc2. The other two
  // directories lie outside the served root, so they never appear in a listing.
  void SetUp() override {
    for (const char* dir : {"server/pc1/docs", "server/pc2", "peer", "certs"})
      ASSERT_TRUE(QDir().mkpath(Path(dir)));
  }
  QString Path(const char* rel) const {
    return m_dir.path() + QLatin1Char('/') + QLatin1String(rel);
  }
  // Starts a server on the tree; certs is needed only for a TLS mode. The caller must check ok()
  // before using the port and keep the pointer for as long as it connects. Dialogs declared after
  // the server are destroyed before it, so they disconnect while it still runs.
  std::unique_ptr<TFtpPeer> Server(const QString& tls = QStringLiteral("none"),
                                   const TTestCertificates* certs = nullptr) {
    TFtpPeerOptions options;
    options.root = Path("server");
    options.tls = tls;
    if (certs) {
      options.cert = certs->serverCert;
      options.key = certs->serverKey;
    }
    return std::make_unique<TFtpPeer>(options, Path("peer"));
  }
  TFtpParams Params(quint16 port, const char* folder) const {
    TFtpParams p;
    p.Host = QStringLiteral("127.0.0.1");
    p.Port = port;
    p.Username = QStringLiteral("user");
    p.Password = QStringLiteral("secret");
    p.Directory = QLatin1String(folder);
    return p;
  }
  // Flattens the tree into paths such as "pc1/docs" by walking from each item up through its
  // parents. The list is sorted, so the comparisons don't depend on the order in which the server
  // lists folders.
  static QStringList Tree(const TFtpDirDialog& d) {
    QStringList names;
    const auto* tree = Child<QTreeWidget>(d, "tvFolders");
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
      QString path = (*it)->text(0);
      for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
        path = p->text(0) + u'/' + path;
      names << path;
    }
    names.sort();
    return names;
  }
  TScratchDir m_dir;
  TQuietDrivePrompts m_prompts;
};

TEST_F(FtpDirDialogLive, ListsTheTreeMakesAMissingBaseAndNewFoldersAndGivesTheChosenPath) {
  auto server = Server();
  ASSERT_TRUE(server->ok()) << server->error().toStdString();
  TFtpDirDialog d;
  ASSERT_TRUE(d.Open(Params(server->port(), "/"), m_prompts));
  EXPECT_EQ(Tree(d), (QStringList{QStringLiteral("pc1"), QStringLiteral("pc1/docs"),
                                  QStringLiteral("pc2")}));
  EXPECT_EQ(Child<QLineEdit>(d, "edBase")->text(),
            QStringLiteral("ftp://127.0.0.1:%1/").arg(server->port()));
  auto* tree = Child<QTreeWidget>(d, "tvFolders");
  // Without MatchRecursive only the top level would be searched, and "docs" lies below pc1.
  tree->setCurrentItem(tree->findItems(QStringLiteral("docs"), Qt::MatchRecursive).value(0));
  EXPECT_EQ(d.Result(), QStringLiteral("/pc1/docs"));
  EXPECT_TRUE(d.MakeFolder(QStringLiteral("made")));
  EXPECT_TRUE(QDir(Path("server/pc1/docs/made")).exists());
  // The new folder must appear without reopening the dialog, because making a folder reads the
  // tree again.
  EXPECT_TRUE(Tree(d).contains(QStringLiteral("pc1/docs/made")));

  TFtpDirDialog inNew;
  // A relative folder with two missing levels; the result below is absolute because the root is
  // asked from the server after the connection.
  ASSERT_TRUE(inNew.Open(Params(server->port(), "pc2/new/deeper"), m_prompts));
  EXPECT_TRUE(QDir(Path("server/pc2/new/deeper")).exists());  // made before the tree is read
  // Nothing is selected, so the result is the root itself, here with a closing slash, unlike the
  // selected "/pc1/docs" above.
  EXPECT_EQ(inNew.Result(), QStringLiteral("/pc2/new/deeper/"));
  EXPECT_TRUE(inNew.GoUp());
  EXPECT_EQ(inNew.RootForTests(), QStringLiteral("/pc2/new"));
  // Names are relative to the new root, so the former root is now the single entry.
  EXPECT_EQ(Tree(inNew), QStringList{QStringLiteral("deeper")});
}

TEST_F(FtpDirDialogLive, AWrongPasswordOrAnUntrustedServerShowsNoBrowser) {
  const TTestCertificates certs = MakeTestCertificates(Path("certs"));
  ASSERT_TRUE(certs.ok) << certs.error.toStdString();
  auto plain = Server();
  auto secure = Server(QStringLiteral("explicit"), &certs);
  ASSERT_TRUE(plain->ok() && secure->ok());
  TMessageCloser messages;
  TFtpParams wrong = Params(plain->port(), "/");
  wrong.Password = QStringLiteral("wrong");
  TFtpDirDialog d;
  EXPECT_FALSE(d.Open(wrong, m_prompts));
  TFtpParams untrusted = Params(secure->port(), "/");
  // Mode 1 matches the server's explicit TLS, so it is the test certificate that makes this
  // connection fail.
  untrusted.SecureMode = 1;
  EXPECT_FALSE(d.Open(untrusted, m_prompts));
  // One message for each failed Open; the same dialog object is used for both.
  ASSERT_EQ(messages.texts.size(), 2);
  for (const QString& text : messages.texts)
    EXPECT_TRUE(text.contains(QStringLiteral("Connection to FTP server failed")));

  // Same server and same certificate, but now accepted by its fingerprint.
  TFtpParams pinned = untrusted;
  pinned.CertVerify = 2;
  const TToolResult fp = RunTool(
      QStringLiteral("openssl"),
      {QStringLiteral("x509"), QStringLiteral("-in"), certs.serverCert, QStringLiteral("-noout"),
       QStringLiteral("-fingerprint"), QStringLiteral("-sha256")});
  // openssl prints a label, an equals sign and the fingerprint; the part after the first equals
  // sign is kept and the line end trimmed.
  pinned.Fingerprint = QString::fromLatin1(fp.out).section(u'=', 1).trimmed();
  TFtpDirDialog tls;
  ASSERT_TRUE(tls.Open(pinned, m_prompts));
  EXPECT_TRUE(Child<QLineEdit>(tls, "edBase")->text().startsWith(QStringLiteral("ftps://")));
  EXPECT_EQ(Tree(tls).size(), 3);
}

}  // namespace
