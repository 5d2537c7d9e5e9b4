/*
 * Converts a folder between its mounted path, its ":LABEL:/rest" form and its place in a backup.
 * ParseLabelPath is the one reader of the label form, and the resolving, searching and splitting
 * routines build on it; AddVolumeName writes the form and must keep to the same escaping. Mounted
 * volumes are looked up through the volume system passed in and questions go through the prompts
 * passed in, so results follow what is mounted at the time of the call.
 */
#include "foundation/volume_paths.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <optional>

#include "foundation/drives.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

// For ":A::B:/x/y" the label is "A:B", the drive ":A::B:" and the rest "x/y".
struct TLabelPath {
  QString label;
  QString drive;  // ":LABEL:" as written
  QString rest;   // below the volume, without a leading "/"
};

// Splits ":LABEL:/rest" ("::" inside the label stands for ":").
std::optional<TLabelPath> ParseLabelPath(const QString& path) {
  if (!path.startsWith(u':')) return std::nullopt;
  TLabelPath parsed;
  qsizetype i = 1;
  for (; i < path.size(); ++i) {
    // A "/" before the closing ":" means that this is no label path, as in ":a/b:".
    if (path[i] == u'/') return std::nullopt;
    if (path[i] != u':') {
      parsed.label += path[i];
    } else if (i + 1 < path.size() && path[i + 1] == u':') {
      parsed.label += u':';
      // Steps over the second ":" of the pair, which would otherwise be taken as the end of the
      // label.
      ++i;
    } else {
      break;
    }
  }
  // Refuses a path without a closing ":", such as ":USB", and one with an empty label.
  if (i >= path.size() || parsed.label.isEmpty()) return std::nullopt;
  parsed.drive = path.left(i + 1);
  parsed.rest = path.mid(i + 1);
  // Only "/" or the end may follow the closing ":", so ":USB:docs" is refused.
  if (!parsed.rest.isEmpty() && !parsed.rest.startsWith(u'/')) return std::nullopt;
  if (!parsed.rest.isEmpty()) parsed.rest.remove(0, 1);
  return parsed;
}

// "//server/share" of a network path.
QString ShareOf(const QString& path) {
  // The search starts behind the leading "//". In "//srv/data/x" it finds 5, the next one finds
  // 10, and the first 10 characters are "//srv/data".
  const qsizetype serverEnd = path.indexOf(u'/', 2);
  if (serverEnd < 0) return path;
  const qsizetype shareEnd = path.indexOf(u'/', serverEnd + 1);
  return shareEnd < 0 ? path : path.left(shareEnd);
}

// The drive of a source and the source below it.
struct TDriveSplit {
  QString drive;     // "/", the volume label, "//server/share"; empty for a relative path
  QString relative;  // without a leading "/"
};

TDriveSplit SplitDrive(const QString& path) {
  if (const auto labelPath = ParseLabelPath(path)) return {labelPath->label, labelPath->rest};
  // Has to come before the test for a single "/", which a network path would pass too.
  if (path.startsWith(QLatin1String("//"))) {
    const QString share = ShareOf(path);
    return {share, path.mid(share.size() + 1)};
  }
  if (path.startsWith(u'/')) return {QStringLiteral("/"), path.mid(1)};
  return {QString(), path};
}

}  // namespace

QString StoredMountPoint(const QString& path, const QString& label, const IVolumeSystem& volumes) {
  const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
  QString prefix;
  // The first folder named like the label wins: "/media/anna/USB/docs" with the label "usb" gives
  // "/media/anna/USB", in the path's own spelling.
  for (const QString& part : parts) {
    prefix += u'/' + part;
    if (part.compare(label, Qt::CaseInsensitive) == 0) return prefix;
  }
  // Mount points can nest, so the longest one that holds the path counts. "/" is left out because
  // it holds every local path and would keep the media pattern below from being tried.
  QString deepest;
  for (const QString& point : volumes.TableMountPoints())
    if (point != QLatin1String("/") && IsInDir(point, path) && point.size() > deepest.size())
      deepest = point;
  if (!deepest.isEmpty()) return deepest;
  static const QRegularExpression kMediaPoint(QStringLiteral("^(/run)?/media/[^/]+/[^/]+(?=/|$)"));
  // Without a match the captured text is empty, which tells the caller that no form fits.
  return kMediaPoint.match(path).captured(0);
}

