/*
 * Runs the version comparison, the update check and the update download, mostly against real web
 * servers that Python runs on the loopback address. A test puts files into a served folder, builds
 * a URL from the port the server reports, starts a check or download, waits for it and only then
 * reads its results. The fixture supplies the plain HTTP server, while the TLS test starts its own
 * with test certificates. Publishing has to come before the request, since the request may begin
 * as soon as the object exists.
 */
#include "engine/net/update_check.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/net/testing/python_server.h"
#include "engine/net/testing/test_certificate.h"
#include "engine/net/update_download.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

TEST(IsNewerVersion, ComparesPartByPart) {
  struct Case {
    const char* current;
    const char* offered;
    int parts;
    bool newer;
  };
  for (const Case& c : {Case{"6.3.2", "6.3.2.1", 4, true}, Case{"6.3.2.1", "6.4", 4, true},
                        Case{"6.4", "6.3.9.9", 4, false}, Case{"6.3", "6.3.0.0", 4, false},
                        Case{"6.3.2.1", "6.3.2.9", 3, false}, Case{"6.99.0", "6.100.0", 3, true},
                        Case{"6.100", "6.99.5", 3, false}, Case{"6.x.1", "6.0.2", 3, true},
                        Case{"", "0.0.1", 3, true}}) {
    EXPECT_EQ(IsNewerVersion(QLatin1String(c.current), QLatin1String(c.offered), c.parts), c.newer)
        << c.current << " vs " << c.offered << " (" << c.parts << ")";
  }
}

TEST(AnswerFields, SplitAtBarsAndCarriageReturnsDroppingOtherControls) {
  // The carriage return ends "6.4.0" and the line feed after it is dropped. The tab goes without
  // leaving a space, hence "fasterzip", and the bar splits off "x". The last carriage return opens
  // a fourth, empty field, so callers must expect one after a final line end.
  EXPECT_EQ(AnswerFields(QStringLiteral("6.4.0\r\nNew: faster\tzip|x\r\n")),
            (QStringList{"6.4.0", "New: fasterzip", "x", ""}));
}

// googletest builds a new fixture object for each test, so every test has its own server and empty
// folders and sees no files of another.
class UpdateServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // Port 0 lets the system pick a free port, so runs side by side don't collide; the real number
    // comes from Port(). If the server doesn't come up, the fatal assertion in SetUp() keeps the
    // test body from running.
    m_server = std::make_unique<TPythonServer>(
        QStringList{QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                    QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), m_dir.path(),
                    QStringLiteral("0")});
    ASSERT_GT(m_server->Port(), 0) << m_server->Errors().toStdString();
    m_base = QStringLiteral("http://127.0.0.1:%1/").arg(m_server->Port());
  }

  void Publish(const QString& name, const QByteArray& data) {
    // A name may contain a folder, as "current/index.html" does, and QFile creates no folders on
    // opening.
    QDir().mkpath(QFileInfo(m_dir.path() + QLatin1Char('/') + name).path());
    QFile file(m_dir.path() + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
  }

  TScratchDir m_dir;
  TScratchDir m_target;
  // Declared after the folders and so destroyed before them: the server is gone before the folder
  // it serves.
  std::unique_ptr<TPythonServer> m_server;
  QString m_base;
};

TEST_F(UpdateServerTest, NewerSameAndOlderPublishedVersions) {
  Publish(QStringLiteral("kvversion.txt"), "6.4.0.0\r\nNew: faster zip archives\r\n");
  struct Case {
    const char* running;
    TUpdateStatus status;
    const char* version;
  };
  for (const Case& c : {Case{"6.3.2", TUpdateStatus::usAvail, "6.4.0.0"},
                        Case{"6.4", TUpdateStatus::usNotAvail, "6.4"},
                        Case{"7.0.1", TUpdateStatus::usNotAvail, "7.0.1"}}) {
    SCOPED_TRACE(c.running);
    // Declared before the check, because the callback holds a reference to it and must not outlive
    // it.
    int ended = 0;
    // There is no start() call: constructing the object sets the check going, unlike
    // TDownloadThread, which has to be started.
    TUpdateThread check(m_base, QStringLiteral("kvversion.txt"), QLatin1String(c.running), {}, {},
                        4, {}, [&ended] { ++ended; });
    ASSERT_TRUE(check.wait(120000));
    EXPECT_TRUE(check.Terminated());
    EXPECT_EQ(check.UpdateStatus(), c.status);
    EXPECT_EQ(check.UpdateVersion(), QLatin1String(c.version));
    // wait() blocks without handling events, so a callback posted to this thread can run only
    // here. The count must then be exactly 1, neither lost nor repeated.
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 1);
  }
}

