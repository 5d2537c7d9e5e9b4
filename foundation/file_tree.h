#pragma once
// Deleting, counting and testing files and folder trees. Paths are used unchanged.
// Walks of trees go through folder descriptors and never follow a symbolic link: a
// link met in a tree is removed (or counted) as a link, so that nothing outside the
// tree is touched and no link can make a walk run without end. Thread-safe.
#include <QString>
#include <cstdint>

#include "foundation/file_time.h"

class IFileSystem;

// Deletes a file on disk (a link as a link) and the archive attribute's record with it.
// 0 or the Windows error code (2 when it does not exist).
std::uint32_t DeleteFileEntry(IFileSystem& disk, const QString& fileName);
// True when the file does not exist or was deleted (DeleteFileEntry).
bool ForceDeleteFile(IFileSystem& disk, const QString& fileName);
// True when the file does not exist or was deleted.
bool DeleteExistingFile(const QString& fileName);
// Deletes every file (not folder) in folder that matches mask (foundation/file_mask.h)
// with ForceDeleteFile; the number deleted.
int DeleteFiles(IFileSystem& disk, const QString& folder, const QString& mask);
// The same for the matching files whose local last-write time lies before dt.
int DeleteOlderFiles(IFileSystem& disk, const QString& folder, const QString& mask, TDateTime dt);

// Creates the folder with all missing parents. 0 (also when it exists) or the
// Windows error code.
std::uint32_t CreateFolderPath(IFileSystem& disk, const QString& path);

// The path (not followed) has the folder bit: a folder or a link to one.
bool IsDirectory(const QString& path);
// The folder lists nothing.
bool IsEmptyDir(const QString& folder);
// No entry of the folder is a folder (or a link to one).
bool HasNoSubDirs(const QString& folder);
// Number of files whose extension is ext (no leading "."; empty = every file) in
// folder and, with withSubFolders, in every folder below (links not entered).
int CountFiles(const QString& folder, bool withSubFolders, const QString& ext);
// Deletes the tree below folder, and folder itself with deleteFolder. A read-only
// folder is made writable first. Links are removed as links. True when nothing
// failed; a folder that does not exist (or is a link) is left alone and gives true.
bool DeleteDirectory(const QString& folder, bool deleteFolder);
// What a deletion of a folder tree did: folders and files removed, and entries that
// could not be.
struct TTreeDeletion {
  int folders = 0;
  int files = 0;
  int failures = 0;
};
// Deletes folder and everything below it for good, bottom-up: read-only files and
// folders go too, links are removed as links, and a folder of another file system met
// in the tree (a mount point) is not entered and counts as a failure, so that nothing
// outside the folder's own file system is touched. A folder that fails keeps its
// parents. folder itself being a link: the link is removed (one folder). A folder that
// does not exist is one failure.
TTreeDeletion DeleteFolderTree(const QString& folder);
// errorCode is 3 when folder is not an existing folder, else the result of listing
// it. True when the code is 0.
bool CheckDirAccess(const QString& folder, std::uint32_t& errorCode);
bool IsDirAccessible(const QString& folder);
// True only when looking the path up fails with 2 (file not found), 3 (path not
// found) or 123 (invalid name).
bool IsMissingPath(const QString& path);
