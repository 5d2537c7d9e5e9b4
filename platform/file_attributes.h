#pragma once
// Windows-style attribute bits of Linux files:
//   read-only      the owner has no write permission
//   hidden         the name begins with "."
//   system         never set
//   folder, link   as the file system says; a symbolic link that is not followed has the
//                  reparse-point bit, and the folder bit when it points to a folder
//   archive        from the archive-attribute store (platform/archive_store.h); only
//                  regular files carry it
//   normal         a regular file with none of the bits above
// Links are followed only when asked. Calls are thread-safe; errors are errno values.
#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>

#include "platform/archive_store.h"

inline constexpr std::uint32_t kFileAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kFileAttributeHidden = 0x02;
inline constexpr std::uint32_t kFileAttributeSystem = 0x04;
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10;
inline constexpr std::uint32_t kFileAttributeArchive = 0x20;
inline constexpr std::uint32_t kFileAttributeNormal = 0x80;
inline constexpr std::uint32_t kFileAttributeReparsePoint = 0x400;
// The attributes of a path that does not exist.
inline constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// Reads the attributes of path; with followLink a symbolic link gives its target's
// attributes (under the link's own name for the hidden bit). The statx record of the
// object examined is stored in st when given. Returns 0 or the errno value.
int ReadFileAttributes(const QString& path, bool followLink, std::uint32_t& attributes,
                       struct statx* st = nullptr);
// The attributes of a copy at a backup's destination (links not followed). A copy
// keeps no record in the archive store, so a regular file reads with the archive bit
// set and the store is not asked. Returns 0 or the errno value.
int ReadCopyAttributes(const QString& path, std::uint32_t& attributes);
// What ReadCopyAttributes reads for a regular file at path with the permission bits
// mode, for a copy whose mode its maker knows: no look at the disk.
std::uint32_t CopyAttributesOfMode(const QString& path, mode_t mode);

// The attributes of an object whose status st was read without following links.
// name is its last component (for the hidden bit), archiveKey its key in the archive
// store (used for regular files only) and linkToFolder tells whether a symbolic link
// points to a folder. Listings use it with the key of their folder plus the name.
std::uint32_t AttributesFromStatus(const struct statx& st, const QByteArray& name,
                                   const QByteArray& archiveKey, bool linkToFolder);
// The same with the archive bit from the records of the object's folder, as
// TArchiveStore::ReadFolder gives them.
std::uint32_t AttributesFromRecords(const struct statx& st, const QByteArray& name,
                                    const QHash<QByteArray, TArchiveStore::TRecord>& records,
                                    bool linkToFolder);
// The same with the archive bit from the object's own record (nullptr: none).
std::uint32_t AttributesFromRecord(const struct statx& st, const QByteArray& name,
                                   const TArchiveStore::TRecord* record, bool linkToFolder);
// The same with the name as text: only whether it marks a hidden object counts, which
// its encoding does not change, so a caller with the text need not encode it.
std::uint32_t AttributesFromRecord(const struct statx& st, QStringView name,
                                   const TArchiveStore::TRecord* record, bool linkToFolder);
// The same without the archive bit, which is never looked up: for objects whose
// archive state means nothing, such as the copies at a backup's destination.
std::uint32_t AttributesWithoutArchive(const struct statx& st, const QByteArray& name,
                                       bool linkToFolder);
std::uint32_t AttributesWithoutArchive(const struct statx& st, QStringView name, bool linkToFolder);

// Writes the read-only and archive bits of attributes to path (the others have no
// counterpart that can be set). Without followLink a symbolic link is left as it is
// and the result is 0. Returns 0 or the errno value.
int WriteFileAttributes(const QString& path, std::uint32_t attributes, bool followLink);
// The same for name, an entry directly in the folder held by folderFd: a link in its
// place is left as it is, and no folder on the way is looked up again.
int WriteFileAttributesAt(int folderFd, const QByteArray& name, std::uint32_t attributes);

// The status of the object open at fd, or of path (a link itself, not followed).
// Returns 0 or the errno value.
int ReadOpenFileStatus(int fd, struct statx& st);
int ReadFileStatus(const QString& path, struct statx& st);

// The archive store's key of the object open at fd (whose status is status), which
// was opened by path (links followed): the kernel's name of it. Empty when it cannot
// be told. Each thread remembers the canonical name of the last folder asked about
// and uses it while that folder's entry of the name is the open object.
QByteArray ArchiveKeyOfOpenFile(int fd, const QString& path, const struct statx& status);
// The key of path (its final link not followed) for a caller that holds a file open
// in path's folder at fd, such as the new file that is to take path's name: the
// kernel's name of that folder plus path's last component. Empty when it cannot be
// told. Each thread remembers the last folder asked about and uses its name while
// the folder's path still leads to the same folder.
QByteArray ArchiveKeyBesideOpenFile(int fd, const QString& path);

// Removes the archive store's records below folder when folder does not exist (a run
// that finds a folder gone): its key is that of its nearest existing ancestor plus
// the missing components. Does nothing when the folder exists or no ancestor can be
// resolved.
void ForgetMissingFolder(const QString& folder);

// The bytes under which the archive store knows the object at path: its canonical
// absolute path (the final link resolved only when following). Empty when the path
// cannot be resolved.
QByteArray ArchiveKey(const QString& path, bool followLink);
