#pragma once
// The facts a program of the suite knows about itself from its first moment on:
// where its executable lies and what it is called, its settings sub-folder, its
// version block and version text, and a few standard user folders.
//
// The variables are set before main runs; change them only from the main thread
// at start-up (AppDataSubPath is set by the language set-up).
#include <QString>

#include "foundation/system_services.h"

// Folder of the running executable, with a trailing "/".
extern QString ProgramDir;
// File name of the executable without folder and extension ("korvane").
extern QString ProgramName;
// Relative settings sub-folder handed to the language set-up; empty until then.
extern QString AppDataSubPath;
// Filled by GetProgramInfo; its Comments then hold the program's version text.
extern TFileVersionInfo ProgramVersionInfo;

// The user's roaming application-data folder ($XDG_CONFIG_HOME), no trailing "/".
QString GetAppDataDir();
// GetAppDataDir + "/" + SubPath; with Create, all missing levels are created.
// ProgramDir when there is no application-data folder or it cannot be created.
QString GetAppDataSubDir(const QString& SubPath, bool Create);
QString GetDocumentsDir();
QString GetProgramFilesFolder();

// The translated "Version", a blank, and Version with one dot-separated part cut
// from its end for each of Parts below 4 ("6.3.2.0", 3 gives "Version 6.3.2";
// "6.3", 3 gives "Version 6").
QString VersionText(const QString& Version, int Parts);
QString ProgramVersionText(int Parts);

// Reads the executable's version block into ProgramVersionInfo (the defaults
// when it has none; DefName when it names no internal name), sets its Comments to
// ProgramVersionText(Parts), and gives Name = the internal name,
// VersionInParens = " (" + version text + ")", DateText = the executable's
// modification date in the user's short date format.
void GetProgramInfo(const QString& DefName, const QString& DefVersion, const QString& DefCopyright,
                    int Parts, QString& Name, QString& VersionInParens, QString& DateText);
// Title = Name + VersionInParens of GetProgramInfo.
void GetProgramTitle(const QString& DefName, const QString& DefVersion, const QString& DefCopyright,
                     QString& DateText, QString& Title, int Parts);
