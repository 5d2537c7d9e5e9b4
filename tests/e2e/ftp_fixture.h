/*
 * Free helpers make test data, read files and digest contents. The fixture builds the tests'
 * surroundings on three levels: certificates live in static members for a whole suite, the work
 * folder and server root belong to one test, and peers and clients are handed out as owned
 * pointers. A test calls StartServer, passes the peer's port to Client, and can read the client's
 * log back through Log. Derived fixtures that override SetUp must call this one first, since it
 * creates the server root.
 */
#pragma once
// The fixture of the FTP end-to-end tests: test certificates made once, a server root
// and a work folder per test, servers and clients set up for them.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <memory>
#include <string>

#include "engine/net/ext_ftp.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "platform/testing/test_files.h"
#include "tests/e2e/ftp_peer.h"

// The seed fixes the contents, so a test can build the same bytes again. The buffer is filled as
// size / 4 words of 32 bits: 4096 bytes take 1024 words. Pass sizes that are multiples of 4.
inline QByteArray RandomBytes(qsizetype size, quint32 seed) {
  QByteArray data(size, Qt::Uninitialized);
  QRandomGenerator gen(seed);
  gen.fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);
  return data;
}

// The marker keeps a file that cannot be opened distinct from an empty one.
inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Large contents compare by size and digest, so that a failure stays readable.
inline std::string Summary(const QByteArray& data) {
  // 16 hex digits are the first 8 bytes of the digest.
  return std::to_string(data.size()) + " bytes, sha256 " +
         QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().left(16).toStdString();
}

inline QString Sha256Fingerprint(const QString& cert) {
  QProcess p;
  p.start(u"/usr/bin/openssl"_qs,
          {u"x509"_qs, u"-in"_qs, cert, u"-noout"_qs, u"-fingerprint"_qs, u"-sha256"_qs});
  p.waitForFinished(30000);
  // The output has the form "name=AA:BB:...", so everything after the first equals sign is the
  // fingerprint, and trimming drops the line end. If openssl gives no output, the result is empty.
  return QString::fromLatin1(p.readAllStandardOutput()).section(u'=', 1).trimmed();
}

class FtpFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_certDir = new TScratchDir;
    s_certs = new TTestCertificates(MakeTestCertificates(s_certDir->path()));
  }
  static void TearDownTestSuite() {
    delete s_certs;
    delete s_certDir;
  }
  void SetUp() override {
    // Certificates are made in the suite's set-up, but their failure is reported here, where it
    // fails each test before its body runs.
    ASSERT_TRUE(s_certs->ok) << s_certs->error.toStdString();
    m_root = m_work.path() + u"/root"_qs;
    ASSERT_TRUE(QDir().mkpath(m_root));
  }

  std::unique_ptr<TFtpPeer> StartServer(const QString& tls, bool stray = false,
                                        const QString& drop = {}, bool exitAfterDrop = false) {
    TFtpPeerOptions options;
    options.root = m_root;
    options.tls = tls;
    // Certificate and key must be switched together, because a key only fits its own certificate.
    options.cert = stray ? s_certs->strayCert : s_certs->serverCert;
    options.key = stray ? s_certs->strayKey : s_certs->serverKey;
    options.drop = drop;
    options.exitAfterDrop = exitAfterDrop;
    auto peer = std::make_unique<TFtpPeer>(options, m_work.path());
    // ASSERT_TRUE cannot be used in a function that returns a value, so a peer that failed to
    // start is still returned; callers check ok() before going on.
    EXPECT_TRUE(peer->ok()) << peer->error().toStdString();
    return peer;
  }

  // A client that trusts the test CA (as the suite's root certificate file) and logs
  // into the work folder.
  std::unique_ptr<TExtFtp> Client(quint16 port, int secureMode, int verifyMode = 0) {
    return Client(Params(port, secureMode, verifyMode));
  }
  std::unique_ptr<TExtFtp> Client(const TFtpParams& params) {
    auto ftp = std::make_unique<TExtFtp>(s_certDir->path() + u'/', u"ca.pem"_qs, QString(),
                                         QString(), QByteArray());
    ftp->SetParams(params);
    // Params leaves the password unset, so it is given here.
    ftp->SetPassword(u"secret"_qs);
    ftp->SetTempDir(m_work.path());
    ftp->SetLogname(LogName());
    return ftp;
  }
  // The settings Client gives its client.
  static TFtpParams Params(quint16 port, int secureMode, int verifyMode = 0) {
    TFtpParams params;
    params.Host = u"127.0.0.1"_qs;
    params.Port = port;
    params.Username = u"user"_qs;
    params.SecureMode = secureMode;
    params.CertVerify = verifyMode;
    params.ConnTimeout = 10000;
    params.ResponseTimeOut = 20000;
    params.WriteLog = true;
    return params;
  }

  QString LogName() const { return m_work.path() + u"/KvFtp.log"_qs; }
  // Yields "<missing>" while there is no log to open.
  QString Log() const { return QString::fromUtf8(ReadAll(LogName())); }

  static inline TScratchDir* s_certDir = nullptr;
  static inline TTestCertificates* s_certs = nullptr;
  TScratchDir m_work;
  QString m_root;
};
