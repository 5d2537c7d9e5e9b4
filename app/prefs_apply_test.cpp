// The user's choice of settings folder and what a confirmed preferences dialog does
// with the settings files.
#include "app/prefs_apply.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/global_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/unicode_ini_file.h"

namespace {

// One registry file goes through the whole cycle: store a folder, read it back, forget it, then
// store a folder that was never created.
TEST(PrefsApply, TheChosenSettingsFolderIsStoredAndForgotten) {
  QTemporaryDir dir;
  // Both registry files lie in the temporary folder, which keeps the test away from the user's own
  // settings.
  const TRegistryStandIn registry(dir.filePath(QStringLiteral("registry.ini")),
                                  dir.filePath(QStringLiteral("machine.ini")));
  const QString chosen = dir.filePath(QStringLiteral("mine"));
  QDir().mkpath(chosen);
  // Written before the deletion, so that there is a neighbouring key it could wrongly take along.
  registry.writeString(TRegistryRoot::CurrentUser, QStringLiteral("Software\\Other"),
                       QStringLiteral("Keep"), QStringLiteral("1"));
  // The chosen path has no trailing "/", so the expected name also shows that the delimiter is
  // added; "/def/" must play no part yet.
  EXPECT_EQ(SetIniPathRegistry(chosen, QStringLiteral("/def/"), registry),
            chosen + QStringLiteral("/Korvane.ini"));
  EXPECT_EQ(ChosenIniPath(registry), chosen + QStringLiteral("/"));

  EXPECT_EQ(SetIniPathRegistry(QString(), QStringLiteral("/def/"), registry),
            QStringLiteral("/def/Korvane.ini"));
  QString value;
  EXPECT_FALSE(registry.readString(TRegistryRoot::CurrentUser, QString::fromLatin1(kRegistryKey),
                                   QString::fromLatin1(kIniPathValue), value));
  // Only the program's own key goes.
  EXPECT_TRUE(registry.readString(TRegistryRoot::CurrentUser, QStringLiteral("Software\\Other"),
                                  QStringLiteral("Keep"), value));

  // A chosen folder that is gone counts as none.
  SetIniPathRegistry(dir.filePath(QStringLiteral("gone")), QString(), registry);
  EXPECT_EQ(ChosenIniPath(registry), QString());
}

// Switches from the folder "old" to "new" with a change that is still unsaved, then reads the new
// file with separate objects.
TEST(PrefsApply, ANewSettingsFolderTakesBothFilesAlong) {
  QTemporaryDir dir;
  TProgramState state;
  TGlobalSettings settings(state);
  settings.DefTaskDir = dir.filePath(QStringLiteral("tasks/"));
  settings.ProgramTemp = dir.filePath(QStringLiteral("tmp/"));
  settings.ConfigFileName = dir.filePath(QStringLiteral("old/Korvane.cfg"));
  // Both folders are made here because ApplyPreferences copies files without creating their
  // folder.
  QDir().mkpath(dir.filePath(QStringLiteral("old")));
  QDir().mkpath(dir.filePath(QStringLiteral("new")));
  SetDefaultSettings(state.ProgramSettings, settings.DefTaskDir);
  settings.LoadFromIni(dir.filePath(QStringLiteral("old/Korvane.ini")));
  settings.SaveToIni();
  // Set after the save, so the old file does not hold 4321; a mere copy of it would fail the check
  // below.
  state.ProgramSettings.LogSettings.LogSize = 4321;

  const QString newIni = dir.filePath(QStringLiteral("new/Korvane.ini"));
  ApplyPreferences(settings, newIni, false);
  EXPECT_EQ(settings.IniName, newIni);
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("new/Korvane.cfg"))));
  // A second state and settings object start from the defaults, so 4321 can only come from the
  // file.
  TProgramState back;
  TGlobalSettings reread(back);
  reread.DefTaskDir = settings.DefTaskDir;
  reread.ProgramTemp = settings.ProgramTemp;
  SetDefaultSettings(back.ProgramSettings, settings.DefTaskDir);
  reread.LoadFromIni(newIni);
  EXPECT_EQ(back.ProgramSettings.LogSettings.LogSize, 4321);
  // The log of the program follows the settings file while no log folder is chosen.
  EXPECT_EQ(state.ProgramLogName, dir.filePath(QStringLiteral("new/Korvane.log")));
}

}  // namespace
