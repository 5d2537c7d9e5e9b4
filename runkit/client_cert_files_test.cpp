/*
 * Checks the choice of certificate files twice: with a set of names in place of a disk, and with a
 * real folder. Each field is compared on its own, since a missing file must not affect the other
 * two.
 */
#include "runkit/client_cert_files.h"

#include <gtest/gtest.h>

#include <QSet>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

TEST(ClientCertFilesTest, AMissingFileIsLeftOutAndTheOthersStay) {
  struct Case {
    QSet<QString> there;
    TClientCertFiles named;
  } const cases[] = {
      {{}, {}},
      {{"korvaneroot.pem", "korvane.crt", "korvane.key"},
       {"korvaneroot.pem", "korvane.crt", "korvane.key"}},
      {{"korvaneroot.pem"}, {"korvaneroot.pem", "", ""}},
      // A certificate without its key is named all the same: the TLS set-up decides
      // that a client certificate needs both.
      {{"korvane.crt"}, {"", "korvane.crt", ""}},
      {{"korvane.crt", "korvane.key"}, {"", "korvane.crt", "korvane.key"}},
      // Only the suite's own names count.
      {{"other.pem", "KORVANE.KEY"}, {}},
  };
  for (const Case& c : cases) {
    // The lookup in the set is exact, so "KORVANE.KEY" does not match on any platform, whatever
    // its file system does with case.
    const TClientCertFiles named =
        PresentCertFiles([&c](const QString& name) { return c.there.contains(name); });
    const QStringList there(c.there.begin(), c.there.end());
    EXPECT_EQ(named.root, c.named.root) << there.join(' ').toStdString();
    EXPECT_EQ(named.cert, c.named.cert) << there.join(' ').toStdString();
    EXPECT_EQ(named.key, c.named.key) << there.join(' ').toStdString();
  }
}

TEST(ClientCertFilesTest, TheFilesOfAFolderAreLookedForInIt) {
  TScratchDir dir;
  ASSERT_TRUE(dir.Write(QStringLiteral("korvane.key"), "key"));
  // CertFilesIn joins folder and name as they are, so the slash must be added here. The result
  // holds the bare name, not the path.
  const TClientCertFiles named = CertFilesIn(dir.path() + QStringLiteral("/"));
  EXPECT_EQ(named.root, QString());
  EXPECT_EQ(named.cert, QString());
  EXPECT_EQ(named.key, QStringLiteral("korvane.key"));
}

}  // namespace
