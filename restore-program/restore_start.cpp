/*
 * Prepares a start of the program: it finds the folders, reads the settings found there, then
 * parses the command line with the stored mode as a default. Each step needs the result of the one
 * before. Without a window, the run ends with a message and an exit code of 1.
 */
#include "restore-program/restore_start.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/companion_program.h"
#include "foundation/drives.h"
#include "foundation/file_tree.h"
#include "foundation/path_utils.h"
#include "foundation/program_environment.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "platform/private_folder.h"

namespace {

const QString kFileStem = QStringLiteral("KvRestore");

}  // namespace

// Besides finding paths, this empties the temporary folder, so whatever an earlier run left there
// is gone after the call.
TRestoreFolders FindRestoreFolders(const IVolumeSystem& volumes) {
  TRestoreFolders f;
  GetSettingsFolders(f.AppPath, f.UserPath);
  // With no settings folder, or with the program on a USB drive, the program's own folder is
  // offered as a place for the settings.
  const bool travels =
      f.AppPath.isEmpty() || (!ProgramDir.isEmpty() && IsUsbDrive(ProgramDir, volumes));
  f.IniName = CompanionSettingsFile(f.AppPath, kFileStem + QStringLiteral(".ini"),
                                    travels ? ProgramDir : QString());
  // The cfg and the log follow the folder the ini was found in, so the three stay together.
  const QString folder = AddPathDelimiter(QFileInfo(f.IniName).path());
  f.CfgName = folder + QStringLiteral("Korvane.cfg");
  f.LogName = folder + kFileStem + QStringLiteral(".log");
  const QString base = PrivateTempBase();
  // TempDir is set only once the private folder has been made; until then there is nothing to
  // clear.
  if (!base.isEmpty() && MakePrivateFolder(base + QStringLiteral("KvRest"))) {
    f.TempDir = base + QStringLiteral("KvRest/");
    ClearRestoreTemp(f.TempDir);
  }
  return f;
}

void ClearRestoreTemp(const QString& tempDir) {
  // An empty name means that no temporary folder was made, and must not reach DeleteDirectory.
  if (!tempDir.isEmpty()) DeleteDirectory(tempDir, false);
}

TRestoreStart PrepareRestoreStart(const QStringList& args, const QDate& today) {
  TRestoreStart start;
  start.Folders = FindRestoreFolders();
  start.Settings = ReadRestoreSettingsFile(start.Folders.IniName, start.Folders.CfgName,
                                           start.Folders.UserPath, today);
  start.CommandLine =
      ParseRestoreCommandLine(args, start.Settings.Mode, QDir::currentPath(),
                              [](const QString& d) { return QFileInfo(d).isDir(); });
  return start;
}

int RunRestoreProgram(const QStringList& args, std::FILE* out, const QString& windowsError) {
  const TRestoreStart start = PrepareRestoreStart(args, QDate::currentDate());
  ClearRestoreTemp(start.Folders.TempDir);
  // Every restore of kvrestore is chosen in its window.
  const QString line =
      windowsError.isEmpty()
          ? Tr("kvrestore: the restore window is not available without a display; use \"korvane "
               "-restore\" "
               "with a restore task to restore without a window.")
          : SafeFormat(Tr("kvrestore: the restore window is not available (%s)."), windowsError);
  // Converted to the local 8-bit encoding, since out takes bytes.
  std::fputs((line + u'\n').toLocal8Bit().constData(), out);
  return 1;
}
