// Interim definitions of the per-folder backup, its logged file operations and the
// worker supervision, so that the run links and its phases can be tested before
// those arrive. Each definition here is deleted when its real one lands in its own
// file.
#include "backup/backup_run.h"

void TBackupRun::BackupDirEntry(const QString&, const QString&, TExtensionList&, TRunCounters&,
                                bool, bool&, std::uint32_t, const TFileTimestamps&, const QString&,
                                const QString&, const QString&) {}
