#pragma once
// The desktop's trash: Korvane's own writer of the freedesktop.org Trash, so that every
// program of the suite (and the desktop's file manager) sees the same items.
//
// An item goes to the trash of its own mount: the user's home trash
// ($XDG_DATA_HOME/Trash, made 0700 when missing) when the item lies on the mount that
// holds it, else the user's folder "<uid>" in the mount's shared "<mount point>/.Trash"
// when that is a real folder with the sticky bit, else the mount's
// "<mount point>/.Trash-<uid>" (either made 0700; refused when it is a link, no folder or
// belongs to someone else). The info file
// "info/<name>.trashinfo" is created exclusively and written whole (the percent-encoded
// path bytes, absolute for the home trash and relative to the mount point otherwise, and
// the local deletion time) before the item is renamed into "files/<name>" without
// replacing anything there. The rename is the only step that touches the item, so it is
// either still in its place or complete in the trash. Names are bytes: one that is not
// valid UTF-8 keeps its bytes. There is no fallback into any other folder: what no trash
// takes stays where it is.
#include <QByteArray>
#include <QDateTime>
#include <QString>

class IVolumeSystem;
struct TFolderHandle;

// Moves a file, a link (the link itself) or a folder tree into the trash. Returns 0, 2
// when path does not exist, or 5 when the trash would not take it (nothing is changed
// then). Uses the system's mount table; may be called from any thread.
int MoveToTrash(const QString& path);
// The same with the mount table of volumes (tests point it at a fixture).
int MoveToTrash(const QString& path, const IVolumeSystem& volumes);

// The same for the entry name of the folder held (platform/folder_handle.h): the item
// is taken from that folder, wherever it lies now, and never through a link in the
// folder's path; the trash is the one of the folder's mount.
int MoveToTrashIn(const TFolderHandle& folder, const QByteArray& name);
int MoveToTrashIn(const TFolderHandle& folder, const QByteArray& name,
                  const IVolumeSystem& volumes);

// The value of a Path key for the bytes of a path: every byte outside the unreserved
// characters (letters, digits, "-", "_", ".", "~") and "/" as "%XX".
QByteArray TrashPathEncode(const QByteArray& path);

// The whole text of a .trashinfo file for the path bytes deleted at the local time
// deleted ("DeletionDate=YYYY-MM-DDThh:mm:ss").
QByteArray TrashInfoText(const QByteArray& path, const QDateTime& deleted);
