#pragma once
// A snapshot provider for tests: its volumes are the first path component ("/a/x"
// lies on volume "vol-a"), its writers are whatever the test puts into Writers, and
// every call can be made to fail. A snapshot is a record only; DeviceObject is
// "/snapshots/<set id>".
#include <QStringList>
#include <functional>

#include "winsched/snapshot_provider.h"

class TFakeSnapshotProvider final : public ISnapshotProvider {
 public:
  bool IsAvailable = true;
  std::vector<TWriterMetadata> Writers;
  std::vector<TWriterStatusInfo> Status;
  HRESULT AddResult = kHrOk;
  HRESULT CreateResult = kHrOk;
  // Runs inside CreateSnapshot before it answers (a test may block there).
  std::function<void()> OnCreate;
  std::vector<TSnapshotProps> Snapshots;  // the snapshots that exist
  QStringList Deleted;                    // ids, in the order of deletion
  // Called by the destructor (the requester that owns the provider has gone).
  std::function<void(const TFakeSnapshotProvider&)> OnDestroy;

  TFakeSnapshotProvider() = default;
  ~TFakeSnapshotProvider() override {
    if (OnDestroy) OnDestroy(*this);
  }
  TFakeSnapshotProvider(const TFakeSnapshotProvider&) = delete;
  TFakeSnapshotProvider& operator=(const TFakeSnapshotProvider&) = delete;

  QString ProviderId() const override {
    return QStringLiteral("{fa4e0000-0000-0000-0000-000000000001}");
  }
  bool Available() const override { return IsAvailable; }
  HRESULT GatherWriterMetadata(std::vector<TWriterMetadata>& writers) override {
    writers = Writers;
    return kHrOk;
  }
  HRESULT GatherWriterStatus(std::vector<TWriterStatusInfo>& status) override {
    status = Status;
    return kHrOk;
  }
  HRESULT AddVolume(const QString&, const TOutputString&) override { return AddResult; }
  HRESULT CreateSnapshot(const QString& volumeName, const QString& setId, const QString& snapshotId,
                         TSnapshotProps& props) override;
  HRESULT DeleteSnapshot(const QString& snapshotId) override;
  HRESULT Query(std::vector<TSnapshotProps>& snapshots) override {
    snapshots = Snapshots;
    return Snapshots.empty() ? kHrSFalse : kHrOk;
  }
  QString VolumeNameOfPath(const QString& path) override;
  QString ShortestMountPath(const QString& volumeName) override;
};
