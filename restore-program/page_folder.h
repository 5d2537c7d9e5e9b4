#pragma once
// What the directory page shows of one folder: its subfolders and files, where a zip
// archive may be shown as a folder and a folder inside an archive is read from the
// archive's directory. The window's folder tree and file list show these entries; the
// restores of the page take the same paths (restore-program/zip_path.h). UI thread.
#include <QList>
#include <QString>
#include <cstdint>

// The columns of the page's file list, in their order there.
enum class TPageColumn : std::uint8_t { pcName = 0, pcSize = 1, pcDate = 2 };

struct TPageEntry {
  QString Name;
  bool Folder = false;  // a folder, or an archive shown as a folder
  qint64 Size = 0;      // files: bytes (unpacked for archive members)
  qint64 Time = 0;      // last write, seconds UTC; 0 for folders only implied by archive names
};

// Lists path for the page: folders first, then files, each in name order (without case).
// A plain folder comes from the disk; with zipAsFolders its zip archives are listed as
// folders, else as files; links to folders are listed as files, so that nothing enters
// them. A zip archive, or a folder inside one, comes from the archive's directory, read
// without a password: its subfolders (also those only implied by deeper member names)
// and its files; members whose names would leave a destination folder are left out. False
// with error set when the folder or archive cannot be read.
bool ListPageFolder(const QString& path, bool zipAsFolders, QList<TPageEntry>& entries,
                    QString& error);

// The order of the files of the page's list by column, as positions in files: names
// without case, sizes and times by value, equal values by name; descending reverses the
// whole order.
QList<int> PageFilesOrder(const QList<TPageEntry>& files, TPageColumn column, bool descending);
