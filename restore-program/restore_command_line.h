#pragma once
// kvrestore's command line: the source kind, zip mode, dark mode, the start folder of
// "path:" and the files to select or the archive to list. Pure apart from the test
// whether the "path:" folder exists, which the caller passes in; any thread.
//
// A parameter that begins with "-" is an option; one that begins with "/" is an option
// only when the word up to its first ":" holds no further "/" and abbreviates one of
// the keywords (so "/home/me/a.gz" is a file). The keywords are tried in the order dir,
// sched, zip, path, dark, and the first that the word abbreviates wins: "-d" is dir,
// "-da" dark. "-" alone is dir; "/" alone is the root folder. An empty parameter is
// skipped, and options nobody knows are ignored.
#include <QString>
#include <QStringList>
#include <functional>

// Source kinds of the directory page (key Mode of the settings).
inline constexpr int kSourceSelectedFiles = 0;
inline constexpr int kSourceWholeDir = 1;
inline constexpr int kSourceSchedule = 2;

struct TRestoreCommandLine {
  int RMode = kSourceWholeDir;  // the settings' value unless a parameter was given
  bool ZipMode = false;         // start on the zip page
  bool SingleZip = false;       // "Single zip archive" is to be chosen
  bool Dark = false;
  QString PathDir;       // the folder of "path:", as given
  QString ZipArchive;    // the archive box's text, empty when not set
  QString Source;        // the start folder, empty when not set
  QStringList FileList;  // file names to select in the file list
};

// Reads args (without the program name). settingsMode is the source kind of the
// settings file; cwd the folder that relative names lie in when "path:" gives none;
// dirExists tells whether a folder exists.
TRestoreCommandLine ParseRestoreCommandLine(const QStringList& args, int settingsMode,
                                            const QString& cwd,
                                            const std::function<bool(const QString&)>& dirExists);
