#pragma once
// What the writers of a snapshot report: a writer (TVssWriter) with its components
// (TVssComponent) and excluded files, each set of files (folder and mask) a TVssFileDescriptor.
// They are built from the provider's records (snapshot_provider.h), own their children,
// and log through the callback of the requester that made them (may be empty).
// The selection flags are set by TVolumeShadowCopy::SelectComponentsForBackup only.
// One thread at a time.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "winsched/snapshot_provider.h"
#include "winsched/vss_errors.h"

// Kinds of file set a writer reports.
enum class TVssDescriptorType : int {
  VSS_FDT_UNDEFINED = 0,
  VSS_FDT_EXCLUDE_FILES = 1,
  VSS_FDT_FILELIST = 2,
  VSS_FDT_DATABASE = 3,
  VSS_FDT_DATABASE_LOG = 4,
};

// The unique volume name of a path; empty when the path has none.
using TVolumeNameOf = std::function<QString(const QString& path)>;

// An empty text stays empty; any other gets a trailing "/".
QString VssIncludeTrailingPathDelimiter(const QString& path);
// Expands "$NAME" and "${NAME}" from the environment (unknown names become empty).
QString ExpandEnvironmentPath(const QString& path);

class TVssFileDescriptor final {
 public:
  // Takes the record's texts; ExpandedPath is the expanded path with a trailing "/",
  // AffectedVolume its volume name, or ExpandedPath itself when it has none.
  TVssFileDescriptor(const TWriterFileSpec& spec, TVssDescriptorType type,
                     const TVolumeNameOf& volumeOf, TOutputString log);
  QString path;
  QString filespec;
  QString alternatePath;
  bool isRecursive = false;
  TVssDescriptorType fdType = TVssDescriptorType::VSS_FDT_UNDEFINED;
  QString ExpandedPath;
  QString AffectedVolume;
  TOutputString fWriteLineToLog;
};

class TVssComponent final {
 public:
  TVssComponent(const QString& writerName, const TWriterComponentInfo& info,
                const TVolumeNameOf& volumeOf, TOutputString log);
  TVssComponent(const TVssComponent&) = delete;
  TVssComponent& operator=(const TVssComponent&) = delete;

  // True when this component's full path is shorter and, both with a trailing "\",
  // a case-insensitive prefix of the other's.
  bool IsAncestorOf(const TVssComponent& other) const;
  // Selectable, or top level, and not excluded.
  bool CanBeExplicitlyIncluded() const;

  int CompType = 2;
  bool IsSelectable = false;
  bool NotifyOnBackupComplete = false;
  bool IsTopLevel = false;
  bool IsExcluded = false;
  bool IsExplicitlyIncluded = false;
  QString FullPath;
  QString CompName;
  QString LogicalPath;
  QString WriterName;
  QString Caption;
  std::vector<std::unique_ptr<TVssFileDescriptor>> Descriptors;
  QStringList AffectedPaths;    // sorted, no duplicates (case-insensitive)
  QStringList AffectedVolumes;  // sorted, no duplicates (case-insensitive)
  TOutputString fWriteLineToLog;
};

// "\" + logical path + "\" + name without doubled delimiters.
QString VssComponentFullPath(const QString& logicalPath, const QString& name);

class TVssWriter final {
 public:
  TVssWriter(const TWriterMetadata& metadata, const TVolumeNameOf& volumeOf, TOutputString log);
  TVssWriter(const TVssWriter&) = delete;
  TVssWriter& operator=(const TVssWriter&) = delete;

  // Whether text names this writer (its name, id or instance id, without regard to case).
  bool IsNamedBy(const QString& text) const;

  bool IsExcluded = false;
  bool supportsRestore = false;
  bool RebootRequiredAfterRestore = false;
  int RestoreMethod = 0;
  int WriterRestoreConditions = 0;
  std::vector<std::unique_ptr<TVssFileDescriptor>> ExcludedFiles;
  std::vector<std::unique_ptr<TVssComponent>> Components;
  QString InstanceId;
  QString WriterId;
  QString WriterName;
  TOutputString fWriteLineToLog;
};
