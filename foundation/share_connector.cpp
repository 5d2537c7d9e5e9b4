/*
 * Turns a path into the mounted folder that serves it by matching its server and share against the
 * mount table; both connect calls only report whether that lookup finds something.
 */
#include "foundation/share_connector.h"

#include "foundation/drives.h"
#include "foundation/network_shares.h"

QString ShareOfPath(const QString& path) {
  if (!path.startsWith(QLatin1String("//"))) return QString();
  const qsizetype serverEnd = path.indexOf(u'/', 2);
  // "//srv/data/x" has serverEnd 5 and shareEnd 10, which gives "//srv/data"; "//srv", "//srv/"
  // and "///data" stop here.
  if (serverEnd <= 2 || serverEnd + 1 >= path.size()) return QString();
  const qsizetype shareEnd = path.indexOf(u'/', serverEnd + 1);
  return shareEnd < 0 ? path : path.left(shareEnd);
}

QString TMountedShareConnector::MountedPath(const QString& path) const {
  if (!path.startsWith(QLatin1String("//")))
    return VolumeAvailable(path, m_volumes) ? path : QString();
  // "//server/share/rest": the server and share compare without regard to case.
  const QString share = ShareOfPath(path);
  if (share.isEmpty()) return QString();
  // A mount that cannot be read is passed over, so a later one of the same share can still serve.
  // With "//srv/data" on /mnt/d, "//srv/data/x" becomes "/mnt/d/x".
  for (const TMountEntry& mount : m_volumes.Mounts()) {
    if (IsNetworkMount(mount) && mount.source.compare(share, Qt::CaseInsensitive) == 0 &&
        VolumeAvailable(mount.mountPoint, m_volumes))
      return mount.mountPoint + path.mid(share.size());
  }
  return QString();
}

int TMountedShareConnector::ReconnectNetPath(const QString& path) {
  return MountedPath(path).isEmpty() ? kErrorNotConnected : 0;
}

int TMountedShareConnector::ConnectToNetPath(const QString& path, const QString&, bool, bool) {
  return ReconnectNetPath(path);
}

IShareConnector& ShareConnector() { return NetShares(); }
