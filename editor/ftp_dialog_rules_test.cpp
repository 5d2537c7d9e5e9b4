/*
 * Pins the pure rules behind the FTP dialogs by calling them with literal values, with no window
 * or server involved. Each test covers one group of rules and builds its own data, so the tests
 * can run in any order. Table tests stream the input into the failure message, which tells the
 * failing row from the others.
 */
#include "editor/ftp_dialog_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(FtpDialogRules, ThePortFollowsTheKindOfTlsOnlyForPlainAndImplicit) {
  // The port is carried from call to call as a field would hold it: 2121 gives way to 990 for mode
  // 3, 990 stays through modes 2 and 1, and mode 0 resets it to 21.
  int port = 2121;
  port = FtpPortFor(3, port);
  EXPECT_EQ(port, 990);
  port = FtpPortFor(2, port);  // "Require (explicit)" keeps it
  EXPECT_EQ(port, 990);
  port = FtpPortFor(1, port);
  EXPECT_EQ(port, 990);
  EXPECT_EQ(FtpPortFor(0, port), 21);
  EXPECT_EQ(FtpPortTyped(0), 21);
  EXPECT_EQ(FtpPortTyped(2121), 2121);
}

TEST(FtpDialogRules, OffsetsAreWholeHoursStoredInMinutes) {
  // The rows for -90 and 59 fix the rounding toward zero: -90 gives -1 hour and is stored as -60,
  // where rounding down would give -2 and -120.
  const struct {
    int minutes, hours, stored;
  } cases[] = {{90, 1, 60}, {-90, -1, -60}, {59, 0, 0}, {720, 12, 720}, {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(OffsetHours(c.minutes), c.hours) << c.minutes;
    EXPECT_EQ(OffsetMinutes(OffsetHours(c.minutes)), c.stored) << c.minutes;
  }
}

TEST(FtpDialogRules, FoldersCaseAndProxy) {
  EXPECT_EQ(RemoteDirectory(QStringLiteral("\\backup\\pc1")), QStringLiteral("/backup/pc1"));
  EXPECT_EQ(FtpCaseMode(true, true, true), TTextChange::tcUpper);
  EXPECT_EQ(FtpCaseMode(false, true, true), TTextChange::tcLower);
  EXPECT_EQ(FtpCaseMode(true, false, false), TTextChange::tcNone);  // only backups change names
  TFtpProxyParams proxy;
  proxy.Server = QStringLiteral("proxy.lan");
  proxy.Port = 8021;
  EXPECT_EQ(ProxyText(true, proxy), QStringLiteral("proxy.lan:8021"));
  EXPECT_EQ(ProxyText(false, proxy), QString());
  EXPECT_EQ(ProxyMethodIndex(TFtpProxyType::fpcmNone), 0);
  EXPECT_EQ(ProxyMethodIndex(TFtpProxyType::fpcmUserHostFireWallID), 5);
  EXPECT_EQ(ProxyMethodOf(4), TFtpProxyType::fpcmTransparent);
}

TEST(FtpDialogRules, AProxyPortIsAnIntegerUpTo65535) {
  const struct {
    const char* text;
    bool ok;
    int port;
  } cases[] = {{"0", true, 0},    {"65535", true, 65535}, {"65536", false, 7},   {"-1", false, 7},
               {"21x", false, 7}, {"", false, 7},         {" 8021 ", true, 8021}};
  for (const auto& c : cases) {
    // 7 is a value no row parses to, so a refused text also proves that port was left untouched.
    int port = 7;
    EXPECT_EQ(ParseProxyPort(QString::fromLatin1(c.text), port), c.ok) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

TEST(FtpDialogRules, TheBrowsersAddressesAndResults) {
  EXPECT_EQ(FtpBaseAddress(0, QStringLiteral("h"), 21, false, QStringLiteral("bak")),
            QStringLiteral("ftp://h:21/bak"));
  EXPECT_EQ(FtpBaseAddress(2, QStringLiteral("::1"), 990, true, QStringLiteral("/bak")),
            QStringLiteral("ftps://[::1]:990/bak"));
  // "/a/b/" must lose its trailing slash before its last part, or the parent would come out as
  // "/a/b".
  const struct {
    const char *root, *parent;
  } ups[] = {{"/a/b", "/a"}, {"/a/b/", "/a"}, {"/a", "/"}, {"/", "/"}, {"a", "/"}};
  for (const auto& c : ups)
    EXPECT_EQ(FtpParentFolder(QString::fromLatin1(c.root)), QString::fromLatin1(c.parent))
        << c.root;
  EXPECT_EQ(FtpChosenFolder(QStringLiteral("/home/u"), QStringLiteral("bak/pc")),
            QStringLiteral("/home/u/bak/pc"));
  EXPECT_EQ(FtpChosenFolder(QStringLiteral("/home/u"), QString()), QStringLiteral("/home/u/"));
  EXPECT_EQ(FtpChosenFolder(QStringLiteral("/"), QStringLiteral("bak")), QStringLiteral("/bak"));
}

}  // namespace