TEST_F(UpdateServerTest, RedirectsAreFollowed) {
  // The server answers a folder's name with a redirect to the folder, whose index
  // page is the version file here.
  Publish(QStringLiteral("current/index.html"), "6.9\r\n");
  TUpdateThread check(m_base, QStringLiteral("current"), QStringLiteral("6.3"), {}, {}, 4);
  ASSERT_TRUE(check.wait(120000));
  EXPECT_EQ(check.UpdateStatus(), TUpdateStatus::usAvail) << check.ErrorMessage().toStdString();
  EXPECT_EQ(check.UpdateVersion(), "6.9");
}

// The same server is asked twice, first with the test authority as trusted root and then with
// default parameters. Only the root differs, so the second failure comes from the certificate
// check and not from a dead server.
TEST(UpdateCheckTls, TheServerCertificateIsVerified) {
  TScratchDir dir;
  const TTestCertificates certs = MakeTestCertificates(dir.path());
  ASSERT_TRUE(certs.ok) << certs.error.toStdString();
  QFile version(dir.path() + QStringLiteral("/kvversion.txt"));
  ASSERT_TRUE(version.open(QIODevice::WriteOnly));
  version.write("6.4\r\n");
  // The QFile lives until the end of the test, so without closing it the text could still sit in
  // its buffer when the server reads the file.
  version.close();
  // With "-c", the argument after the script arrives as sys.argv[1], here the folder with the
  // certificate and the version file. The port line is flushed at once because serve_forever()
  // doesn't return and piped output would otherwise stay buffered.
  TPythonServer server({QStringLiteral("-c"), QStringLiteral(R"(
import functools, http.server, ssl, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(sys.argv[1] + "/server.pem", sys.argv[1] + "/server.key")
server.socket = context.wrap_socket(server.socket, server_side=True)
print("PORT", server.server_address[1], flush=True)
server.serve_forever()
)"),
                        dir.path()});
  ASSERT_GT(server.Port(), 0) << server.Errors().toStdString();
  const QString base = QStringLiteral("https://localhost:%1/").arg(server.Port());

  THttpSSLParams trusted;
  SetHttpSSLParams(dir.path(), QStringLiteral("ca.pem"), {}, {}, {}, trusted);
  for (const THttpSSLParams& ssl : {trusted, THttpSSLParams{}}) {
    const bool trusts = !ssl.Root.isEmpty();
    SCOPED_TRACE(trusts);
    TUpdateThread check(base, QStringLiteral("kvversion.txt"), QStringLiteral("6.3"), {}, ssl, 4);
    ASSERT_TRUE(check.wait(120000));
    EXPECT_EQ(check.UpdateStatus(), trusts ? TUpdateStatus::usAvail : TUpdateStatus::usNoServer)
        << check.ErrorMessage().toStdString();
  }
}

TEST_F(UpdateServerTest, UnreachableOrRefusedLocationsGiveNoServer) {
  // In turn: a folder the running server doesn't have, a host under the reserved example.org
  // domain, a scheme that isn't HTTP, and no location at all. Each must end as usNoServer with a
  // message, never as "no update".
  for (const QString& base :
       {m_base + QStringLiteral("missing/"), QStringLiteral("http://update.example.org/"),
        QStringLiteral("ftp://127.0.0.1/"), QString()}) {
    SCOPED_TRACE(base.toStdString());
    // With an empty base the file name is left out too, so the location is wholly empty and not a
    // bare relative name.
    TUpdateThread check(base, base.isEmpty() ? QString() : QStringLiteral("kvversion.txt"),
                        QStringLiteral("6.3"), {}, {}, 4);
    ASSERT_TRUE(check.wait(120000));
    EXPECT_EQ(check.UpdateStatus(), TUpdateStatus::usNoServer);
    EXPECT_FALSE(check.ErrorMessage().isEmpty());
  }
}

TEST_F(UpdateServerTest, LocationFileGivesTheDownloadUrl) {
  Publish(QStringLiteral("kvversion.txt"), "6.4\r\n");
  // A single field is a file name, taken relative to the folder of the version file. In the
  // two-field form below, the part before the bar is the folder URL and the part after it the
  // name.
  Publish(QStringLiteral("kvversion.loc"), "korvane-6.4.tar.gz\r\n");
  Publish(QStringLiteral("alt/list.loc"), "https://mirror.example.org/kv/|korvane-6.4.tar.gz");
  TUpdateThread check(m_base, QStringLiteral("kvversion.txt"), QStringLiteral("6.3"), {}, {}, 4);
  ASSERT_TRUE(check.wait(120000));

  QString url, name;
  EXPECT_TRUE(check.GetDownloadInfo(url, name));
  EXPECT_EQ(name, "korvane-6.4.tar.gz");
  EXPECT_EQ(url, m_base + QStringLiteral("korvane-6.4.tar.gz"));

  // The third argument replaces the version URL. Only its extension is swapped, so "alt/list.txt"
  // leads to "alt/list.loc" and needn't exist itself.
  EXPECT_TRUE(check.GetDownloadInfo(url, name, m_base + QStringLiteral("alt/list.txt")));
  EXPECT_EQ(url, "https://mirror.example.org/kv/korvane-6.4.tar.gz");

  // name still holds the result of the previous call, so this also shows that a failure clears it.
  EXPECT_FALSE(check.GetDownloadInfo(url, name, m_base + QStringLiteral("none.txt")));
  EXPECT_TRUE(name.isEmpty());
}

