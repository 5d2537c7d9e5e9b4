// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// The side of a simulated run: what it leaves undone is logged instead.
#include "backup/run_simulation.h"

#include <utility>

#include "foundation/size_text.h"
#include "foundation/translate.h"
#include "platform/archive_store.h"

// The common prefix of the simulated changes in the log; the tests search for "[Simulation]"
// followed by the change, so its form matters to them.
QString SimulationLine(const QString& change) {
  return QStringLiteral("  [") + Tr("Simulation") + QStringLiteral("] ") + change;
}

TSimulatedPrograms::TSimulatedPrograms(IExternalPrograms& real,
                                       std::function<void(const QString&)> note)
    : m_real(real), m_note(std::move(note)) {}

TProgramOutcome TSimulatedPrograms::RunExternalProgram(const TExternalProg& prog, TInteraction,
                                                       int status) {
  // A negative status means there is no result to pass on, so the placeholder gets an empty text
  // instead of a number such as "-1".
  const QString statusText = status < 0 ? QString() : QString::number(status);
  m_note(Tr("Start program") + QStringLiteral(": ") +
         m_real.ExpandProgramPlaceholders(prog.Command, statusText));
  return {};
}

QString TSimulatedPrograms::ExpandProgramPlaceholders(const QString& command,
                                                      const QString& status) {
  return m_real.ExpandProgramPlaceholders(command, status);
}

// The store's previous flag is saved by the initialiser before the body sets it to true, so a
// store that was read-only beforehand stays so afterwards. m_store must be declared ahead of
// m_storeWasReadOnly for this.
TRunSimulation::TRunSimulation(std::function<void(const QString&)> note, std::function<void()> end)
    : m_end(std::move(end)),
      m_store(ArchiveStore()),
      m_storeWasReadOnly(m_store->ReadOnly()),
      m_writes(std::move(note)) {
  m_store->SetReadOnly(true);
}

TRunSimulation::~TRunSimulation() {
  m_store->SetReadOnly(m_storeWasReadOnly);
  if (m_end) m_end();
}

// Returns null for a real run. Otherwise the caller must hold the result as long as the simulation
// is to last, and the run must outlive it, because both lambdas capture this.
std::unique_ptr<TRunSimulation> TBackupRun::StartSimulation() {
  if (!m_simulated) return nullptr;
  const auto note = [this](const QString& change) { Log().WriteToLog(SimulationLine(change)); };
  auto programs = std::make_shared<TSimulatedPrograms>(*m_programs, note);
  IExternalPrograms* real = m_programs;
  m_programs = programs.get();
  Log().WriteToLog(SimulationLine(Tr("Nothing is copied, deleted or moved")));
  // The end function also holds the shared pointer, which keeps the substitute alive while
  // m_programs points to it. The pointer is shared because std::function needs a callable that can
  // be copied.
  return std::make_unique<TRunSimulation>(note, [this, real, programs] { m_programs = real; });
}

// Returns true for real runs and for folder layouts. A refusal sets result and exit code 6 and
// shows the error; otherwise result is left untouched.
bool TBackupRun::SimulationPossible(int nr, TBuResult& result) {
  if (!m_simulated || (!Task().IsZipLayout() && !Task().BuFtp)) return true;
  const QString text = Tr("A backup into zip archives or to an FTP server cannot be simulated");
  Log().WriteToLog(QStringLiteral("  *** ") + text);
  Ui().ShowStatus(TResultStatus::psError, Tr("Backup failed"), text, QStringLiteral(" "),
                  kColourFailed, WaitValue);
  SetExitCode(6, nr);
  result = TBuResult::brError;
  return false;
}

void TBackupRun::NoteSimulatedCopy(const QString& source, const QString& dest, bool replace,
                                   std::int64_t size, TRunCounters& counters) {
  Log().WriteToLog(SimulationLine((replace ? Tr("Replace") : Tr("Copy")) + QStringLiteral(": \"") +
                                  source + QStringLiteral("\" -> \"") + dest +
                                  QStringLiteral("\" (") + SizeToText(true, size) + u')'));
  // Counted like a real copy, so the totals show what the run would have done; replaced files
  // count as copied too.
  ++counters.CopiedFiles;
  counters.CopiedBytes += size;
}
