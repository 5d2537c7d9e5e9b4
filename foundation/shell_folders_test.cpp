/*
 * Checks the folder mapping under a controlled environment: the XDG variables and HOME point into
 * a temporary folder, and the program-files variables are set or unset one by one, so the expected
 * paths do not depend on the machine.
 */
#include "foundation/shell_folders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"

namespace {

TEST(ShellFolders, MapFolderNumbersToTheXdgFolders) {
  QTemporaryDir dir;
  TScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
  TScopedEnv data("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
  TScopedEnv home("HOME", QFile::encodeName(dir.path()));
  EXPECT_EQ(GetShellFolder(CSIDL_APPDATA), dir.filePath(QStringLiteral("config")));
  // A flag above the low byte must not change the folder.
  EXPECT_EQ(GetShellFolder(CSIDL_APPDATA | 0x8000), dir.filePath(QStringLiteral("config")));
  EXPECT_EQ(GetShellFolder(CSIDL_STARTUP), dir.filePath(QStringLiteral("config/autostart")));
  EXPECT_EQ(GetShellFolder(CSIDL_LOCAL_APPDATA), dir.filePath(QStringLiteral("data")));
  EXPECT_EQ(GetShellFolder(CSIDL_PROGRAMS), dir.filePath(QStringLiteral("data/applications")));
  EXPECT_EQ(GetShellFolder(CSIDL_PROFILE), dir.path());
  EXPECT_EQ(GetShellFolder(CSIDL_FAVORITES), QString());
  // An id other than that of the downloads folder gives an empty path.
  EXPECT_EQ(GetKnownFolder(QUuid(QStringLiteral("{4C5C32FF-BB9D-43B0-B5B4-2D72E54EAAA4}"))),
            QString());
  EXPECT_FALSE(
      GetKnownFolder(QUuid(QStringLiteral("{374DE290-123F-4565-9164-39C4925E467B}"))).isEmpty());
}

TEST(ShellFolders, ProgramFilesKindsFallBackWithoutTheirVariables) {
  TScopedEnv x86 = TScopedEnv::Unset("ProgramFiles(x86)");
  TScopedEnv commonX86 = TScopedEnv::Unset("CommonProgramFiles(x86)");
  TScopedEnv w6432 = TScopedEnv::Unset("ProgramW6432");
  // The only variable of the four with a value, so kind 5 shows the environment winning while
  // kinds 2 to 4 show the fallback.
  TScopedEnv common("CommonProgramW6432", "/srv/common");
  // 0x80 | 1 loses its high bit and acts as kind 1; 17 passes the mask unchanged and ends in the
  // default.
  struct TCase {
    int kind;
    const char* folder;
  } const cases[] = {
      {0, "/opt"},        {1, "/usr/share"},        {2, "/opt"},  {3, "/usr/share"}, {4, "/opt"},
      {5, "/srv/common"}, {0x80 | 1, "/usr/share"}, {17, "/opt"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(GetProgramFilesDir(c.kind), QString::fromLatin1(c.folder)) << c.kind;
}

}  // namespace
