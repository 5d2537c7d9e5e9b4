/*
 * Makes, lists and deletes read-only btrfs snapshots for the shadow copy code. A volume has to be
 * named by VolumeNameOfPath first, since this records the subvolume in m_volumes, and AddVolume
 * and CreateSnapshot refuse names that are not there. Snapshots made here are kept in m_held with
 * their lock; others are found again by their folder names, and trying their lock tells whether a
 * run still holds them.
 */
#include "winsched/btrfs_snapshot_provider.h"

#include <unistd.h>

#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>

#include "foundation/safe_format.h"
#include "foundation/snapshot_names.h"
#include "platform/path_probes.h"
#include "platform/volume_system.h"
#include "platform/win_error.h"

namespace {

constexpr HRESULT kHrObjectExists = static_cast<HRESULT>(0x8004230Du);
constexpr HRESULT kHrProviderInUse = static_cast<HRESULT>(0x80042307u);

// ENOTTY is the answer of a file system that does not know the request, and EXDEV means that two
// file systems would be involved, so both are reported as a volume that cannot be snapshotted.
HRESULT ResultOfErrno(int err) {
  switch (err) {
    case 0:
      return kHrOk;
    case EPERM:
    case EACCES:
    case EROFS:
      return kHrAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return kHrInsufficientStorage;
    case EEXIST:
      return kHrObjectExists;
    case ENOTTY:
    case EXDEV:
      return kHrVolumeNotSupportedByProvider;
    default:
      return HResultFromWin32(WinErrorFromErrno(err));
  }
}

// Leftovers compares such paths as text with those of held snapshots, so both sides have to be
// built here. A parent "/" gives "/name", not "//name".
QString ChildPath(const QString& parent, const QString& name) {
  return parent.endsWith(u'/') ? parent + name : parent + u'/' + name;
}

QString VolumeNameOf(const TBtrfsSubvolume& sub) {
  return QStringLiteral("btrfs:") + sub.FsUuid + u':' + QString::number(sub.Id);
}

}  // namespace

// DeleteSnapshot removes the entry from m_held even when the deletion on disk fails, so the loop
// always comes to an end.
TBtrfsSnapshotProvider::~TBtrfsSnapshotProvider() {
  while (!m_held.empty()) DeleteSnapshot(m_held.back()->Props.SnapshotId);
}

QString TBtrfsSnapshotProvider::ProviderId() const {
  return QStringLiteral("{4b6f7276-616e-6542-7472-6673536e6170}");
}

QString TBtrfsSnapshotProvider::VolumeNameOfPath(const QString& path) {
  const std::optional<TBtrfsSubvolume> sub = BtrfsSubvolumeOf(path);
  // A path outside btrfs still gets a name, but it is not recorded, so AddVolume refuses it later.
  if (!sub) return DeviceVolumeName(path);
  const QString name = VolumeNameOf(*sub);
  m_volumes[name] = *sub;
  return name;
}

// Starts from the subvolume's recorded top and takes a mount point of the same subvolume only if
// it is shorter. The length is compared before the mount is probed, which spares needless probes.
// The result is empty for an unknown volume that is not mounted.
QString TBtrfsSnapshotProvider::ShortestMountPath(const QString& volumeName) {
  const auto known = m_volumes.find(volumeName);
  QString best = known != m_volumes.end() ? known->second.Root : QString();
  for (const TMountEntry& m : DefaultVolumeSystem().Mounts()) {
    if (m.fsType != QStringLiteral("btrfs") ||
        (!best.isEmpty() && m.mountPoint.size() >= best.size()))
      continue;
    const std::optional<TBtrfsSubvolume> sub = BtrfsSubvolumeOf(m.mountPoint);
    if (sub && VolumeNameOf(*sub) == volumeName) best = m.mountPoint;
  }
  return best;
}

HRESULT TBtrfsSnapshotProvider::AddVolume(const QString& volumeName, const TOutputString& log) {
  const auto it = m_volumes.find(volumeName);
  if (it == m_volumes.end()) return kHrVolumeNotSupportedByProvider;
  const QString& root = it->second.Root;
  // A snapshot that could be made but not deleted again would stay on the volume.
  if (!MayChangeFolder(root) || !BtrfsMayDeleteSubvolumes(root)) return kHrAccessDenied;
  // A leftover that cannot be deleted is only logged and does not keep the volume out of the set.
  RemoveLeftovers(root, log);
  return kHrOk;
}

