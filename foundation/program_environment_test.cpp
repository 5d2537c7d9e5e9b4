/*
 * Runs against the real test binary and a temporary folder, so the executable path and the version
 * block are genuine. The expected texts hold the English "Version", so they rely on Tr leaving
 * that word unchanged. GetProgramInfo writes the shared ProgramVersionInfo, which keeps its values
 * for tests that run later in the same process.
 */
#include "foundation/program_environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/program_info.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/test_files.h"

namespace {

TEST(ProgramEnvironment, VersionTextCutsOnePartForEachPartBelowFour) {
  struct TCase {
    const char* version;
    int parts;
    const char* expected;
  } const cases[] = {
      {"6.3.2.0", 3, "Version 6.3.2"}, {"6.3.2.0", 4, "Version 6.3.2.0"},
      {"6.3.2.0", 2, "Version 6.3"},   {"6.3", 3, "Version 6"},
      {"6.3", 1, "Version 6"},         {"6.3.2.0", 9, "Version 6.3.2.0"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(VersionText(QString::fromLatin1(c.version), c.parts), QString::fromLatin1(c.expected))
        << c.version << " " << c.parts;
}

TEST(ProgramEnvironment, KnowsItsExecutable) {
  const QFileInfo self(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
  EXPECT_EQ(ProgramDir, self.absolutePath() + QLatin1Char('/'));
  // Tied to the name of the test binary; renaming that target means changing this text.
  EXPECT_EQ(ProgramName, QStringLiteral("kv_foundation_tests"));
}

TEST(ProgramEnvironment, ProgramInfoTakesTheVersionBlockAndTheCallersName) {
  QString name, versionInParens, dateText, title;
  GetProgramInfo(QStringLiteral("KvTest"), QStringLiteral("1.2.3.4"), QStringLiteral("(c)"), 2,
                 name, versionInParens, dateText);
  const QString version = QString::fromLatin1(kv::kVersionText);
  EXPECT_EQ(name, QStringLiteral("KvTest"));
  EXPECT_EQ(ProgramVersionInfo.Version, version);
  EXPECT_EQ(versionInParens, QStringLiteral(" (") + VersionText(version, 2) + QLatin1Char(')'));
  EXPECT_EQ(ProgramVersionInfo.Comments, VersionText(version, 2));
  EXPECT_FALSE(dateText.isEmpty());

  // Empty defaults do no harm here, since the version comes from the block.
  GetProgramTitle(QStringLiteral("KvTest"), QString(), QString(), dateText, title, 3);
  EXPECT_EQ(title, QStringLiteral("KvTest (") + VersionText(version, 3) + QLatin1Char(')'));
}

TEST(ProgramEnvironment, AppDataSubDirFallsBackToTheProgramFolder) {
  QTemporaryDir dir;
  TScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
  EXPECT_EQ(GetAppDataDir(), dir.path());
  const QString wanted = dir.path() + QStringLiteral("/Korvane6/sub/");
  EXPECT_EQ(GetAppDataSubDir(QStringLiteral("Korvane6/sub/"), true), wanted);
  EXPECT_TRUE(QFileInfo(wanted).isDir());
  // With Create false the path comes back although nothing has made the folder.
  EXPECT_EQ(GetAppDataSubDir(QStringLiteral("Other/"), false),
            dir.path() + QStringLiteral("/Other/"));

  // A file where the folder should be: it cannot be created.
  ASSERT_TRUE(WriteTestFile(dir.filePath(QStringLiteral("blocked")), QByteArray()));
  // mkpath fails because "blocked" is a regular file, which leads to the fallback.
  EXPECT_EQ(GetAppDataSubDir(QStringLiteral("blocked/Korvane6/"), true), ProgramDir);
}

}  // namespace
