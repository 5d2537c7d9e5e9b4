#pragma once
// Where the suite keeps its files: the settings folder (with the user's or an
// installer's override in the registry stand-in), the move of a settings file from
// the previous major version, and the program's private temporary folder.
// Folders come back with a trailing "/". Nothing here throws.
#include <QString>

#include "foundation/registry.h"

// The registry key of this major version and its value naming the settings folder.
inline constexpr const char* kRegistryKey = "Software\\Korvane6";
inline constexpr const char* kIniPathValue = "IniPath";
// Sub-folders of the application-data folder: this major version's and the previous.
inline constexpr const char* kSettingsSubFolder = "Korvane6/";
inline constexpr const char* kPreviousSettingsSubFolder = "Korvane5/";
// Sub-folder of the temporary folder that the program uses.
inline constexpr const char* kTempSubFolder = "Kv/";

// AppDataFolder: "Korvane6/" below the application-data folder (not created), or
// ProgramDir when there is no application-data folder. DocumentsFolder and
// ProgramFilesFolder: the user's documents and the program-files folder, empty
// when unknown.
void GetSettingsFolders(QString& AppDataFolder, QString& DocumentsFolder,
                        QString& ProgramFilesFolder);

// Folder: the "IniPath" value of the user's "Software\Korvane6" key, or Default
// when the key or value is missing or empty.
void GetIniPathOverride(const QString& Default, QString& Folder,
                        const TRegistryStandIn& Registry = TRegistryStandIn());

// When SettingsFile does not exist and BaseFolder + "Korvane5/" holds a file of
// the same name, copies that file to SettingsFile (its permissions kept). Any
// failure is ignored.
void MigrateSettingsFile(const QString& BaseFolder, const QString& SettingsFile);

// Folder: Preferred (Fallback when Preferred is empty) after creating it with all
// parents; Fallback when it cannot be created.
void ForceFolder(const QString& Preferred, const QString& Fallback, QString& Folder);

// Folder: GetTempDir() + "Kv/", made a private folder of this user (mode 0700);
// GetTempDir() itself when that fails.
void GetTempFolder(QString& Folder);
