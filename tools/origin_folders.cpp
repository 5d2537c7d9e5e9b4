/*
 * Finds where a backup's files came from by matching folder names against the drive folder, the
 * volume labels and the known shares, which the constructor collects once. Path queries and root
 * listings both go through OfComponent and OfShare, which tell a name that means nothing from one
 * whose volume or share is not mounted now. The mount points themselves are asked of the volume
 * system at each query.
 */
#include "tools/origin_folders.h"

#include <algorithm>

#include "foundation/drives.h"
#include "foundation/path_utils.h"
#include "foundation/share_connector.h"
#include "foundation/volume_paths.h"
#include "tools/backup_scan.h"

namespace {

// Whether mount is where the backup folder `folder` lies itself (empty: the backup lies
// on no local medium): the medium that holds a backup is never its origin.
bool IsOwnMedium(const QString& mount, const QString& folder) {
  // The folder comes without a trailing slash and the mount may have one, so both get one before
  // they are compared.
  return !folder.isEmpty() && AddPathDelimiter(mount) == AddPathDelimiter(folder);
}

}  // namespace

TOriginFolders::TOriginFolders(const QString& driveIdent, const IVolumeSystem& volumes)
    : m_driveFolder(VolumeRelativePath(driveIdent, QStringLiteral("/"))),
      m_volumes(volumes),
      m_labels(volumes.Labels()),
      m_shares(volumes.TableShares()) {
  // The chop takes off the slash of the root path: a path component holds no slash, so "Drv/"
  // would never match one.
  m_driveFolder.chop(1);
  // A share can be mounted without standing in the table. One found in both places is listed
  // twice, which the searches do not mind.
  for (const TMountEntry& mount : volumes.Mounts())
    if (IsNetworkMount(mount) && !ShareOfPath(mount.source).isEmpty())
      m_shares << ShareOfPath(mount.source);
}

bool TOriginFolders::IsShareServer(const QString& server) const {
  // The closing slash makes the server name match as a whole: "nas" does not match "//nas2/docs".
  const QString prefix = QStringLiteral("//") + server + u'/';
  return std::any_of(m_shares.begin(), m_shares.end(),
                     [&](const QString& s) { return s.startsWith(prefix, Qt::CaseInsensitive); });
}

TOriginFolders::TFound TOriginFolders::OfShare(const QString& server, const QString& share,
                                               const QString& rest, const QString& folder,
                                               const QString& base, TBackupOrigin& origin) const {
  // Server and share names compare without regard to case, as the share layer does.
  const QString name = QStringLiteral("//") + server + u'/' + share;
  // This comes before the mount lookup, or every ordinary pair of nested folders would be reported
  // as an unmounted share.
  if (!m_shares.contains(name, Qt::CaseInsensitive)) return TFound::fNo;
  const QString mount = TMountedShareConnector(m_volumes).MountedPath(name);
  if (mount.isEmpty()) return TFound::fUnmounted;
  if (IsOwnMedium(mount, folder)) return TFound::fNo;
  origin = {base, AddPathDelimiter(mount) + rest};
  return TFound::fYes;
}

TOriginFolders::TFound TOriginFolders::OfComponent(const QString& name, const QString& rest,
                                                   const QString& folder, const QString& base,
                                                   TBackupOrigin& origin) const {
  // Compared with its case, unlike labels, and tried first, so a label that equals the drive
  // folder is not looked at.
  if (name == m_driveFolder) {
    origin = {base, QStringLiteral("/") + rest};
    return TFound::fYes;
  }
  const bool isLabel = std::any_of(m_labels.begin(), m_labels.end(), [&](const TVolumeLabel& l) {
    return l.label.compare(name, Qt::CaseInsensitive) == 0;
  });
  if (!isLabel) return TFound::fNo;
  // Colons enclose the label, so one inside it is doubled: "A:B" becomes ":A::B:/".
  // ResolveVolumePath puts the mounted folder in its place.
  QString mount = u':' + QString(name).replace(u':', QStringLiteral("::")) + QStringLiteral(":/");
  QString label;
  if (ResolveVolumePath(mount, label, false, m_volumes) != TVolumeResolve::vrResolved)
    return TFound::fUnmounted;
  if (IsOwnMedium(mount, folder)) return TFound::fNo;
  origin = {base, AddPathDelimiter(mount) + rest};
  return TFound::fYes;
}

