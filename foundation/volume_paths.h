#pragma once
// Volume-label paths and the folders of drives in a backup.
//
// A volume-label path names a medium by its label instead of where it is mounted:
// ":LABEL:/rest" stands for the folder rest on the mounted volume with that label
// (compared without regard to case). A ":" inside the label is written doubled.
//
// Drive folders: Linux has one root, so every local path lies on the drive "/", and its
// folder in a backup is the task's drive folder prefix without its "?" ("Drv?" gives
// "Drv"). A source found by its volume label uses the label as its drive folder, and a
// network source "//server/share" the folder "server/share".
//
// Routines that may ask take the prompts to use; the default is DrivePrompts(). Nothing
// raises.
#include <QString>
#include <optional>

#include "foundation/drive_prompts.h"
#include "platform/volume_system.h"

// True when path has the volume-label form.
bool IsVolumeLabelPath(const QString& path);

enum class TVolumeResolve { vrNoVolumePath = 0, vrResolved = 1, vrNotAvailable = 2 };

// A source folder found on the volume that carries its label.
struct TLabelledFolder {
  QString mountPoint;  // where the volume is mounted now, with a trailing "/"
  QString path;        // the folder at the same place on it
};
// Where the folder that was stored as path on the volume labelled label is now: on the
// mounted volume with that label (FindDriveByLabel), at the place path had below the
// mount point it was stored under. That point is the mount point path lies on now
// when that volume carries the label; else the first folder of path named like the
// label (desktops mount a medium under its label), else a mount point of the
// file-system table or a medium folder (/media/<user>/<name>) that holds path. A path
// in the volume-label form gives its rest below the mount point. nullopt when no
// mounted volume has the label, or the place on it cannot be told.
// The mount point a folder stored as path on the volume labelled label was stored
// under, by the forms above (without looking for the volume); empty when none fits.
QString StoredMountPoint(const QString& path, const QString& label,
                         const IVolumeSystem& volumes = DefaultVolumeSystem());
std::optional<TLabelledFolder> FindLabelledFolder(
    const QString& path, const QString& label,
    const IVolumeSystem& volumes = DefaultVolumeSystem());

// Resolves a volume-label path to the mount point of its medium + the rest (the path then
// begins with the mount point, with "/" after it, and label holds the label). A path that
// is not in the volume-label form is left as it is (vrNoVolumePath). An empty path, or a
// label that is not mounted, gives vrNotAvailable with the path unchanged; with ask the
// user is first asked to insert the medium (Retry searches again, Cancel gives up).
TVolumeResolve ResolveVolumePath(QString& path, QString& label, bool ask,
                                 const IVolumeSystem& volumes = DefaultVolumeSystem(),
                                 IDrivePrompts& prompts = DrivePrompts());
// The resolved path, or path unchanged when it cannot be resolved.
QString ResolveVolumePathStr(const QString& path, bool ask,
                             const IVolumeSystem& volumes = DefaultVolumeSystem(),
                             IDrivePrompts& prompts = DrivePrompts());
// False only for an empty path or a volume-label path whose medium is not mounted.
bool VolumePathAvailable(const QString& path, const IVolumeSystem& volumes = DefaultVolumeSystem());

// The volume-label form of a path on a local or removable volume: ":" + label + ":" +
// the path below the volume's mount point. path unchanged when label is empty or the
// path is not local.
QString AddVolumeName(const QString& path, const QString& label,
                      const IVolumeSystem& volumes = DefaultVolumeSystem());
// Toggles between the two forms: a volume-label path that resolves (asking for the
// medium) gives the mounted path; a local path on a labelled volume gives its
// volume-label form. Otherwise empty, after the error "No volume name available for "
// + the volume's mount point when the path has no label.
QString GetVolumePathName(const QString& path, const IVolumeSystem& volumes = DefaultVolumeSystem(),
                          IDrivePrompts& prompts = DrivePrompts());

// mapping is "FROM=TO" with FROM a folder (a mount point): a path that lies in FROM gets
// that part replaced by TO (a source read from a snapshot of its volume). Any other path
// is returned unchanged.
QString ReplaceDriveByMapping(const QString& path, const QString& mapping);

// The root of a path with a trailing "/": "/" for a local path, ":LABEL:/" for a
// volume-label path, "//server/share/" for a network path; empty for a relative path.
QString GetPathRoot(const QString& path);

// The default drive folder prefix: "Lw?" when the user interface is German, else
// "Drv?". The form without argument reads the language as the message catalogues do
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
QString DriveNameLabel(const QString& uiLanguage);
QString DriveNameLabel();

// The drive folder, with a trailing "/", of a drive in a backup: for "//server/share"
// "server/share/"; for a volume label (no leading "/") the label itself; for a local
// drive the prefix with its "?" removed.
QString VolumeRelativePath(const QString& prefix, const QString& drive);

// The character of folderName at the position of "?" in prefix (a drive letter back from
// a drive folder made on another system); 0 when prefix has no "?" or folderName is
// shorter.
QChar CharAtPlaceholder(const QString& folderName, const QString& prefix);

// The folder in the backup for a source folder under a destination layout 0..7:
//   1, 7         backupFolder/relative part
//   2            backupFolder/
//   3            backupFolder/last folder of the relative part
//   0, 4, 5, 6   backupFolder/drive folder/relative part
// The relative part is the source below its drive ("/", the volume label, or the share).
QString MakeDestinationPath(int layout, const QString& prefix, const QString& backupFolder,
                            const QString& sourcePath);
