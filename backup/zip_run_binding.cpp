// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// The per-folder backup's side of the zip layouts: a selected file becomes an entry
// of the archive in work (zip_run.h), and a full destination ends a zip run at once.
#include "backup/backup_run.h"
#include "backup/zip_run.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"

bool TBackupRun::AddFileToArchive(TDirCall& call, const TFileInfo& info, const QString& name,
                                  const QString& type, const QString& sName, const QString& destDir) {
  const TBackupTask& t = Task();
  TRunCounters& c = call.Counters;
  c.TotalBytes += info.Size;
  ++c.TotalFiles;
  TCopyProps& p = call.Copy;
  p = TCopyProps{};
  p.SName = sName;
  p.RName = m_command.ReplSourceDrv.isEmpty() ? sName : ReplaceDriveByMapping(sName, m_command.ReplSourceDrv);
  p.DName = name;
  p.DDir = destDir;
  p.SInfo = info;
  p.Valid = true;
  Ui().UpdatePrompt(TSourceSelection::ssFile, QString(), sName, info.Size);
  Log().WriteToLog(3, QStringLiteral("      ") + Tr("Add to zip archive: ") + name);
  const bool compress = t.Compress && !t.AktNoComp.contains(type, Qt::CaseInsensitive);
  const std::uint32_t result = m_zip->AddFile(p.RName, sName, info, compress, p.CRatio, p.ErrMsg);
  const int answer = HandleCopyResult(result, call);
  p.Valid = false;
  // A cancelled or timed-out folder archive is given up whole.
  if (Ui().Stopped() && t.DestMode > kZipPerRootDestMode) m_zip->DiscardFolderArchive();
  ShowTotalProgress(c.CopiedFiles, c.CopiedBytes);
  return answer != 1;
}

int TBackupRun::StopZipOnFullDestination(TDirCall& call) {
  if (call.APrompt)
    Ui().ShowProgressError(Tr("The destination volume is full!\r\nZip backup will be terminated!"));
  Log().WriteToLog(Log().CurrentLogMode(),
                   QStringLiteral("  *** ") + Tr("Canceled because of full destination volume"));
  m_zip->StopOnFullDestination();
  Ui().SetStopped(true);
  BuStatus = TBuStatus::bsFull;
  return 1;
}
