#pragma once
// The provider of file systems that cannot make snapshots: it makes none, so that
// TVolumeShadowCopy::Initialize raises EVssError and the run reads the live files.
#include "winsched/snapshot_provider.h"

class TNoneSnapshotProvider final : public ISnapshotProvider {
 public:
  QString ProviderId() const override;
  bool Available() const override { return false; }
  HRESULT AddVolume(const QString& volumeName, const TOutputString& log) override;
  HRESULT CreateSnapshot(const QString& volumeName, const QString& setId, const QString& snapshotId,
                         TSnapshotProps& props) override;
  HRESULT DeleteSnapshot(const QString& snapshotId) override;
  HRESULT Query(std::vector<TSnapshotProps>& snapshots) override;
  QString VolumeNameOfPath(const QString& path) override { return DeviceVolumeName(path); }
  QString ShortestMountPath(const QString& volumeName) override {
    return DeviceVolumeMountPath(volumeName);
  }
};
