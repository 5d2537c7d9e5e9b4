/*
 * Locates the main program and the settings file for the companion programs. Both searches go
 * through candidates in a fixed order and take the first that fits; the settings search may also
 * create the folder and bring in an older file on the way.
 */
#include "foundation/companion_program.h"

#include <QFileInfo>

#include "foundation/file_copy.h"
#include "foundation/foundation_logging.h"
#include "foundation/handle_stream.h"
#include "foundation/path_utils.h"
#include "foundation/program_environment.h"
#include "foundation/settings_folder.h"
#include "platform/file_system.h"

namespace {
constexpr std::int32_t kCopyBuffer = 0x40000;

// Asks for a file, so a folder that happens to be called "korvane" is not taken for the program.
bool IsExistingFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }
}  // namespace

void GetSettingsFolders(QString& AppDataFolder, QString& DocumentsFolder) {
  QString programFiles;
  GetSettingsFolders(AppDataFolder, DocumentsFolder, programFiles);
}

QString LocateMainProgram(const QString& programDir, const TRegistryStandIn& Registry) {
  if (!programDir.isEmpty()) {
    const QString own = AddPathDelimiter(programDir) + QString::fromLatin1(kMainProgramFile);
    if (IsExistingFile(own)) return own;
  }
  QString value;
  if (Registry.readString(TRegistryRoot::LocalMachine, QString::fromLatin1(kRegistryKey),
                          QString::fromLatin1(kProgramValue), value) &&
      IsExistingFile(value))
    return value;
  return {};
}

QString LocateMainProgram() { return LocateMainProgram(ProgramDir); }

bool CopySettingsFromAppData(const QString& SettingsFile) {
  const QString source =
      AddPathDelimiter(GetAppDataSubDir(QString::fromLatin1(kSettingsSubFolder), false)) +
      QFileInfo(SettingsFile).fileName();
  // Compares absolute paths before looking at the disk: when both are the same file the answer is
  // true even if it does not exist yet, and the caller then skips the migration.
  if (QFileInfo(source).absoluteFilePath() == QFileInfo(SettingsFile).absoluteFilePath())
    return true;
  // An existing settings file is never overwritten.
  if (QFileInfo::exists(SettingsFile) || !QFileInfo(source).isFile()) return false;
  // Permissions are copied only once the copy has succeeded. A copy that throws is logged, and the
  // result is still true.
  try {
    CopyFileExt(RealFileSystem(), source, SettingsFile, -1, kCopyBuffer);
    // A settings file may hold stored passwords: it keeps its owner-only access.
    CopyFilePermissions(source, SettingsFile);
  } catch (const EExtFileStreamError& e) {
    qCWarning(lcFoundation) << "settings file not taken over:" << e.what();
  }
  return true;
}

QString CompanionSettingsFile(const QString& appPath, const QString& fileName,
                              const QString& ownFolder) {
  QString folder = ownFolder;
  // A given ownFolder is used as it stands: neither the user's override nor the folder creation
  // below applies to it.
  if (folder.isEmpty()) {
    GetIniPathOverride(appPath, folder);
    ForceFolder(folder, appPath, folder);
  }
  const QString iniName = AddPathDelimiter(folder) +
                          (fileName.isEmpty() ? ProgramName + QStringLiteral(".ini") : fileName);
  // The order matters: an existing file ends the search, then the application-data copy is tried,
  // and the migration runs only if that returns false. The path is returned even when no file was
  // found to take over.
  if (!QFileInfo::exists(iniName) && !CopySettingsFromAppData(iniName))
    MigrateSettingsFile(GetAppDataDir(), iniName);
  return iniName;
}
