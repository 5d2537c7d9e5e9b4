/*
 * Keeps snapshots as plain records in a vector and turns paths into volume names and back by text
 * rules alone, so that no real volume is touched.
 */
#include "winsched/testing/fake_snapshot_provider.h"

HRESULT TFakeSnapshotProvider::CreateSnapshot(const QString& volumeName, const QString& setId,
                                              const QString& snapshotId, TSnapshotProps& props) {
  if (OnCreate) OnCreate();
  // A negative result is a failure: props and Snapshots stay as they were, though OnCreate has
  // already run.
  if (CreateResult < 0) return CreateResult;
  props = TSnapshotProps{};
  props.SnapshotId = snapshotId;
  props.SnapshotSetId = setId;
  props.OriginalVolumeName = volumeName;
  props.DeviceObject = QStringLiteral("/snapshots/") + setId;
  props.ProviderId = ProviderId();
  props.CreationTime = QDateTime::currentDateTimeUtc();
  Snapshots.push_back(props);
  return kHrOk;
}

HRESULT TFakeSnapshotProvider::DeleteSnapshot(const QString& snapshotId) {
  for (auto it = Snapshots.begin(); it != Snapshots.end(); ++it) {
    if (it->SnapshotId != snapshotId) continue;
    Snapshots.erase(it);
    Deleted << snapshotId;
    return kHrOk;
  }
  return kHrObjectNotFound;
}

QString TFakeSnapshotProvider::VolumeNameOfPath(const QString& path) {
  // Section 0 is the empty text before the leading slash, so "/a/x" gives "a" and then "vol-a",
  // while "/" gives an empty name.
  const QString first = path.section(u'/', 1, 1);
  return first.isEmpty() ? QString() : QStringLiteral("vol-") + first;
}

QString TFakeSnapshotProvider::ShortestMountPath(const QString& volumeName) {
  if (!volumeName.startsWith(QStringLiteral("vol-"))) return {};
  // Drops the four characters of "vol-": "vol-a" becomes "/a".
  return u'/' + volumeName.mid(4);
}
