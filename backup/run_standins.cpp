// Interim definitions of the per-folder backup, its logged file operations and the
// worker supervision, so that the run links and its phases can be tested before
// those arrive. Each definition here is deleted when its real one lands in its own
// file.
#include "backup/backup_run.h"
#include "foundation/long_path.h"

void TBackupRun::BackupDirEntry(const QString&, const QString&, TExtensionList&, TRunCounters&,
                                bool, bool&, std::uint32_t, const TFileTimestamps&, const QString&,
                                const QString&, const QString&) {}

bool TBackupRun::CreateDirWithLog(const QString& Dir, const QString&, bool) {
  return ExtDirectoryExists(Dir, true) || ExtForceDirectories(Dir);
}

int TBackupRun::SetAttrWithLog(const QString&, std::uint32_t, bool, const QString&) { return 0; }

bool TBackupRun::DeleteTreeWithLog(const QString&, const QString&, int&, int&, int, int, bool, bool,
                                   bool, const QString&) {
  return true;
}

void TBackupRun::WMPauseCopy(bool) {}

void TBackupRun::WMCancelCopy(bool allTasks) {
  BuStatus = allTasks ? TBuStatus::bsCancelAll : TBuStatus::bsCanceled;
}

void TBackupRun::WMCancelProgram() { m_programs->CancelProgram(); }
