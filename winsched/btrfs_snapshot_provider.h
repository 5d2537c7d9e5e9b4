#pragma once
// Snapshots of btrfs subvolumes: the volume of a path is the subvolume that holds it,
// named "btrfs:<file-system UUID>:<subvolume id>"; its snapshot is a read-only
// subvolume at the subvolume's top, named after the set id (snapshot_names.h). While
// the provider holds a snapshot it keeps a lock on its folder, so that a snapshot
// without a held lock is the leftover of a run that was killed: such leftovers of a
// volume are deleted when the next snapshot of it is added. The destructor deletes
// every snapshot the provider still holds.
//
// Making and deleting need CAP_SYS_ADMIN or a mount with "user_subvol_rm_allowed";
// without either the volume is refused with kHrAccessDenied before anything is made.
#include <map>

#include "platform/btrfs_volume.h"
#include "platform/file_descriptor.h"
#include "winsched/snapshot_provider.h"

class TBtrfsSnapshotProvider final : public ISnapshotProvider {
 public:
  TBtrfsSnapshotProvider() = default;
  ~TBtrfsSnapshotProvider() override;
  TBtrfsSnapshotProvider(const TBtrfsSnapshotProvider&) = delete;
  TBtrfsSnapshotProvider& operator=(const TBtrfsSnapshotProvider&) = delete;

  QString ProviderId() const override;
  bool Available() const override { return true; }
  HRESULT AddVolume(const QString& volumeName, const TOutputString& log) override;
  HRESULT CreateSnapshot(const QString& volumeName, const QString& setId, const QString& snapshotId,
                         TSnapshotProps& props) override;
  HRESULT DeleteSnapshot(const QString& snapshotId) override;
  HRESULT Query(std::vector<TSnapshotProps>& snapshots) override;
  QString VolumeNameOfPath(const QString& path) override;
  QString ShortestMountPath(const QString& volumeName) override;

 private:
  struct THeld {
    TSnapshotProps Props;
    QString Parent;
    QString Name;
    TFileDescriptor Lock;
  };
  void RemoveLeftovers(const QString& root, const TOutputString& log);
  // The snapshot folders of the suite on the known volumes that nobody holds.
  std::vector<TSnapshotProps> Leftovers();

  std::map<QString, TBtrfsSubvolume> m_volumes;
  std::vector<std::unique_ptr<THeld>> m_held;
};
