#pragma once
// The decisions of kvrestore's window that are not restores: its caption, the help
// topic, what the directory page shows for a source kind and folder, and the text of
// the filter fields. Pure functions on values, any thread.
#include <QString>

// The caption: "Restore files from zip archive" on the zip page, "Restore files from
// backup" on the directory page, with the word size and the version of 3 digits.
QString RestoreCaption(bool zipPage);

// The help topic of the page shown.
QString RestoreHelpTopic(bool zipPage);

// What the directory page shows for a source kind (kSource*) and a folder that lies
// inside a zip archive or not.
struct TDirPageLook {
  int Page = 0;                // the settings shown: 0 the file list, 1 whole folder, 2 schedule
  bool FileButtons = false;    // "Open selected file", "Select all", "Deselect all"
  bool UnpackPanel = false;    // "Uncompress:" with "gz/gze" and "zip files"
  bool FolderOptions = false;  // "Include subdirectories" and the security-copy group
  bool ZipAsFolders = true;    // the tree shows zip archives as folders
};
// unpackZip: "zip files" is checked (the file list then shows archives as files).
TDirPageLook DirPageLook(int sourceKind, bool insideZip, bool unpackZip);

// The source kind a click on a radio button gives: the schedule kind refuses a folder
// inside a zip archive and gives the whole folder instead.
int AcceptedSourceKind(int sourceKind, bool insideZip);

// The text of a filter field: "All files" when the filter is off, "only %s" for an
// include filter and "all except %s" for an exclude filter (filterMode bits 0-2).
QString FilterFieldText(int filterMode, const QString& filter);
