#include "foundation/system_info.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include "platform/testing/qt_printers.h"

namespace {

TEST(SystemInfo, TextFollowsThePatternOfTheVersionKind) {
  TSysVersionInfo modern;
  modern.Name = QStringLiteral("Windows 11");
  modern.SubVersion = QStringLiteral("23H2");
  modern.Build = 22631;
  modern.ProductType = 48;
  modern.IsX64 = true;
  EXPECT_EQ(SysVersionText(modern),
            QStringLiteral("Windows 11 Professional (Version 23H2, Build 22631, 64-bit Edition)"));

  TSysVersionInfo classic;
  classic.Name = QStringLiteral("Windows 7");
  classic.MajorVersion = 6;
  classic.MinorVersion = 1;
  classic.Build = 7601;
  EXPECT_EQ(SysVersionText(classic),
            QStringLiteral("Windows 7 (Version 6.1, Build 7601, 32-bit Edition)"));
  classic.ServicePackMajor = 1;
  EXPECT_EQ(SysVersionText(classic),
            QStringLiteral("Windows 7 - Service Pack 1 (Version 6.1, Build 7601, 32-bit Edition)"));
}

TEST(SystemInfo, DescribesTheRunningKernel) {
  utsname u{};
  ASSERT_EQ(uname(&u), 0);
  TSysVersionInfo info;
  ASSERT_TRUE(GetSysVersionInfo(info));
  EXPECT_EQ(info.SubVersion, QString::fromUtf8(u.release));
  EXPECT_EQ(GetDisplayVersion(), QString::fromUtf8(u.release));
  EXPECT_EQ(QStringLiteral("%1.%2.").arg(info.MajorVersion).arg(info.MinorVersion),
            QString::fromUtf8(u.release).section(QLatin1Char('.'), 0, 1) + QLatin1Char('.'));
  EXPECT_FALSE(info.Name.isEmpty());
  const QString text = GetWindowsVersionText();
  EXPECT_TRUE(text.startsWith(info.Name)) << text.toStdString();
  EXPECT_TRUE(
      text.contains(QStringLiteral("(Version ") + info.SubVersion + QStringLiteral(", Build ")))
      << text.toStdString();
}

TEST(SystemInfo, ReadsTheDistributionNameFromOsRelease) {
  struct TCase {
    const char* text;
    const char* name;
  } const cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"NAME=Fedora\nVERSION_ID=40\n", "Fedora"},
      {"PRETTY_NAME='Single quoted \\ text'\n", "Single quoted \\ text"},
      {"PRETTY_NAME=\"Escaped \\\"quote\\\" \\\\ and \\$\"\n", "Escaped \"quote\" \\ and $"},
      {"ID=arch\n", ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(OsReleaseName(QByteArray(c.text)), QString::fromUtf8(c.name)) << c.text;
}

TEST(SystemInfo, EditionNamesCarryALeadingBlank) {
  EXPECT_EQ(GetEditionName(48), QStringLiteral(" Professional"));
  EXPECT_EQ(GetEditionName(28), QStringLiteral(" Ultimate Edition"));
  EXPECT_EQ(GetEditionName(0xABCDABCD), QStringLiteral(" Unlicensed product"));
  EXPECT_EQ(GetEditionName(0), QString());
  EXPECT_EQ(GetEditionName(36), QString());
}

}  // namespace
