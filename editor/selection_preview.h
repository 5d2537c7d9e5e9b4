#pragma once
// The selection previews of the editor: which files the selected entry's rules take or
// leave out, which a backup would copy now or not, and what the whole task would back
// up. The lists come from the selection scan of the task's run rules
// (TSourceScanner::ScanSelection) over a snapshot of the task, so that the scan can run
// on a worker while the editor stays responsive, and a cancel stops it between files.
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "task/backup_task.h"
#include "task/source_scan.h"
#include "ui/file_preview.h"

enum class TPreviewKind : std::uint8_t {
  pvSelected,     // files of the entry that its rules take
  pvExcluded,     // files of the entry that its rules leave out
  pvToBackup,     // files of the entry that a backup would copy now
  pvNotToBackup,  // files of the entry that a backup would not copy now
  pvTask,         // files that a backup would copy now, over all checked entries
};

// What a preview scans and how it is shown: a pure decision over the task.
struct TPreviewPlan {
  QString Title;
  bool Excluded = false;
  // Compared as the run compares: the archive rule, and separate copies with what
  // lies at the destination.
  bool ToBackup = false;
  TPreviewOptions Options;
};
// entry: the selected entry (nullptr for the task preview).
TPreviewPlan PreviewPlan(TPreviewKind kind, const TExtensionList* entry);

// "No files", "1 file totaling %s" or "%u files totaling %s".
QString PreviewSummary(int files, std::int64_t bytes);

// What a preview found.
struct TPreviewResult {
  QList<TSelectionLine> Lines;
  std::int64_t Bytes = 0;
  int Files = 0;
  bool Cancelled = false;
};

// A copy of what the scan reads of a task: the rules of the run, its entries, and which
// of them to scan (the selected one, or every checked one for the task preview). Made on the UI
// thread; Run may then be called on any one thread, Cancel and Status from any.
class TPreviewJob final {
 public:
  // entryIndex -1: every checked entry (the task preview).
  TPreviewJob(const TBackupTask& task, int entryIndex, const TPreviewPlan& plan, TDateTime today);
  TPreviewJob(const TPreviewJob&) = delete;
  TPreviewJob& operator=(const TPreviewJob&) = delete;

  // Scans the entries; the lines name folders by full paths for the task preview.
  TPreviewResult Run();
  void Cancel() { m_cancelled = true; }
  // The folder being scanned now.
  QString Status() const;

 private:
  class TJobServices;

  TBackupTask m_task;
  std::vector<size_t> m_scanned;  // the entries of m_task to scan
  TPreviewPlan m_plan;
  bool m_wholeTask;
  TDateTime m_today;
  std::atomic<bool> m_cancelled{false};
  mutable QMutex m_statusLock;
  QString m_status;
};