std::optional<TLabelledFolder> FindLabelledFolder(const QString& path, const QString& label,
                                                  const IVolumeSystem& volumes) {
  const QString mountPoint = FindDriveByLabel(label, volumes);
  if (mountPoint.isEmpty()) return std::nullopt;
  QString rest;
  if (const auto labelPath = ParseLabelPath(path)) {
    // Only the rest is taken from the path; the volume was chosen by the label argument.
    rest = labelPath->rest;
  } else if (const auto mount = MountOfPath(path, volumes);
             mount && AddPathDelimiter(mount->mountPoint) == mountPoint) {
    // The path already lies on the volume with this label, so it is returned as it stands.
    return TLabelledFolder{mountPoint, path};
  } else {
    const QString stored = StoredMountPoint(path, label, volumes);
    if (stored.isEmpty()) return std::nullopt;
    // A folder stored as "/media/anna/USB/docs" has the rest "docs"; with the volume now at
    // "/mnt/usb/" it becomes "/mnt/usb/docs".
    rest = MakeRelativePath(stored, path);
  }
  while (rest.startsWith(u'/')) rest.remove(0, 1);
  return TLabelledFolder{mountPoint, rest.isEmpty() ? mountPoint : JoinPath(mountPoint, rest)};
}

bool IsVolumeLabelPath(const QString& path) { return ParseLabelPath(path).has_value(); }

TVolumeResolve ResolveVolumePath(QString& path, QString& label, bool ask,
                                 const IVolumeSystem& volumes, IDrivePrompts& prompts) {
  if (path.isEmpty()) return TVolumeResolve::vrNotAvailable;
  if (!path.startsWith(u':')) return TVolumeResolve::vrNoVolumePath;
  const auto parsed = ParseLabelPath(path);
  // A path that begins with ":" but is malformed counts as not available, not as an ordinary path.
  if (!parsed) return TVolumeResolve::vrNotAvailable;
  // Each round searches again, so a medium inserted meanwhile is found. The loop ends on success,
  // without ask, or when the user declines; path and label are written on success only.
  for (;;) {
    const QString mountPoint = FindDriveByLabel(parsed->label, volumes);
    if (!mountPoint.isEmpty()) {
      // The mount point ends in "/" and the rest does not begin with one, so they join directly.
      path = mountPoint + parsed->rest;
      label = parsed->label;
      return TVolumeResolve::vrResolved;
    }
    if (!ask ||
        !prompts.ConfirmRetry(SafeFormat(Tr("Volume %s not found!\r\nPlease insert medium!"),
                                         u'"' + parsed->label + u'"')))
      return TVolumeResolve::vrNotAvailable;
  }
}

QString ResolveVolumePathStr(const QString& path, bool ask, const IVolumeSystem& volumes,
                             IDrivePrompts& prompts) {
  QString resolved = path, label;
  return ResolveVolumePath(resolved, label, ask, volumes, prompts) == TVolumeResolve::vrResolved
             ? resolved
             : path;
}

bool VolumePathAvailable(const QString& path, const IVolumeSystem& volumes) {
  QString resolved = path, label;
  // Fills the parameter only: with ask false the search returns before it uses the prompts.
  TQuietDrivePrompts quiet;
  return ResolveVolumePath(resolved, label, false, volumes, quiet) !=
         TVolumeResolve::vrNotAvailable;
}

QString AddVolumeName(const QString& path, const QString& label, const IVolumeSystem& volumes) {
  // A label with "/" could not be read back, as ParseLabelPath stops at it.
  if (label.isEmpty() || label.contains(u'/') || !IsLocalPath(path, volumes)) return path;
  const auto mount = MountOfPath(path, volumes);
  if (!mount) return path;
  QString escaped = label;
  escaped.replace(u':', QLatin1String("::"));
  // The part below must keep its leading "/". "/mnt/usb/docs" on "/mnt/usb" labelled "A:B" gives
  // ":A::B:/docs"; on the root, cutting one character would lose that "/".
  const QString below =
      mount->mountPoint == QLatin1String("/") ? path : path.mid(mount->mountPoint.size());
  return u':' + escaped + u':' + below;
}