void TBtrfsSnapshotProvider::RemoveLeftovers(const QString& root, const TOutputString& log) {
  for (const QString& name : FolderNamesWithPrefix(root, SnapshotFolderName(QString()))) {
    // The prefix only narrows the listing; the whole name has to be that of a snapshot folder
    // before anything is deleted.
    if (!IsSnapshotFolderName(name)) continue;
    TFileDescriptor lock;
    // A lock that cannot be taken means that a run still holds the snapshot, so it is left alone.
    if (!TryLockFolder(ChildPath(root, name), lock)) continue;
    lock.Close();
    const int err = BtrfsDeleteSubvolume(root, name);
    if (log)
      log(err == 0
              ? SafeFormat(QStringLiteral("- Deleted the snapshot \"%s\" left by an ended run"),
                           ChildPath(root, name))
              : SafeFormat(QStringLiteral("- The snapshot \"%s\" left by an ended run could "
                                          "not be deleted: %s"),
                           ChildPath(root, name), ErrnoText(err)));
  }
}

HRESULT TBtrfsSnapshotProvider::CreateSnapshot(const QString& volumeName, const QString& setId,
                                               const QString& snapshotId, TSnapshotProps& props) {
  const auto it = m_volumes.find(volumeName);
  if (it == m_volumes.end()) return kHrVolumeNotSupportedByProvider;
  const QString root = it->second.Root;
  const QString name = SnapshotFolderName(setId);
  // The snapshot lies inside the subvolume it is taken of. Snapshots of btrfs do not descend into
  // nested subvolumes, so other snapshots lying there are not carried into the new one.
  const int err = BtrfsCreateReadOnlySnapshot(root, root, name);
  if (err != 0) return ResultOfErrno(err);
  auto held = std::make_unique<THeld>();
  held->Parent = root;
  held->Name = name;
  TryLockFolder(ChildPath(root, name), held->Lock);
  // The caller's props are touched only once the snapshot exists.
  props = TSnapshotProps{};
  props.SnapshotId = snapshotId;
  props.SnapshotSetId = setId;
  props.OriginalVolumeName = volumeName;
  props.DeviceObject = ChildPath(root, name);
  props.OriginatingMachine = QSysInfo::machineHostName();
  props.ServiceMachine = props.OriginatingMachine;
  props.ProviderId = ProviderId();
  props.CreationTime = QDateTime::currentDateTimeUtc();
  held->Props = props;
  m_held.push_back(std::move(held));
  return kHrOk;
}

HRESULT TBtrfsSnapshotProvider::DeleteSnapshot(const QString& snapshotId) {
  for (auto it = m_held.begin(); it != m_held.end(); ++it) {
    if ((*it)->Props.SnapshotId.compare(snapshotId, Qt::CaseInsensitive) != 0) continue;
    (*it)->Lock.Close();
    const int err = BtrfsDeleteSubvolume((*it)->Parent, (*it)->Name);
    // The destructor passes an id that lives inside this entry, so snapshotId must not be read
    // after the erase.
    m_held.erase(it);
    return ResultOfErrno(err);
  }
  // Snapshots of other runs are found only on volumes this provider has already named; otherwise
  // the answer is kHrObjectNotFound.
  for (const TSnapshotProps& p : Leftovers()) {
    if (p.SnapshotId.compare(snapshotId, Qt::CaseInsensitive) != 0) continue;
    const QFileInfo info(p.DeviceObject);
    TFileDescriptor lock;
    if (!TryLockFolder(p.DeviceObject, lock)) return kHrProviderInUse;
    lock.Close();
    return ResultOfErrno(BtrfsDeleteSubvolume(info.path(), info.fileName()));
  }
  return kHrObjectNotFound;
}

std::vector<TSnapshotProps> TBtrfsSnapshotProvider::Leftovers() {
  std::vector<TSnapshotProps> found;
  for (const auto& [volume, sub] : m_volumes) {
    for (const QString& name : FolderNamesWithPrefix(sub.Root, SnapshotFolderName(QString()))) {
      const QString setId = SnapshotSetIdOf(name);
      const QString path = ChildPath(sub.Root, name);
      bool own = false;
      // Only this provider's own snapshots are left out. Those held by another provider are listed
      // too, which is why DeleteSnapshot tries the lock first.
      for (const auto& h : m_held) own = own || h->Props.DeviceObject == path;
      if (setId.isEmpty() || own) continue;
      TSnapshotProps p;
      // The folder name carries only the set id, so it has to serve as the snapshot id as well.
      p.SnapshotId = setId;
      p.SnapshotSetId = setId;
      p.OriginalVolumeName = volume;
      p.DeviceObject = path;
      p.ProviderId = ProviderId();
      p.CreationTime = QFileInfo(path).lastModified().toUTC();
      found.push_back(p);
    }
  }
  return found;
}

HRESULT TBtrfsSnapshotProvider::Query(std::vector<TSnapshotProps>& snapshots) {
  snapshots.clear();
  for (const auto& h : m_held) snapshots.push_back(h->Props);
  for (const TSnapshotProps& p : Leftovers()) snapshots.push_back(p);
  // An empty list is no error: kHrSFalse is still a success code.
  return snapshots.empty() ? kHrSFalse : kHrOk;
}
