#pragma once
// What the companion programs (kvrestore, kvplaner, kvmon) need to find their way
// to the main program and to their settings. Main thread, at start-up; nothing
// here throws.
#include <QString>

#include "foundation/registry.h"

// The file name of the main program, beside the companion programs.
inline constexpr const char* kMainProgramFile = "korvane";
// The machine's registry value that an installer sets to the main program's path.
inline constexpr const char* kProgramValue = "Program";

// AppDataFolder: "Korvane6/" below the application-data folder (not created), or
// ProgramDir when there is none; DocumentsFolder: the user's documents folder with a
// trailing "/".
void GetSettingsFolders(QString& AppDataFolder, QString& DocumentsFolder);

// The path of the main program: "korvane" in programDir when that file exists, else
// the machine's "Program" value of "Software\Korvane6" when it names an existing
// file; empty otherwise. The current folder is never searched, so that a folder the
// user happens to stand in cannot supply the program that gets started.
QString LocateMainProgram(const QString& programDir,
                          const TRegistryStandIn& Registry = TRegistryStandIn());
// The same for the running program's own folder.
QString LocateMainProgram();

// The settings file of the running companion program: fileName (empty: the
// program's name + ".ini") in the settings folder (the user's "IniPath" value, else appPath;
// created when missing, appPath when it cannot be). A missing file is taken over first from appPath
// (CopySettingsFromAppData), else from the previous major version. A non-empty
// ownFolder is the settings folder instead: a program that carries its settings with it.
QString CompanionSettingsFile(const QString& appPath, const QString& fileName = QString(),
                              const QString& ownFolder = QString());

// Takes over a settings file that an earlier layout kept in "Korvane6/" below the
// application-data folder. True when SettingsFile is that very file, or when
// SettingsFile is missing and the file of the same name there exists; that file is
// then copied to SettingsFile with its time and permissions (a failed copy is
// ignored). False otherwise: the caller goes on with MigrateSettingsFile.
bool CopySettingsFromAppData(const QString& SettingsFile);
