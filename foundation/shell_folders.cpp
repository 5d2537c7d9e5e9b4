/*
 * Translates classic folder numbers, a known-folder id and program-files kinds into Linux paths.
 * GetShellFolder does the main work: it asks QStandardPaths for most folders and has fixed paths
 * for the program folders. GetProgramFilesDir falls back on it when an environment variable gives
 * nothing. An empty string means that there is no such folder, so test for it before joining a
 * name to the result.
 */
#include "foundation/shell_folders.h"

#include <QStandardPaths>

namespace {

QString Writable(QStandardPaths::StandardLocation location) {
  return QStandardPaths::writableLocation(location);
}

}  // namespace

QString GetShellFolder(int Csidl) {
  // 0x801a, for example, is handled as 0x1a, CSIDL_APPDATA.
  switch (Csidl & 0xff) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
      return Writable(QStandardPaths::DesktopLocation);
    case CSIDL_PERSONAL:
      return Writable(QStandardPaths::DocumentsLocation);
    case CSIDL_MYMUSIC:
      return Writable(QStandardPaths::MusicLocation);
    case CSIDL_MYVIDEO:
      return Writable(QStandardPaths::MoviesLocation);
    case CSIDL_MYPICTURES:
      return Writable(QStandardPaths::PicturesLocation);
    case CSIDL_PROFILE:
      return Writable(QStandardPaths::HomeLocation);
    case CSIDL_FONTS:
      return Writable(QStandardPaths::FontsLocation);
    case CSIDL_APPDATA:
      return Writable(QStandardPaths::GenericConfigLocation);
    case CSIDL_LOCAL_APPDATA:
      return Writable(QStandardPaths::GenericDataLocation);
    case CSIDL_STARTUP: {
      const QString config = Writable(QStandardPaths::GenericConfigLocation);
      // Without the test, a missing configuration folder would turn into "/autostart" at the root.
      return config.isEmpty() ? QString() : config + QStringLiteral("/autostart");
    }
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU:
      return Writable(QStandardPaths::ApplicationsLocation);
    case CSIDL_COMMON_APPDATA: {
      const QStringList all =
          QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
      // The user's own folder comes first in the list and the system ones follow. A single entry
      // is therefore the user's, and must not pass for the common folder.
      return all.size() > 1 ? all.last() : QString();
    }
    case CSIDL_PROGRAM_FILES:
      return QStringLiteral("/opt");
    case CSIDL_PROGRAM_FILES_COMMON:
      return QStringLiteral("/usr/share");
    default:
      return QString();
  }
}

QString GetKnownFolder(const QUuid& FolderId) {
  if (FolderId == FOLDERID_Downloads) return Writable(QStandardPaths::DownloadLocation);
  return QString();
}

QString GetProgramFilesDir(int Kind) {
  const auto fromEnv = [](const char* name, int fallback) {
    const QString value = qEnvironmentVariable(name);
    // A variable that is set but empty counts as unset.
    return value.isEmpty() ? GetShellFolder(fallback) : value;
  };
  switch (Kind & 0x7f) {
    case 1:
      return GetShellFolder(CSIDL_PROGRAM_FILES_COMMON);
    case 2:
      return fromEnv("ProgramFiles(x86)", CSIDL_PROGRAM_FILES);
    case 3:
      return fromEnv("CommonProgramFiles(x86)", CSIDL_PROGRAM_FILES_COMMON);
    case 4:
      return fromEnv("ProgramW6432", CSIDL_PROGRAM_FILES);
    case 5:
      return fromEnv("CommonProgramW6432", CSIDL_PROGRAM_FILES_COMMON);
    default:
      return GetShellFolder(CSIDL_PROGRAM_FILES);
  }
}

void RefreshDesktop() {}

bool GetLibraryFolders(const QString& LibraryName, QStringList& List) {
  // List is left as the caller passed it, not cleared.
  Q_UNUSED(LibraryName);
  Q_UNUSED(List);
  return false;
}