bool TOriginFolders::OfPath(const QString& base, TBackupOrigin& origin, QString& unmounted) const {
  return OfFolderPath(base, true, origin, unmounted);
}

bool TOriginFolders::OfServerPath(const QString& base, TBackupOrigin& origin,
                                  QString& unmounted) const {
  return OfFolderPath(base, false, origin, unmounted);
}

TOriginFolders::TFound TOriginFolders::OfServerFolder(const QString& name,
                                                      TBackupOrigin& origin) const {
  // The empty folder argument turns the own-medium check off.
  return OfComponent(name, QString(), QString(), name + u'/', origin);
}

bool TOriginFolders::OfFolderPath(const QString& base, bool local, TBackupOrigin& origin,
                                  QString& unmounted) const {
  const QStringList parts = base.split(u'/', Qt::SkipEmptyParts);
  // The local folder up to and including component i, for the own-medium check: "/srv/bk/" with i
  // = 1 gives "/srv/bk".
  const auto folderTo = [&](qsizetype i) {
    return local ? QStringLiteral("/") + parts.mid(0, i + 1).join(u'/') : QString();
  };
  const auto component = [&](qsizetype i) {
    const TFound found =
        OfComponent(parts[i], parts.mid(i + 1).join(u'/'), folderTo(i), base, origin);
    if (found == TFound::fUnmounted) unmounted = parts[i];
    return found;
  };
  // A share takes two components, with its server at i - 1, so the first component alone cannot be
  // one.
  const auto share = [&](qsizetype i) {
    if (i < 1) return TFound::fNo;
    const TFound found =
        OfShare(parts[i - 1], parts[i], parts.mid(i + 1).join(u'/'), folderTo(i), base, origin);
    if (found == TFound::fUnmounted)
      unmounted = QStringLiteral("//") + parts[i - 1] + u'/' + parts[i];
    return found;
  };
  // The first drive folder decides before any label or share is tried; folders behind it that are
  // named like a label are just part of the original path.
  const qsizetype drive = parts.indexOf(m_driveFolder);
  if (drive >= 0) return component(drive) == TFound::fYes;
  // Looked for from the end: the path of the backup itself may pass through a mount
  // point named after its medium's label or its share.
  for (qsizetype i = parts.size() - 1; i >= 0; --i) {
    TFound found = component(i);
    if (found == TFound::fNo) found = share(i);
    // An unmounted match ends the search too. Going on towards the root could find another name
    // and send the files to the wrong place.
    if (found != TFound::fNo) return found == TFound::fYes;
  }
  return false;
}

QList<TBackupOrigin> TOriginFolders::OfRoot(const QString& base, QStringList& unmounted) const {
  QList<TBackupOrigin> origins;
  QList<TFolderItem> items;
  ListFolder(base, items);
  for (const TFolderItem& item : items) {
    if (!item.IsDir() || item.IsLink()) continue;
    const QString folder = base + item.Name;
    TBackupOrigin origin;
    const TFound found = OfComponent(item.Name, QString(), folder, folder + u'/', origin);
    // A folder is looked into as a server only when its own name gave neither an origin nor an
    // unmounted label.
    if (found == TFound::fYes)
      origins << origin;
    else if (found == TFound::fUnmounted)
      unmounted << item.Name;
    else if (IsShareServer(item.Name))
      OfServerFolder(item.Name, folder + u'/', origins, unmounted);
  }
  return origins;
}

void TOriginFolders::OfServerFolder(const QString& server, const QString& folder,
                                    QList<TBackupOrigin>& origins, QStringList& unmounted) const {
  QList<TFolderItem> items;
  ListFolder(folder, items);
  for (const TFolderItem& item : items) {
    if (!item.IsDir() || item.IsLink()) continue;
    TBackupOrigin origin;
    const QString shareFolder = folder + item.Name;
    const TFound found =
        OfShare(server, item.Name, QString(), shareFolder, shareFolder + u'/', origin);
    if (found == TFound::fYes)
      origins << origin;
    else if (found == TFound::fUnmounted)
      unmounted << QStringLiteral("//") + server + u'/' + item.Name;
  }
}

QString UnmountedOriginName(const QString& unmounted) {
  return unmounted.startsWith(QLatin1String("//")) ? unmounted : u':' + unmounted + u':';
}
