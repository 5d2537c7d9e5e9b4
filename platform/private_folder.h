#pragma once
// Folders that only the current user may enter (mode 0700), for temporary files
// whose fixed names ("zip.tmp", ...) must not be reachable by other users.

#include <QString>

// The base for the user's private temporary files, with a trailing "/":
// $XDG_RUNTIME_DIR when it is set and a private folder of this user, else the
// user's cache folder ($XDG_CACHE_HOME or ~/.cache, created 0700 when missing).
// Empty when neither can be had.
QString PrivateTempBase();

// Makes path a private folder of this user: creates it with mode 0700 (parents
// as needed, 0700 as well), or accepts an existing real folder (no link) owned by
// this user and takes away every permission of group and others. False when path
// cannot be created or belongs to someone else.
bool MakePrivateFolder(const QString& path);
