#include "editor/entry_scan_job.h"

#include <thread>

#include "task/source_scan.h"
#include "task/task_services.h"

struct TEntryScanJob::TState {
  std::atomic<bool> cancelled{false};
  mutable std::mutex mutex;
  QString status;
};

namespace {

// What the scan asks of its surroundings on the worker: the folder it reads goes to
// the job's status, the stop button is the job's cancel flag.
class TWorkerScanServices final : public TQuietTaskServices {
 public:
  TWorkerScanServices(TEntryScanJob::TState& state, TDateTime today)
      : m_state(state), m_today(today) {}
  void ShowScanStatus(const QString&, const QString&) override {}
  void SetScanInfo(const QString&) override {}
  void SetScanStatus(const QString& status) override {
    const std::lock_guard lock(m_state.mutex);
    m_state.status = status;
  }
  bool ScanStopped() override { return m_state.cancelled; }
  TDateTime Today() override { return m_today; }

 private:
  TEntryScanJob::TState& m_state;
  TDateTime m_today;
};

}  // namespace

TEntryScanJob::TEntryScanJob(const TBackupTask& task, const TExtensionList& entry, TDateTime today,
                             TWorkerInboxPtr inbox, TDone done)
    : m_state(std::make_shared<TState>()) {
  // The worker reads its own copies: the task's scan settings and the entry.
  auto scanTask = std::make_shared<TBackupTask>(today);
  scanTask->UseJunctions = task.UseJunctions;
  scanTask->CmdTmPeriod = task.CmdTmPeriod;
  scanTask->LastBackupTime = task.LastBackupTime;
  auto copy = std::make_shared<TExtensionList>(entry);
  std::thread([state = m_state, scanTask, copy, today, inbox, done = std::move(done)] {
    TWorkerScanServices services(*state, today);
    const bool ok = TSourceScanner(*scanTask, services).ScanDirEntry(*copy, true);
    if (state->cancelled) return;
    inbox->Post([state, copy, ok, done] {
      if (!state->cancelled) done(ok, *copy);
    });
  }).detach();
}

TEntryScanJob::~TEntryScanJob() { Cancel(); }

void TEntryScanJob::Cancel() { m_state->cancelled = true; }

QString TEntryScanJob::Status() const {
  const std::lock_guard lock(m_state->mutex);
  return m_state->status;
}

void TakeScanCounts(TExtensionList& entry, const TExtensionList& counted) {
  entry.Include = counted.Include;
  entry.Exclude = counted.Exclude;
  entry.ICount = counted.ICount;
  entry.ECount = counted.ECount;
  entry.TCount = counted.TCount;
  entry.IBytes = counted.IBytes;
  entry.EBytes = counted.EBytes;
  entry.DoUpdate = false;
}
