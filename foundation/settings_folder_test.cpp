#include "foundation/settings_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/program_environment.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/test_files.h"

namespace {

// A file that cannot be opened gives "<missing>", which keeps it apart from an empty file in
// comparisons.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(Registry, ReadsAndWritesValuesOfKeysInTheIniFiles) {
  QTemporaryDir dir;
  // Neither "etc" nor "user/korvane" exists yet: the first read has to cope with a missing file,
  // and the first write has to create the folders above its file.
  const QString machine = dir.filePath(QStringLiteral("etc/registry.ini"));
  const TRegistryStandIn registry(dir.filePath(QStringLiteral("user/korvane/registry.ini")),
                                  machine);
  const QString key = QStringLiteral("Software\\Korvane6");
  QString value = QStringLiteral("untouched");
  EXPECT_FALSE(
      registry.readString(TRegistryRoot::CurrentUser, key, QStringLiteral("IniPath"), value));
  // A failed read must leave the caller's text alone, so a default can be put there beforehand.
  EXPECT_EQ(value, QStringLiteral("untouched"));

  ASSERT_TRUE(registry.writeString(TRegistryRoot::CurrentUser, key, QStringLiteral("IniPath"),
                                   QStringLiteral("/home/ann/Einstellungen ä/")));
  // Asks for "iniPATH" after writing "IniPath", since value names match whatever their case. The
  // "ä" shows that text beyond ASCII survives the round trip.
  ASSERT_TRUE(
      registry.readString(TRegistryRoot::CurrentUser, key, QStringLiteral("iniPATH"), value));
  EXPECT_EQ(value, QStringLiteral("/home/ann/Einstellungen ä/"));
  // The two roots are kept in separate files, so a value written for the user is not found under
  // the machine.
  EXPECT_FALSE(
      registry.readString(TRegistryRoot::LocalMachine, key, QStringLiteral("IniPath"), value));

  // A file an administrator wrote by hand, in UTF-8, keeps its form when written.
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("etc"))));
  // The line feeds, the comment and the blanks around "=" are all deliberate; the comparison after
  // the write shows which of them are kept.
  ASSERT_TRUE(WriteTestFile(
      machine, "; installed by the package\n[Software\\Korvane6]\nProgram = /usr/bin/korvane\n"));
  ASSERT_TRUE(
      registry.readString(TRegistryRoot::LocalMachine, key, QStringLiteral("Program"), value));
  EXPECT_EQ(value, QStringLiteral("/usr/bin/korvane"));
  ASSERT_TRUE(registry.writeString(TRegistryRoot::LocalMachine, key, QStringLiteral("Lang"),
                                   QStringLiteral("de")));
  // Line ends become CR LF, while the comment and the spacing of "Program = " stay. The new entry
  // is added at the end of its section without blanks.
  EXPECT_EQ(ReadAll(machine), QByteArray("; installed by the package\r\n[Software\\Korvane6]\r\n"
                                         "Program = /usr/bin/korvane\r\nLang=de\r\n"));
}

TEST(SettingsFolder, IniPathOverrideNeedsANonEmptyValue) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("registry.ini"));
  const TRegistryStandIn registry(file, dir.filePath(QStringLiteral("machine.ini")));
  const QString def = QStringLiteral("/default/");
  // The rows go from no file through the wrong key, a missing value and an empty value to two
  // valid ones. "/srv/kv" gains its final "/", and "/srv/kv/" does not get a second one. The last
  // row also has the key and value names in lower case.
  struct TCase {
    const char* content;  // nullptr: no file
    const char* expected;
  } const cases[] = {
      {nullptr, "/default/"},
      {"[Software\\Other]\nIniPath=/x/\n", "/default/"},
      {"[Software\\Korvane6]\nProgram=/y\n", "/default/"},
      {"[Software\\Korvane6]\nIniPath=\n", "/default/"},
      {"[Software\\Korvane6]\nIniPath=/srv/kv\n", "/srv/kv/"},
      {"[software\\korvane6]\ninipath=/srv/kv/\n", "/srv/kv/"},
  };
  for (const TCase& c : cases) {
    // Each row starts without a file, so nothing is left from the row before. The registry object
    // is built once, ahead of the loop, and must therefore see the file as it is at each call.
    QFile::remove(file);
    if (c.content) {
      ASSERT_TRUE(WriteTestFile(file, c.content));
    }
    QString folder;
    GetIniPathOverride(def, folder, registry);
    EXPECT_EQ(folder, QString::fromUtf8(c.expected)) << (c.content ? c.content : "no file");
  }
}

