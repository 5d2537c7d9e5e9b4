/*
 * Works out the suite's folders and brings an older settings file forward. Results go back through
 * reference parameters. GetSettingsFolders and GetIniPathOverride only look up and join paths,
 * while ForceFolder and GetTempFolder may create folders, and MigrateSettingsFile may create a
 * file.
 */
#include "foundation/settings_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/file_copy.h"
#include "foundation/foundation_logging.h"
#include "foundation/handle_stream.h"
#include "foundation/path_utils.h"
#include "foundation/program_environment.h"
#include "platform/file_system.h"
#include "platform/private_folder.h"

namespace {
constexpr std::int32_t kMigrationBuffer = 256 * 1024;
}  // namespace

void GetSettingsFolders(QString& AppDataFolder, QString& DocumentsFolder,
                        QString& ProgramFilesFolder) {
  const QString appData = GetAppDataDir();
  AppDataFolder = appData.isEmpty()
                      ? ProgramDir
                      : AddPathDelimiter(appData) + QString::fromLatin1(kSettingsSubFolder);
  DocumentsFolder = AddPathDelimiter(GetDocumentsDir());
  ProgramFilesFolder = AddPathDelimiter(GetProgramFilesFolder());
}

void GetIniPathOverride(const QString& Default, QString& Folder, const TRegistryStandIn& Registry) {
  QString value;
  if (Registry.readString(TRegistryRoot::CurrentUser, QString::fromLatin1(kRegistryKey),
                          QString::fromLatin1(kIniPathValue), value) &&
      !value.isEmpty())
    Folder = AddPathDelimiter(value);
  else
    Folder = Default;
}

void MigrateSettingsFile(const QString& BaseFolder, const QString& SettingsFile) {
  // An existing file wins, so repeated calls cannot replace newer settings with the old ones.
  if (QFileInfo::exists(SettingsFile)) return;
  const QString previous = AddPathDelimiter(BaseFolder) +
                           QString::fromLatin1(kPreviousSettingsSubFolder) +
                           QFileInfo(SettingsFile).fileName();
  // Also turns away a folder that happens to bear the file's name.
  if (!QFileInfo(previous).isFile()) return;
  try {
    CopyFileExt(RealFileSystem(), previous, SettingsFile, -1, kMigrationBuffer);
    // A settings file may hold stored passwords: it keeps its owner-only access.
    CopyFilePermissions(previous, SettingsFile);
  } catch (const EExtFileStreamError& e) {
    // The failure ends in the log, and the caller goes on without hearing of it.
    qCWarning(lcFoundation) << "settings file not migrated:" << e.what();
  }
}

void ForceFolder(const QString& Preferred, const QString& Fallback, QString& Folder) {
  const QString wanted = Preferred.isEmpty() ? Fallback : Preferred;
  // The empty test comes first, so mkpath is not asked to create an empty path. It also succeeds
  // for a folder that already exists. Fallback is created only when Preferred is empty; after a
  // failed Preferred it is returned as it is.
  Folder = !wanted.isEmpty() && QDir().mkpath(wanted) ? wanted : Fallback;
}

void GetTempFolder(QString& Folder) {
  const QString base = GetTempDir();
  // Joined without AddPathDelimiter, so this relies on GetTempDir() ending in "/".
  const QString own = base + QString::fromLatin1(kTempSubFolder);
  Folder = MakePrivateFolder(own) ? own : base;
}
