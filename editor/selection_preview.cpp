/*
 * Decides what a preview shows and produces its list. PreviewPlan turns the kind into flags, the
 * TPreviewJob constructor copies the task's rules and entries, and Run feeds that copy to the
 * scanner entry by entry, adding up one result. TJobServices links the running scan back to the
 * job: the cancel flag is atomic, the status text goes through a mutex.
 */
#include "editor/selection_preview.h"

#include <QMutexLocker>

#include "backup/copy_forecast.h"
#include "foundation/count_texts.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"

TPreviewPlan PreviewPlan(TPreviewKind kind, const TExtensionList* entry) {
  TPreviewPlan plan;
  switch (kind) {
    case TPreviewKind::pvSelected:
      plan.Title = Tr("Preview of backup selection");
      break;
    case TPreviewKind::pvExcluded:
      plan.Title = Tr("Preview of excluded files");
      plan.Excluded = true;
      plan.Options.Exclude = entry && entry->IncludeDirs;
      break;
    case TPreviewKind::pvToBackup:
      plan.Title = Tr("Preview of files to be backed up");
      plan.ToBackup = true;
      break;
    case TPreviewKind::pvNotToBackup:
      plan.Title = Tr("Preview of files not to be backed up");
      // Both flags together: the files are compared as for a backup, and those it would leave out
      // are listed.
      plan.ToBackup = plan.Excluded = true;
      break;
    case TPreviewKind::pvTask:
      plan.Title = Tr("Preview of files to be backed up");
      plan.ToBackup = true;
      plan.Options.NoDirSel = true;
      break;
  }
  // Must follow the switch, which sets ToBackup; before it, NotEmpty would be false for every
  // kind.
  plan.Options.NotEmpty = plan.ToBackup;
  plan.Options.ShowCrTm = entry && entry->TmPeriod.TmRef == TTimeRef::trCreate;
  return plan;
}

QString PreviewSummary(int files, std::int64_t bytes) {
  return FormatCountStr(Tr("No files"), Tr("1 file totaling %s"), Tr("%u files totaling %s"), true,
                        SizeToText(false, bytes), files);
}

// The scan's services on the worker: nothing is asked, the status goes to the job, and
// the job's cancel stops the scan.
class TPreviewJob::TJobServices final : public TQuietTaskServices {
 public:
  TJobServices(TPreviewJob& job, TDateTime today) : m_job(job), m_today(today) {}
  void SetScanStatus(const QString& status) override {
    // Status() may read this text from another thread while the scan replaces it.
    const QMutexLocker lock(&m_job.m_statusLock);
    m_job.m_status = status;
  }
  bool ScanStopped() override { return m_job.m_cancelled; }
  TDateTime Today() override { return m_today; }

 private:
  TPreviewJob& m_job;
  TDateTime m_today;
};

// m_task starts with default settings and gets only those assigned below, so a setting that the
// scan newly reads has to be added here, or the preview would follow the default.
TPreviewJob::TPreviewJob(const TBackupTask& task, int entryIndex, const TPreviewPlan& plan,
                         TDateTime today)
    : m_task(today), m_plan(plan), m_wholeTask(entryIndex < 0), m_today(today) {
  // What decides which files a run takes, compares and where it finds their copies.
  m_task.DestMode = task.DestMode;
  m_task.ClearDest = task.ClearDest;
  m_task.UseArch = task.UseArch;
  m_task.OnlyArch = task.OnlyArch;
  m_task.ArchBit = task.ArchBit;
  m_task.UseJunctions = task.UseJunctions;
  m_task.LastBackupTime = task.LastBackupTime;
  m_task.CmdTmPeriod = task.CmdTmPeriod;
  m_task.CompareMode = task.CompareMode;
  m_task.DeltaTime = task.DeltaTime;
  m_task.DstIgnore = task.DstIgnore;
  m_task.CopyNoAttributes = task.CopyNoAttributes;
  m_task.Compress = task.Compress;
  m_task.CompressAsZip = task.CompressAsZip;
  m_task.AktNoComp = task.AktNoComp;
  m_task.Encrypt = task.Encrypt;
  m_task.EncChg = task.EncChg;
  m_task.FnMode = task.FnMode;
  m_task.ReplMode = task.ReplMode;
  m_task.ReplChar = task.ReplChar;
  m_task.DriveId = task.DriveId;
  m_task.Destination = task.Destination;
  m_task.BackupCount = task.BackupCount;
  m_task.BuFtp = task.BuFtp;
  m_task.NoVolCheck = task.NoVolCheck;
  // Every entry, so that the destination's placeholders see the task's first folder.
  for (size_t i = 0; i < task.Dirs.size(); ++i) {
    const TExtensionList& entry = *task.Dirs[i];
    m_task.AddDir(std::make_unique<TExtensionList>(entry));
    // A single entry is scanned even if it is unchecked; Selected counts only for the whole task.
    // An index beyond the last entry matches none, and Run then lists nothing.
    if (m_wholeTask ? entry.Selected : static_cast<int>(i) == entryIndex) m_scanned.push_back(i);
  }
}

TPreviewResult TPreviewJob::Run() {
  TPreviewResult result;
  TJobServices services(*this, m_today);
  TSourceScanner scanner(m_task, services);
  scanner.SetHeute(services.Today());
  std::unique_ptr<TCopyForecast> forecast;
  if (m_plan.ToBackup) forecast = std::make_unique<TCopyForecast>(m_task);
  QStringList folders;
  for (const size_t i : m_scanned) folders << m_task.Dirs[i]->SPath;
  for (qsizetype i = 0; i < folders.size(); ++i) {
    // i counts the scanned entries, not those of the task: with entries 0 and 2 to scan, i = 1
    // leads to Dirs[2].
    const TExtensionList& entry = *m_task.Dirs[m_scanned[static_cast<size_t>(i)]];
    scanner.BeginSelectionListings(folders, i);
    scanner.ScanSelection(entry.SPath, QString(), entry, result.Lines, result.Bytes, result.Files,
                          forecast.get(), m_wholeTask, m_plan.Excluded, false, QString());
    // A job cancelled before Run still enters the first scan, which learns of it through
    // ScanStopped; lines found before a cancel stay in the result.
    if (m_cancelled) break;
  }
  result.Cancelled = m_cancelled;
  return result;
}

// Returns a copy taken under the lock; after Run it still holds the last status the scan set.
QString TPreviewJob::Status() const {
  const QMutexLocker lock(&m_statusLock);
  return m_status;
}
