// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// The run's logged file operations: TRunFileOps bound to the run.
#include "backup/backup_run.h"

TRunFileOps TBackupRun::FileOps() {
  if (!m_fileOpsHost) m_fileOpsHost = std::make_unique<TUiFileOpsHost>(Ui());
  return TRunFileOps(Log(), Task(), *m_fileOpsHost,
                     State().ProgramSettings.OtherSettings.MaxWaitTime, *m_services.disk, BaseDir);
}

bool TBackupRun::CreateDirWithLog(const QString& Dir, const QString& GMsg, bool IsSub,
                                  std::uint32_t* Error) {
  // Every folder below the base is the run's own: a link there is never followed.
  if (IsSub && !BaseDir.isEmpty())
    return FileOps().CreateDirBelowWithLog(BaseDir, Dir, GMsg, Error);
  return FileOps().CreateDirWithLog(Dir, GMsg, IsSub, Error);
}

int TBackupRun::SetAttrWithLog(const QString& FileName, std::uint32_t Attr, bool Force,
                               const QString& GMsg) {
  return static_cast<int>(FileOps().SetAttrWithLog(FileName, Attr, Force, GMsg));
}

bool TBackupRun::DeleteTreeWithLog(const QString& base, const QString& rel, int& errors,
                                   int& deleted, int shownOffset, int expectedTotal, bool log,
                                   bool deleteFiles, bool removeSelf, const QString& group) {
  return FileOps().DeleteTreeWithLog(base, rel, errors, deleted, shownOffset, expectedTotal, log,
                                     deleteFiles, removeSelf, group);
}
