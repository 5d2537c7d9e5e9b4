/*
 * Keeps the user's settings folder under one per-user registry key and switches the running
 * program to another settings file. ChosenIniPath reads what SetIniPathRegistry wrote, while
 * ApplyPreferences leaves the registry alone and works on the file name it is given.
 */
#include "app/prefs_apply.h"

#include <QFile>
#include <QFileInfo>

#include "app/command_line.h"
#include "app/global_settings.h"
#include "foundation/path_utils.h"
#include "foundation/settings_folder.h"

namespace {

const QString kKey = QString::fromLatin1(kRegistryKey);

// Copies from to to, replacing to; nothing when from is missing.
void CopyReplacing(const QString& from, const QString& to) {
  // Equal names must stop here, since the removal below would delete the source itself.
  if (!QFileInfo::exists(from) || from == to) return;
  // QFile::copy does not overwrite an existing file, so the old target has to go first.
  QFile::remove(to);
  QFile::copy(from, to);
}

}  // namespace

QString ChosenIniPath(const TRegistryStandIn& registry) {
  QString folder;
  // A stored folder that is missing is not erased; it counts again once it exists.
  if (!registry.readString(TRegistryRoot::CurrentUser, kKey, QString::fromLatin1(kIniPathValue),
                           folder) ||
      folder.isEmpty() || !QFileInfo(folder).isDir())
    return QString();
  return AddPathDelimiter(folder);
}

QString SetIniPathRegistry(const QString& folder, const QString& defaultFolder,
                           const TRegistryStandIn& registry) {
  if (folder.isEmpty())
    registry.deleteKey(TRegistryRoot::CurrentUser, kKey);
  else
    registry.writeString(TRegistryRoot::CurrentUser, kKey, QString::fromLatin1(kIniPathValue),
                         AddPathDelimiter(folder));
  return AddPathDelimiter(folder.isEmpty() ? defaultFolder : folder) +
         QString::fromLatin1(kSettingsBaseName) + QStringLiteral(".ini");
}

void ApplyPreferences(TGlobalSettings& settings, const QString& newIniName, bool updateChanged) {
  if (!newIniName.isEmpty() && newIniName != settings.IniName) {
    const QString newConfig = ReplaceExt(newIniName, QStringLiteral("cfg"));
    // Both copies need the old names as their sources, so they come before the two assignments
    // below.
    if (!settings.ConfigFileName.isEmpty()) CopyReplacing(settings.ConfigFileName, newConfig);
    CopyReplacing(settings.IniName, newIniName);
    settings.ConfigFileName = newConfig;
    settings.IniName = newIniName;
  }
  if (updateChanged) settings.SaveUpdateSettings();
  settings.SaveToIni();
  settings.ApplyFolders();
}
