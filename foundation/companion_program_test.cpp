#include "foundation/companion_program.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/program_environment.h"
#include "foundation/settings_folder.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_files.h"

namespace {

TEST(LocateMainProgram, ProgramFolderThenMachineValueNeverTheCurrentFolder) {
  QTemporaryDir dir;
  const QString programDir = dir.filePath(QStringLiteral("bin"));
  const QString other = dir.filePath(QStringLiteral("opt/korvane"));
  const QString cwdProgram = dir.filePath(QStringLiteral("cwd/korvane"));
  ASSERT_TRUE(QDir().mkpath(programDir) && QDir().mkpath(dir.filePath(QStringLiteral("opt"))) &&
              QDir().mkpath(dir.filePath(QStringLiteral("cwd"))));
  ASSERT_TRUE(WriteTestFile(other, "#!/bin/sh\n") && WriteTestFile(cwdProgram, "#!/bin/sh\n"));
  const QString machine = dir.filePath(QStringLiteral("machine.ini"));
  const TRegistryStandIn registry(dir.filePath(QStringLiteral("user.ini")), machine);
  const QString key = QString::fromLatin1(kRegistryKey);

  // A korvane in the folder one stands in is never taken.
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.filePath(QStringLiteral("cwd"))));
  // At this point bin is empty and no registry value is set, so the korvane in the current folder
  // is the only one a lookup could wrongly pick up.
  EXPECT_EQ(LocateMainProgram(programDir, registry), QString());

  // The machine's value counts only when it names an existing file.
  ASSERT_TRUE(registry.writeString(TRegistryRoot::LocalMachine, key, QStringLiteral("Program"),
                                   dir.filePath(QStringLiteral("gone/korvane"))));
  EXPECT_EQ(LocateMainProgram(programDir, registry), QString());
  ASSERT_TRUE(
      registry.writeString(TRegistryRoot::LocalMachine, key, QStringLiteral("Program"), other));
  EXPECT_EQ(LocateMainProgram(programDir, registry), other);
  // The user's file cannot redirect the program.
  ASSERT_TRUE(
      registry.writeString(TRegistryRoot::CurrentUser, key, QStringLiteral("Program"), cwdProgram));
  // Emptying the machine value leaves the user value as the only one that names an existing file.
  // An empty result then shows that the user root was not consulted as a fallback.
  ASSERT_TRUE(
      registry.writeString(TRegistryRoot::LocalMachine, key, QStringLiteral("Program"), QString()));
  EXPECT_EQ(LocateMainProgram(programDir, registry), QString());

  // The program's own folder comes first.
  ASSERT_TRUE(
      registry.writeString(TRegistryRoot::LocalMachine, key, QStringLiteral("Program"), other));
  // The machine value names an existing file again, so two valid candidates compete here and the
  // result shows which place wins.
  ASSERT_TRUE(WriteTestFile(programDir + QStringLiteral("/korvane"), "#!/bin/sh\n"));
  EXPECT_EQ(LocateMainProgram(programDir, registry), programDir + QStringLiteral("/korvane"));
  // The current folder belongs to the whole process, so tests that run later in it would otherwise
  // start inside the temporary folder.
  QDir::setCurrent(before);
}

TEST(CopySettingsFromAppData, TakesOverOnlyAMissingFile) {
  const QString appData = GetAppDataSubDir(QStringLiteral("Korvane6/"), true);
  // The content differs from the "mine" written further down, so reading target back tells which
  // of the two files survived.
  ASSERT_TRUE(WriteTestFile(appData + QStringLiteral("kvplaner.ini"), "old settings"));
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("kvplaner.ini"));

  // The file in that folder itself counts as taken over.
  EXPECT_TRUE(CopySettingsFromAppData(appData + QStringLiteral("kvplaner.ini")));
  // Nothing of that name there: nothing to take over.
  EXPECT_FALSE(CopySettingsFromAppData(dir.filePath(QStringLiteral("kvmon.ini"))));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("kvmon.ini"))));

  // This is the case that really copies: the application data folder has a file of target's name
  // and target does not exist yet.
  EXPECT_TRUE(CopySettingsFromAppData(target));
  EXPECT_EQ(ReadTestFile(target), QByteArray("old settings"));
  // An existing file is never overwritten.
  ASSERT_TRUE(WriteTestFile(target, "mine"));
  EXPECT_FALSE(CopySettingsFromAppData(target));
  EXPECT_EQ(ReadTestFile(target), QByteArray("mine"));
}

TEST(CompanionSettingsFolders, AppDataAndDocumentsWithDelimiters) {
  QString appData, documents;
  GetSettingsFolders(appData, documents);
  EXPECT_EQ(appData, GetAppDataDir() + QStringLiteral("/Korvane6/"));
  // Asking for the folder names must not create the folder as a side effect.
  EXPECT_FALSE(QFileInfo::exists(appData));
  EXPECT_TRUE(documents.endsWith(QLatin1Char('/')));
}

}  // namespace
