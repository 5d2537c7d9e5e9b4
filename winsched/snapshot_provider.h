#pragma once
// The seam between the snapshot requester (TVolumeShadowCopy) and what really makes a
// snapshot of a volume. Implementations: TNoneSnapshotProvider (no snapshots: the run
// reads the live files), TBtrfsSnapshotProvider (read-only subvolume snapshots) and,
// for tests, TFakeSnapshotProvider (testing/), which also reports synthetic writers.
// A volume is named by its unique name (GetVolumeNameOfPath); ids are braced GUID texts.
//
// Every operation returns a result code of vss_errors.h (negative on failure) and
// never throws. One thread at a time; the object must outlive every requester on it.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "winsched/vss_errors.h"

// The snapshot attributes the requester tests and prints.
inline constexpr std::uint32_t kVssVolSnapPersistent = 0x01;
inline constexpr std::uint32_t kVssVolSnapNoAutoRelease = 0x08;
inline constexpr std::uint32_t kVssVolSnapNoWriters = 0x10;
inline constexpr std::uint32_t kVssVolSnapTransportable = 0x20;
inline constexpr std::uint32_t kVssVolSnapExposedLocally = 0x00100000;
inline constexpr std::uint32_t kVssVolSnapExposedRemotely = 0x00200000;
inline constexpr std::uint32_t kVssVolSnapDelayedPostSnapshot = 0x01000000;

// One snapshot as a provider describes it.
struct TSnapshotProps {
  QString SnapshotId;
  QString SnapshotSetId;
  int SnapshotsCount = 1;
  QString OriginalVolumeName;  // the unique name of the copied volume
  QString DeviceObject;        // the folder the snapshot's files are read from
  QString OriginatingMachine;
  QString ServiceMachine;
  QString ExposedName;
  QString ExposedPath;
  QString ProviderId;
  std::uint32_t Attributes = 0;
  QDateTime CreationTime;  // UTC
};

// One set of files a writer reports: a folder and a name mask.
struct TWriterFileSpec {
  QString Path;
  QString FileSpec;
  QString AlternatePath;
  bool Recursive = false;
};

// One component a writer reports.
struct TWriterComponentInfo {
  int Type = 2;  // 1 database, 2 file group
  QString LogicalPath;
  QString Name;
  QString Caption;
  bool Selectable = false;
  bool NotifyOnBackupComplete = false;
  std::vector<TWriterFileSpec> Files;
  std::vector<TWriterFileSpec> DatabaseFiles;
  std::vector<TWriterFileSpec> DatabaseLogFiles;
};

// The metadata of one writer.
struct TWriterMetadata {
  QString InstanceId;
  QString WriterId;
  QString WriterName;
  int RestoreMethod = 0;
  int WriterRestoreConditions = 0;
  bool RebootRequiredAfterRestore = false;
  std::vector<TWriterFileSpec> ExcludeFiles;
  std::vector<TWriterComponentInfo> Components;
};

// The state of one writer after a step.
struct TWriterStatusInfo {
  QString InstanceId;
  QString WriterId;
  QString WriterName;
  int State = 1;  // 1 stable ... 6-14 failed states
  HRESULT FailureCode = 0;
};

class ISnapshotProvider {
 public:
  virtual ~ISnapshotProvider() = default;
  // The provider's id (a braced GUID text), printed with each snapshot.
  virtual QString ProviderId() const = 0;
  // Whether this provider makes snapshots at all (false for "none").
  virtual bool Available() const = 0;
  // The writers that take part in a snapshot and their states: the providers of
  // this system have none, so by default both lists come back empty.
  virtual HRESULT GatherWriterMetadata(std::vector<TWriterMetadata>& writers) {
    writers.clear();
    return kHrOk;
  }
  virtual HRESULT GatherWriterStatus(std::vector<TWriterStatusInfo>& status) {
    status.clear();
    return kHrOk;
  }
  // Whether a snapshot of the volume can be made by this user: kHrAccessDenied when
  // the user may not, kHrVolumeNotSupportedByProvider for a volume of another kind.
  // Leftovers of killed runs on that volume are removed here (their lock is gone).
  virtual HRESULT AddVolume(const QString& volumeName, const TOutputString& log) = 0;
  // Makes the snapshot of an added volume for the set; fills props on success
  // (kHrInsufficientStorage when the volume is full).
  virtual HRESULT CreateSnapshot(const QString& volumeName, const QString& setId,
                                 const QString& snapshotId, TSnapshotProps& props) = 0;
  // Deletes one snapshot made by this suite; kHrObjectNotFound for any other id.
  virtual HRESULT DeleteSnapshot(const QString& snapshotId) = 0;
  // The snapshots of this suite on the system (never another's): kHrSFalse when none.
  virtual HRESULT Query(std::vector<TSnapshotProps>& snapshots) = 0;
  // The unique name of the volume that holds path; empty when there is none.
  virtual QString VolumeNameOfPath(const QString& path) = 0;
  // The shortest folder the volume is reached at; empty when it is not mounted.
  virtual QString ShortestMountPath(const QString& volumeName) = 0;
};

// Whether a provider other than "none" can serve this system: the kernel knows btrfs
// (/proc/filesystems, or the file given for tests). The task editor offers snapshots
// only then.
bool VssApiAvailable(const QString& fileSystems = QStringLiteral("/proc/filesystems"));

// The provider for the file system of path: btrfs where path lies on btrfs, else none.
// Owned by the caller.
std::unique_ptr<ISnapshotProvider> MakeSnapshotProvider(const QString& path);

// The name of the volume that holds path on a file system without subvolumes: its
// type and device number ("ext4:8:1"); empty when path cannot be examined.
QString DeviceVolumeName(const QString& path);
// The shortest mount point of the device a DeviceVolumeName names; empty when none.
QString DeviceVolumeMountPath(const QString& volumeName);