TEST_F(UpdateServerTest, DownloadIsKeptOnlyWhenItsHashMatches) {
  const QByteArray setup = QByteArray("setup program ").repeated(5000);
  Publish(QStringLiteral("setup.bin"), setup);
  // Upper case and the final newline are deliberate: neither may make a matching digest fail.
  Publish(QStringLiteral("setup.sha256"),
          QCryptographicHash::hash(setup, QCryptographicHash::Sha256).toHex().toUpper() + "\n");
  Publish(QStringLiteral("other.bin"), setup);
  // A digest of the right length for SHA-256, 32 bytes as 64 hex digits, that doesn't belong to
  // the data. The failure thus comes from the comparison, not from a missing file.
  Publish(QStringLiteral("other.sha256"), QByteArray(64, 'a'));
  struct Case {
    const char* file;
    int checkHash;
    bool ok;
    const char* error;
  };
  for (const Case& c :
       {Case{"setup.bin", kHashCheckSha256, true, ""}, Case{"setup.bin", kHashCheckNone, true, ""},
        Case{"other.bin", kHashCheckSha256, false, "SHA256 verification failed!"},
        Case{"setup.bin", kHashCheckMd5, false, "MD5 hash file not found!"}}) {
    SCOPED_TRACE(testing::Message() << c.file << " " << c.checkHash);
    const QString target = m_target.path() + QStringLiteral("/download.bin");
    QFile::remove(target);  // the last case's download
    QList<int> progress;
    bool namedWhileLoading = false;
    TDownloadEvents events;
    // DownloadUpdate works on the calling thread, so this callback can look at the target in the
    // middle of the transfer and use plain locals.
    events.OnProgress = [&](int percent) {
      progress << percent;
      namedWhileLoading = namedWhileLoading || QFileInfo::exists(target);
    };
    QString error;
    EXPECT_EQ(
        DownloadUpdate(m_base + QLatin1String(c.file), target, c.checkHash, {}, {}, error, events),
        c.ok);
    EXPECT_EQ(error, QLatin1String(c.error));
    EXPECT_FALSE(namedWhileLoading) << "the name before the hash was checked";
    // Only a checked download has a name; nothing is left beside it.
    EXPECT_EQ(QDir(m_target.path()).entryList(QDir::Files),
              c.ok ? QStringList{"download.bin"} : QStringList{});
    if (c.ok) {
      QFile file(target);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      // Compared inside EXPECT_TRUE so that a mismatch doesn't print 70,000 bytes.
      EXPECT_TRUE(file.readAll() == setup);
      ASSERT_FALSE(progress.isEmpty());
      EXPECT_EQ(progress.last(), 100);
    }
  }
}

TEST_F(UpdateServerTest, DownloadThreadReportsItsResult) {
  const QByteArray setup("tiny");
  Publish(QStringLiteral("tiny.bin"), setup);
  Publish(QStringLiteral("tiny.md5"),
          QCryptographicHash::hash(setup, QCryptographicHash::Md5).toHex());
  const QString target = m_target.path() + QStringLiteral("/tiny.bin");
  TDownloadThread ok(m_base + QStringLiteral("tiny.bin"), target, kHashCheckMd5, {}, {});
  ok.start();
  ASSERT_TRUE(ok.wait(120000));
  EXPECT_TRUE(ok.Succeeded()) << ok.ErrorMsg().toStdString();
  EXPECT_TRUE(QFileInfo::exists(target));

  // Uses the same target as the successful download before it. The last expectation therefore
  // shows that a failed download also removes a file that already had that name.
  TDownloadThread missing(m_base + QStringLiteral("gone.bin"), target, kHashCheckNone, {}, {});
  missing.start();
  ASSERT_TRUE(missing.wait(120000));
  EXPECT_FALSE(missing.Succeeded());
  EXPECT_FALSE(missing.ErrorMsg().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(target));
}

}  // namespace