TEST(SettingsFolder, FoldersComeFromTheXdgFolders) {
  QTemporaryDir dir;
  TScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
  QString appData, documents, programFiles;
  GetSettingsFolders(appData, documents, programFiles);
  EXPECT_EQ(appData, dir.filePath(QStringLiteral("config/Korvane6/")));
  // Only the path is worked out here; creating the folder is left to others.
  EXPECT_FALSE(QFileInfo::exists(appData));
  // The documents folder depends on the machine running the test, so only its ending is checked.
  EXPECT_TRUE(documents.endsWith(QLatin1Char('/')));
  EXPECT_EQ(programFiles, QStringLiteral("/opt/"));
}

TEST(SettingsFolder, MigratesOnlyWhenTheNewFileIsMissing) {
  QTemporaryDir dir;
  const QString base = dir.path();
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Korvane5"))));
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Korvane6"))));
  ASSERT_TRUE(WriteTestFile(dir.filePath(QStringLiteral("Korvane5/Korvane.ini")), "old"));
  // Mode 0600 is narrower than what a new file gets under a common umask such as 022 (0644), so
  // the later mode check can tell a copied mode from a default one.
  ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("Korvane5/Korvane.ini")),
                                    QFile::ReadOwner | QFile::WriteOwner));
  const QString settings = dir.filePath(QStringLiteral("Korvane6/Korvane.ini"));

  MigrateSettingsFile(base, settings);
  EXPECT_EQ(ReadAll(settings), QByteArray("old"));
  EXPECT_EQ(FileModeOf(settings), 0600u);

  // Old and new files now differ, so a second migration that overwrote the target would bring back
  // "old".
  ASSERT_TRUE(WriteTestFile(settings, "new"));
  MigrateSettingsFile(base, settings);
  EXPECT_EQ(ReadAll(settings), QByteArray("new"));

  const QString other = dir.filePath(QStringLiteral("Korvane6/Other.ini"));
  MigrateSettingsFile(base, other);  // nothing to migrate
  EXPECT_FALSE(QFileInfo::exists(other));
}

TEST(SettingsFolder, ForceFolderFallsBackWhenCreationFails) {
  QTemporaryDir dir;
  // A plain file stands where a folder would be needed, so creating "file/sub/" must fail whatever
  // rights the test runs with.
  ASSERT_TRUE(WriteTestFile(dir.filePath(QStringLiteral("file")), "x"));
  const QString fallback = dir.filePath(QStringLiteral("fallback/"));
  QString folder;
  ForceFolder(dir.filePath(QStringLiteral("a/b/")), fallback, folder);
  EXPECT_EQ(folder, dir.filePath(QStringLiteral("a/b/")));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  ForceFolder(dir.filePath(QStringLiteral("file/sub/")), fallback, folder);
  EXPECT_EQ(folder, fallback);
  // An empty Preferred makes the fallback the wanted folder, and this call is the one that creates
  // it, as the last check confirms.
  ForceFolder(QString(), fallback, folder);
  EXPECT_EQ(folder, fallback);
  EXPECT_TRUE(QFileInfo(fallback).isDir());
}

TEST(SettingsFolder, TempFolderIsPrivateOrTheTemporaryFolderItself) {
  QTemporaryDir dir;
  const QString runtime = dir.filePath(QStringLiteral("run"));
  ASSERT_TRUE(QDir().mkdir(runtime));
  // mkdir leaves the mode to the umask, so the private mode is set explicitly.
  ASSERT_EQ(chmod(QFile::encodeName(runtime).constData(), 0700), 0);
  TScopedEnv env("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  QString folder;
  GetTempFolder(folder);
  EXPECT_EQ(folder, runtime + QStringLiteral("/Kv/"));
  EXPECT_EQ(FileModeOf(folder), 0700u);

  // Something planted under the name: the temporary folder itself is used.
  ASSERT_TRUE(QDir(folder).removeRecursively());
  // The folder made by the first call had to go before a plain file could take its name. With the
  // file in place no folder can be made there, and the base comes back with its "/".
  ASSERT_TRUE(WriteTestFile(runtime + QStringLiteral("/Kv"), "planted"));
  GetTempFolder(folder);
  EXPECT_EQ(folder, runtime + QLatin1Char('/'));
}

}  // namespace
