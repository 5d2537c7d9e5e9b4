#pragma once
// The scope of a simulated backup run (TBackupRun::SetSimulated): while it lives, the
// run's thread changes nothing on the disk (platform/simulated_writes.h), the archive
// store keeps its records, and external programs are logged instead of started. Each
// change left undone becomes a line of the task log. UI thread only.
#include <QString>
#include <functional>
#include <memory>

#include "backup/backup_run.h"
#include "platform/simulated_writes.h"

class TArchiveStore;

// External programs of a simulated run: each is named in the log and not started
// (status 0, "not run"); placeholders are expanded by the real ones.
class TSimulatedPrograms final : public IExternalPrograms {
 public:
  // real and the note must outlive the object.
  TSimulatedPrograms(IExternalPrograms& real, std::function<void(const QString&)> note);
  TProgramOutcome RunExternalProgram(const TExternalProg& prog, TInteraction mode,
                                     int status) override;
  QString ExpandProgramPlaceholders(const QString& command, const QString& status) override;
  void CancelProgram() override {}

 private:
  IExternalPrograms& m_real;
  std::function<void(const QString&)> m_note;
};

class TRunSimulation final {
 public:
  // note writes one line of the log; end is called on destruction, after the
  // writes and the store are back to normal (the run restores what it swapped).
  TRunSimulation(std::function<void(const QString&)> note, std::function<void()> end);
  ~TRunSimulation();
  TRunSimulation(const TRunSimulation&) = delete;
  TRunSimulation& operator=(const TRunSimulation&) = delete;

 private:
  std::function<void()> m_end;
  std::shared_ptr<TArchiveStore> m_store;
  bool m_storeWasReadOnly;
  TSimulatedWrites m_writes;
};

// The log line of a change a simulated run leaves undone.
QString SimulationLine(const QString& change);
