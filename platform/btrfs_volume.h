#pragma once
// The btrfs calls of read-only snapshots: where the subvolume of a path begins, the
// identity of that subvolume, making and deleting a snapshot beside it, and whether
// this process may do both. Paths cross to bytes through file_name_codec.h.
// Every function reports failure by its result (an errno value, an empty optional)
// and never throws; any thread may call them.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// A btrfs subvolume: the folder where it begins, the file system's UUID (text form)
// and the subvolume's id in that file system.
struct TBtrfsSubvolume {
  QString Root;
  QString FsUuid;
  std::uint64_t Id = 0;
};

// Whether path lies on a btrfs file system.
bool IsBtrfsPath(const QString& path);

// The subvolume that holds path (a folder or a file); nullopt when path is not on
// btrfs or cannot be examined.
std::optional<TBtrfsSubvolume> BtrfsSubvolumeOf(const QString& path);

// Makes a read-only snapshot of the subvolume at subvolumeRoot as the folder name
// directly inside parent. 0 or the errno of the refusal (EPERM, EACCES, ENOSPC, ...).
int BtrfsCreateReadOnlySnapshot(const QString& subvolumeRoot, const QString& parent,
                                const QString& name);

// Deletes the subvolume name inside parent (a snapshot made above). 0 or the errno.
int BtrfsDeleteSubvolume(const QString& parent, const QString& name);

// Whether this process may delete subvolumes on the file system of path: it holds
// CAP_SYS_ADMIN, or the mount carries "user_subvol_rm_allowed".
bool BtrfsMayDeleteSubvolumes(const QString& path);

// The folder names inside folder that begin with prefix (no "." or ".."); empty when
// the folder cannot be read.
QStringList FolderNamesWithPrefix(const QString& folder, const QString& prefix);

// Takes the exclusive lock of folder (flock on an open descriptor of it) without
// waiting. True when held: the lock lasts while held stays open, and a process that
// dies drops it. False when another holder has it or the folder cannot be opened.
class TFileDescriptor;
bool TryLockFolder(const QString& folder, TFileDescriptor& held);
