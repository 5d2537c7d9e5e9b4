#pragma once
// The start of kvrestore from its command line to its exit code: the settings folder
// (the program's own folder on a removable drive, else the "IniPath" value, else
// "Korvane6/" below the application-data folder), KvRestore.ini with its settings and
// histories, the private temporary folder "KvRest", and the command line over the
// settings. A start whose window cannot be shown says so in one line and ends with 1.
// Main thread.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "platform/volume_system.h"
#include "restore-program/restore_command_line.h"
#include "restore-program/restore_settings.h"

// Where kvrestore keeps its files.
struct TRestoreFolders {
  QString AppPath;   // "Korvane6/" below the application-data folder
  QString UserPath;  // the documents folder, with a trailing "/"
  QString IniName;   // KvRestore.ini
  QString CfgName;   // Korvane.cfg beside it
  QString LogName;   // KvRestore.log beside it
  QString TempDir;   // the private folder "KvRest", with a trailing "/"; empty when none
};

// Finds the folders; the settings folder is created, and a settings file of an earlier
// layout taken over, as for the other companion programs. The temporary folder is made
// private (0700) and emptied; TempDir stays empty when that fails. The program's own
// folder holds the settings when there is no application-data folder or the program
// lies on a USB drive, so that the settings travel with it.
TRestoreFolders FindRestoreFolders(const IVolumeSystem& volumes = DefaultVolumeSystem());

// Empties the temporary folder (the folder itself stays); nothing for an empty name.
void ClearRestoreTemp(const QString& tempDir);

// What the program starts with: its settings with the command line applied.
struct TRestoreStart {
  TRestoreFolders Folders;
  TRestoreSettings Settings;
  TRestoreCommandLine CommandLine;
};
TRestoreStart PrepareRestoreStart(const QStringList& args, const QDate& today);

// kvrestore where its window cannot be shown (no display; windowsError: why the
// window's module could not be loaded, empty when none was tried): the settings are
// read as for the window, one line goes to out, and the result is 1.
int RunRestoreProgram(const QStringList& args, std::FILE* out,
                      const QString& windowsError = QString());
