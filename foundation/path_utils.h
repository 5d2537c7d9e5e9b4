#pragma once
// Operations on the text of file and folder paths: trailing delimiters,
// extensions, joining and splitting, relative and absolute paths, common prefixes,
// shortening for display and valid file names.
//
// Paths are native: "/" is the only delimiter, and a path's identity is its exact
// text (names differ by case), so every comparison here is exact. Masks keep their
// case-insensitive rules (foundation/file_mask.h).
//
// Drive part: Linux has one root, so every absolute path lies on the drive "/".
// A path in the volume-label form ":LABEL:/rest" (resolved elsewhere to the mount
// point of the medium with that label) is absolute too, with the drive part
// ":LABEL:". A relative path has no drive part.
//
// Only GetExistingDir and ExpandPath look beyond the text (at the file system and
// the current folder). Nothing throws; every routine may be called from any thread.
#include <QString>

// Path with a trailing "/"; an empty path stays empty.
QString AddPathDelimiter(const QString& path);
// Both paths, with trailing delimiters, are the same text.
bool IsSameDir(const QString& a, const QString& b);

// The extension without its dot; empty when the last "." comes before the last
// delimiter or there is none.
QString GetExtNoDot(const QString& name);
// name without its extension (from the last "." after the last delimiter).
QString RemoveExt(const QString& name);
// name with its extension replaced by ext (given with or without the leading
// "."); an empty ext removes the extension; an empty name gives empty text.
QString ReplaceExt(const QString& name, const QString& ext);
// mode 0: appends ext unless name already has that extension (ignoring case);
// mode 1: ReplaceExt; any other mode: always appends. Appending drops a trailing
// "." of name and writes one dot before ext. An empty name or ext gives name.
QString AddExt(const QString& name, const QString& ext, int mode);

// folder + "/" + name without a doubled delimiter; the other part alone when one
// is empty.
QString JoinPath(const QString& folder, const QString& name);
// name with "." + defExt appended when it holds no "." at all (defExt may start
// with "."); then name alone when it is absolute or folder is empty, otherwise
// folder, "/" (unless folder ends with one) and name.
QString BuildFileName(const QString& folder, const QString& name, const QString& defExt);
inline QString MakeFileName(const QString& folder, const QString& name, const QString& defExt) {
  return BuildFileName(folder, name, defExt);
}
// name without its extension, then suffix, then ext ("." put in front when
// missing).
QString InsertSuffixExt(const QString& name, const QString& suffix, const QString& ext);
// suffix inserted between the name and its extension.
QString InsertSuffix(const QString& name, const QString& suffix);

// Wildcard match of a file name ("*", "?", sets, "*.*" also for names without a
// dot), ignoring case; false for an empty or malformed mask.
bool MatchesFileMask(const QString& mask, const QString& fileName);

// path shortened for display to at most maxLen characters: the folders between
// the start and the last component are replaced by "..." as far as needed; when
// that is not enough, "..." and the last maxLen - 3 characters. A path that fits
// stays; a limit of 3 or less keeps the last maxLen characters. The result is
// never longer than maxLen (empty for a limit below 1).
QString ShortenPath(const QString& path, qsizetype maxLen);

// path without its last component (a trailing delimiter ignored): "/a/b/" gives
// "/a", "/a" gives "/". path itself when it holds no delimiter or is "/".
QString GetParentDir(const QString& path);
// The last component of a folder path, a trailing delimiter ignored.
QString GetLastDirName(const QString& path);
// path equals folder or lies below it; false for an empty folder.
bool IsInDir(const QString& folder, const QString& path);
// path is the root "/" or a volume-label drive (":LABEL:" or ":LABEL:/"); false
// for an empty path.
bool IsRootDir(const QString& path);
// Both folder paths are equal (with trailing delimiters); false when a is empty.
bool DirsEqual(const QString& a, const QString& b);
// path begins with "/" or is in the volume-label form.
bool IsAbsolutePath(const QString& path);

// Empty when path equals base; the rest of path when it lies below base; path
// unchanged otherwise.
QString MakeRelativePath(const QString& base, const QString& path);
// path relative to its drive part ("/home/u" gives "home/u", ":USB:/x" gives "x");
// path itself when it has none.
QString PathWithoutDrive(const QString& path);
// path when absolute, else AddPathDelimiter(base) + path.
QString MakeAbsolutePath(const QString& base, const QString& path);
// path when absolute, else base + "/" + path with "." and ".." resolved on the
// text (links are not followed; ".." never climbs above the drive). A relative
// base is taken from the current folder. A trailing delimiter is kept.
QString ExpandPath(const QString& base, const QString& path);
// The leading part of a, up to and including the last "/" up to which both paths
// (with trailing delimiters) agree; empty when they share no folder.
QString CommonPath(const QString& a, const QString& b);
// path when that folder exists, else its nearest existing parent; def when path
// is empty, relative or in the (unresolved) volume-label form.
QString GetExistingDir(const QString& path, const QString& def);
// path with its drive part replaced by that of drive (":USB:/x" and "/" give
// "/x"); path unchanged when either has no drive part.
QString ChangeDrive(const QString& path, const QString& drive);

// name holds no control character and none of  " * / : < > ? \ |  (the names that
// every destination, also FAT media and zip archives, can store); an empty name
// is valid.
bool IsValidFileName(const QString& name);
// name with each character that IsValidFileName refuses replaced by c.
QString ReplaceInvalidChars(const QString& name, QChar c);
// name is neither "." nor ".." and does not begin with one of skipFirst.
bool IsNotDotDir(const QString& name, const QString& skipFirst = QString());
