#pragma once
// The properties of a file that a copy takes along besides its data: owner, group,
// permission bits and access-control lists, and the "user." extended attributes that
// stand for alternate data streams. Paths are used unchanged. Thread-safe.
#include <QString>
#include <cstdint>

// Copies owner and group (where this process may), the permission bits and the POSIX
// access-control lists (also a folder's default list) to dest, which is never
// followed if it is a link. 0, or the Windows error code of the first failure; 50 when
// the destination's file system cannot hold an extended list of the source.
std::uint32_t CopyFilePermissions(const QString& source, const QString& dest);
// The same for the file or folder open at destFd (any open mode, O_PATH too), whose
// name is not looked up again: a folder reached without following a link stays the one
// changed even when a link takes its place meanwhile.
std::uint32_t CopyPermissionsToOpen(const QString& source, int destFd);

// Copies every "user." extended attribute (our alternate data streams) to dest, which
// is never followed if it is a link. 0 (also when there are none), 120 when the
// source's file system has no extended attributes, else the first failure's code.
std::uint32_t CopyAlternateStreams(const QString& source, const QString& dest);
