#pragma once
// TVolumeShadowCopy: the requester of one snapshot set. Over a snapshot provider
// (snapshot_provider.h) it gathers the writers' metadata, chooses the components that
// take part, makes the snapshots of the given volumes, hands back the folder of the
// snapshot, saves the set's document and, when the backup has ended, completes it,
// which deletes the snapshots. Each step writes English lines to its own log
// (vss_log.h, when WriteLog is on) and a translated step text to OnStatusMessage.
//
// Failures throw: EVssError from Initialize when the provider makes no snapshots,
// EOleSysError for every failed provider call (after three log lines, CheckComCall),
// EFCreateError when the document cannot be created. The object stays as it was at a
// failure; destroying it deletes every snapshot it made.
//
// One thread at a time (the snapshot thread, then the run's thread); the status
// callback runs on the thread of the step.
//
// The class is split over three source files (volume_shadow_copy.cpp: the set and its
// snapshots; component_selection.cpp: the writers' components; shadow_copy_maintenance.cpp:
// listings and deletion), because each is a long step of its own over the one set the
// object holds.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "winsched/snapshot_provider.h"
#include "winsched/vss_errors.h"
#include "winsched/vss_log.h"
#include "winsched/vss_writer.h"

// Flags of a step report: the log text gets a CR LF before and/or after it.
inline constexpr int kStepBefore = 1;
inline constexpr int kStepAfter = 2;
inline constexpr int kVssStepCount = 20;
// The log text and the status text of a step (0..19), both in the language shown.
QString VssStepLogText(int index);
QString VssStepStatusText(int index);
// "Writer state : ..." for a writer state; "Unknown constant: %d" for another number.
QString GetWriterStateText(int state);

// Writes text as UTF-16LE code units without byte-order mark or terminator into a new
// file: created exclusively (an existing name or a link there fails) with mode 0600.
// Throws EFCreateError when the file cannot be created, EWriteError when writing fails.
void VssSaveUnicodeText(const QString& fileName, const QString& text);

class TVolumeShadowCopy final {
 public:
  // provider: owned; must not be null.
  explicit TVolumeShadowCopy(std::unique_ptr<ISnapshotProvider> provider);
  ~TVolumeShadowCopy();
  TVolumeShadowCopy(const TVolumeShadowCopy&) = delete;
  TVolumeShadowCopy& operator=(const TVolumeShadowCopy&) = delete;

  // The log: default the log folder + "VssUtils.log". Setting another name while
  // logging reopens the log there.
  QString LogFileName() const { return m_logFileName; }
  void SetLogFileName(const QString& name);
  bool WriteLog() const { return m_log.IsOpen(); }
  void SetWriteLog(bool on);
  void SetOnStatusMessage(TOutputString callback) { m_showStatus = std::move(callback); }
  void WriteLineToLog(const QString& s);

  // Starts the object for a backup (or a restore) with a snapshot context (0: writers,
  // released at the end). Throws EVssError when the provider makes no snapshots.
  void Initialize(std::uint32_t context, const QString& xmlDoc, bool duringRestore);
  // Makes one set of the volumes (unique names). excluded/included: writer and
  // component lists (may be empty); outXmlFile: saves the document there when set.
  void CreateSnapshotSet(const QStringList& volumes, const QStringList& excluded,
                         const QStringList& included, const QString& outXmlFile);
  void CreateSnapshotSet(const QString& volume);
  // The folder of the first snapshot of the set; empty before a set or for a
  // transportable context.
  QString GetLastShadowDeviceName();
  void SaveBackupComponentsDocument(const QString& fileName);
  // Marks the included components and completes the backup; deletes the set's snapshots.
  void BackupComplete(bool succeeded);

  // The writer steps of CreateSnapshotSet (component_selection.cpp).
  void GatherWriterMetadata();
  void InitializeWriterMetadata(const std::vector<TWriterMetadata>& metadata);
  void SelectComponentsForBackup(const QStringList& shadowSourceVolumes,
                                 const QStringList& excludedWriterAndComponentList,
                                 const QStringList& includedWriterAndComponentList);
  void GatherWriterStatus(std::vector<TWriterStatusInfo>& status);
  // Lists the snapshots of a set (of all for an empty id) in the log.
  void QuerySnapshotSet(const QString& snapshotSetId);

  // Maintenance (shadow_copy_maintenance.cpp); act only on the suite's own snapshots.
  void ListWriterMetadata();
  void ListWriterStatus();
  // Lists the properties of the snapshot snapshotId in the log. Throws EOleSysError
  // (object not found) when the provider has no such snapshot of the suite's.
  void GetSnapshotProperties(const QString& snapshotId);
  void DeleteAllSnapshots();
  void DeleteSnapshotSet(const QString& snapshotSetId);
  void DeleteSnapshot(const QString& snapshotId);
  void DeleteOldestSnapshot(const QString& volumeOrPath);
  // Runs command with param split at blanks (no shell), waits for it and logs; throws
  // std::runtime_error "Catastrophic failure" for a non-zero exit code.
  void ExecuteCommand(const QString& command, const QStringList& params);

  // The unique volume name of a path and the shortest folder the volume is mounted at.
  QString GetVolumeNameOfPath(const QString& path);
  QString GetShortestMountPath(const QString& volumeName);

  std::vector<std::unique_ptr<TVssWriter>> WriterList;
  QStringList LatestSnapshotIdList;
  QString LatestSnapshotSetID;  // empty until a set is started
  std::uint32_t VssContext = 0;
  bool DuringRestore = false;

 private:
  struct TDocComponent {
    QString InstanceId, WriterId, LogicalPath, Name;
    int Type = 0;
  };
  bool WithWriters() const { return (VssContext & kVssVolSnapNoWriters) == 0; }
  TOutputString Logger();
  void Check(HRESULT hr, const QString& callName);
  void ReportStep(int index, int flags = 0);
  void ReportStepFmt(int index, const QString& arg, int flags = 0);
  void AddToSnapshotSet(const QStringList& volumes);
  void PrepareForBackup();
  void DoSnapshotSet(const QStringList& volumes);
  void CheckSelectedWriterStatus();
  bool IsWriterSelected(const QString& instanceId) const;
  QString GetVolumeMountText(const QString& volume);
  void PrintSnapshotProperties(const TSnapshotProps& props);
  void ReleaseSnapshots(bool check);
  void DeleteSnapshots(const QString& id, bool wholeSet, const QString& callName);
  // Selection steps (component_selection.cpp).
  void DiscoverDirectlyExcludedComponents(const QStringList& excluded);
  void DiscoverNonShadowedExcludedComponents(const QStringList& volumes);
  void DiscoverAllExcludedComponents();
  void DiscoverExcludedWriters();
  void DiscoverExplicitelyIncludedComponents();
  void VerifyExplicitelyIncludedComponent(const QString& entry);
  void VerifyIncludedWriter(const QString& entry);
  void SelectExplicitelyIncludedComponents();
  [[noreturn]] void AbortSelection(const QStringList& lines);

  std::unique_ptr<ISnapshotProvider> m_provider;
  TVssLog m_log;
  QString m_logFileName;
  TOutputString m_showStatus;
  bool m_initialized = false;
  std::vector<TSnapshotProps> m_snapshots;  // made by this object and not yet deleted
  std::vector<TDocComponent> m_docComponents;
  QString m_volumeOfSet;
};