QString GetVolumePathName(const QString& path, const IVolumeSystem& volumes,
                          IDrivePrompts& prompts) {
  if (IsVolumeLabelPath(path)) {
    QString resolved = path, label;
    return ResolveVolumePath(resolved, label, true, volumes, prompts) == TVolumeResolve::vrResolved
               ? resolved
               : QString();
  }
  QString label;
  if (IsLocalPath(path, volumes) && GetVolumeLabel(path, label, volumes) && !label.isEmpty())
    return AddVolumeName(path, label, volumes);
  const auto mount = MountOfPath(path, volumes);
  prompts.ShowError(Tr("No volume name available for ") +
                    (mount ? mount->mountPoint : GetPathRoot(path)));
  return QString();
}

QString ReplaceDriveByMapping(const QString& path, const QString& mapping) {
  const qsizetype eq = mapping.indexOf(u'=');
  // Refuses a mapping without "=" or with nothing before it. The first "=" divides, so TO may
  // contain further ones but FROM may not.
  if (eq <= 0) return path;
  const QString from = mapping.left(eq);
  if (!IsInDir(from, path)) return path;
  const QString rest = MakeRelativePath(from, path);
  // With "/home=/snap/home" the path "/home/anna" becomes "/snap/home/anna", and "/home" itself
  // becomes TO as written.
  return rest.isEmpty() ? mapping.mid(eq + 1) : JoinPath(mapping.mid(eq + 1), rest);
}

QString GetPathRoot(const QString& path) {
  // Uses the drive as written, with doubled colons, so that the root is again a valid label path.
  if (const auto labelPath = ParseLabelPath(path)) return labelPath->drive + u'/';
  if (path.startsWith(QLatin1String("//"))) return AddPathDelimiter(ShareOf(path));
  return path.startsWith(u'/') ? QStringLiteral("/") : QString();
}

QString DriveNameLabel(const QString& uiLanguage) {
  return uiLanguage.startsWith(QLatin1String("de")) ? QStringLiteral("Lw?")
                                                    : QStringLiteral("Drv?");
}

QString DriveNameLabel() {
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = env.value(QString::fromLatin1(name));
    // An empty variable counts as unset and the next one is tried.
    if (!value.isEmpty()) return DriveNameLabel(value);
  }
  return DriveNameLabel(QString());
}

QString VolumeRelativePath(const QString& prefix, const QString& drive) {
  if (drive.startsWith(QLatin1String("//"))) return AddPathDelimiter(drive.mid(2));
  if (!drive.isEmpty() && !drive.startsWith(u'/')) return AddPathDelimiter(drive);
  // Reached for a local drive and also for the empty drive that SplitDrive gives a relative path.
  QString folder = prefix;
  folder.remove(u'?');
  return AddPathDelimiter(folder);
}

// With the prefix "Drv?" the position is 3, so "DrvD" gives "D" and "Drv" gives the null
// character.
QChar CharAtPlaceholder(const QString& folderName, const QString& prefix) {
  const qsizetype at = prefix.indexOf(u'?');
  return at < 0 || at >= folderName.size() ? QChar() : folderName[at];
}

// For "/home/anna", prefix "Drv?" and backup folder "/backup", layout 0 gives
// "/backup/Drv/home/anna", layout 1 "/backup/home/anna" and layout 3 "/backup/anna". A number
// outside the known layouts is treated like 0.
QString MakeDestinationPath(int layout, const QString& prefix, const QString& backupFolder,
                            const QString& sourcePath) {
  const TDriveSplit source = SplitDrive(sourcePath);
  const QString base = AddPathDelimiter(backupFolder);
  switch (layout) {
    case 1:
    case 7:
      return base + source.relative;
    case 2:
      return base;
    case 3:
      return base + GetLastDirName(source.relative);
    default:
      return base + VolumeRelativePath(prefix, source.drive) + source.relative;
  }
}
