/*
 * Answers each snapshot request with a fixed result and keeps no state: adding and creating are
 * refused as unsupported, and deleting finds no object.
 */
#include "winsched/none_snapshot_provider.h"

QString TNoneSnapshotProvider::ProviderId() const {
  return QStringLiteral("{00000000-0000-0000-0000-000000000000}");
}

HRESULT TNoneSnapshotProvider::AddVolume(const QString&, const TOutputString&) {
  return kHrVolumeNotSupportedByProvider;
}

HRESULT TNoneSnapshotProvider::CreateSnapshot(const QString&, const QString&, const QString&,
                                              TSnapshotProps&) {
  return kHrVolumeNotSupportedByProvider;
}

HRESULT TNoneSnapshotProvider::DeleteSnapshot(const QString&) { return kHrObjectNotFound; }

HRESULT TNoneSnapshotProvider::Query(std::vector<TSnapshotProps>& snapshots) {
  // Entries left by the caller must not pass for snapshots.
  snapshots.clear();
  return kHrSFalse;
}
