#pragma once
// Special folders of the user and the system, named by their classic folder
// numbers and known-folder ids, as the XDG base and user folders give them.
// Folders without a counterpart on Linux come back empty. Paths carry no trailing
// "/". Thread-safe.
#include <QString>
#include <QStringList>
#include <QUuid>

constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PROGRAMS = 0x0002;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_FAVORITES = 0x0006;
constexpr int CSIDL_STARTUP = 0x0007;
constexpr int CSIDL_STARTMENU = 0x000b;
constexpr int CSIDL_MYMUSIC = 0x000d;
constexpr int CSIDL_MYVIDEO = 0x000e;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_FONTS = 0x0014;
constexpr int CSIDL_APPDATA = 0x001a;
constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_MYPICTURES = 0x0027;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_PROGRAM_FILES_COMMON = 0x002b;

// {374DE290-123F-4565-9164-39C4925E467B}
inline const QUuid FOLDERID_Downloads{0x374de290, 0x123f, 0x4565, 0x91, 0x64, 0x39,
                                      0xc4,       0x92,   0x5e,   0x46, 0x7b};

// The folder of a classic folder number (flags above the low byte are ignored):
// desktop, documents, music, pictures, videos, home, fonts as the XDG user folders;
// roaming application data = $XDG_CONFIG_HOME, local application data =
// $XDG_DATA_HOME, common application data = the last $XDG_CONFIG_DIRS entry;
// start-up = $XDG_CONFIG_HOME/autostart; programs and start menu = the user's
// applications folder; program files = "/opt", common files = "/usr/share".
// Empty for every other number.
QString GetShellFolder(int Csidl);

// The folder of a known-folder id; only the downloads folder has one here.
QString GetKnownFolder(const QUuid& FolderId);

// Program-files folders by kind (masked to its low 7 bits): 1 the common files,
// 2 to 5 the environment variables "ProgramFiles(x86)", "CommonProgramFiles(x86)",
// "ProgramW6432", "CommonProgramW6432" when set, else the program-files (kinds
// 2, 4) or common-files (3, 5) folder; every other kind the program-files folder.
QString GetProgramFilesDir(int Kind);

// Desktops watch their folder themselves: nothing needs telling.
void RefreshDesktop();

// Desktop libraries (groups of folders shown as one) do not exist on Linux: false.
bool GetLibraryFolders(const QString& LibraryName, QStringList& List);
