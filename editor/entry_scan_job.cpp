#include "editor/entry_scan_job.h"

#include <thread>

#include "task/source_scan.h"
#include "task/task_services.h"

namespace {

// What the scan asks of its surroundings on the worker: the folder it reads goes to
// the job's status, the stop button is the job's cancel flag.
class TWorkerScanServices final : public TQuietTaskServices {
 public:
  TWorkerScanServices(TWorkerJob::TState& state, TDateTime today)
      : m_state(state), m_today(today) {}
  void ShowScanStatus(const QString&, const QString&) override {}
  void SetScanInfo(const QString&) override {}
  void SetScanStatus(const QString& status) override { m_state.SetStatus(status); }
  bool ScanStopped() override { return m_state.cancelled; }
  TDateTime Today() override { return m_today; }

 private:
  TWorkerJob::TState& m_state;
  TDateTime m_today;
};

}  // namespace

TEntryScanJob::TEntryScanJob(const TBackupTask& task, const TExtensionList& entry, TDateTime today,
                             TWorkerInboxPtr inbox, TDone done) {
  // The worker reads its own copies: the task's scan settings and the entry.
  auto scanTask = std::make_shared<TBackupTask>(today);
  scanTask->UseJunctions = task.UseJunctions;
  scanTask->CmdTmPeriod = task.CmdTmPeriod;
  scanTask->LastBackupTime = task.LastBackupTime;
  auto copy = std::make_shared<TExtensionList>(entry);
  std::thread([state = State(), scanTask, copy, today, inbox, done = std::move(done)] {
    TWorkerScanServices services(*state, today);
    const bool ok = TSourceScanner(*scanTask, services).ScanDirEntry(*copy, true);
    if (state->cancelled) return;
    inbox->Post([state, copy, ok, done] {
      if (!state->cancelled) done(ok, *copy);
    });
  }).detach();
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
