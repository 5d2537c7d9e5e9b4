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

// Copies every "user." extended attribute (our alternate data streams) to dest, which
// is never followed if it is a link. 0 (also when there are none), 120 when the
// source's file system has no extended attributes, else the first failure's code.
std::uint32_t CopyAlternateStreams(const QString& source, const QString& dest);
