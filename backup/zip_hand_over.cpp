// One file of TCopiesInFlight, which has a file per part of its work (why: copies_in_flight.h).
// The per-folder backup's side of the zip layouts: a selected file becomes an entry
// of the archive in work (zip_run.h), and a full destination ends a zip run at once.
#include "backup/copies_in_flight.h"
#include "backup/run_context.h"
#include "backup/zip_run.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"

bool TCopiesInFlight::AddFileToArchive(TDirCall& call, const TFileInfo& info, const QString& name,
                                       const QString& type, const QString& sName,
                                       const QString& destDir) {
  const TBackupTask& t = Task();
  TRunCounters& c = call.Counters;
  c.TotalBytes += info.Size;
  ++c.TotalFiles;
  TCopyProps p;
  p.SName = sName;
  p.RName = m_run.ReadName(sName);
  p.DName = name;
  p.DDir = destDir;
  p.SInfo = info;
  Ui().UpdatePrompt(TSourceSelection::ssFile, QString(), sName, info.Size);
  Log().WriteToLog(3, QStringLiteral("      ") + Tr("Add to zip archive: ") + name);
  const bool compress = t.Compress && !t.AktNoComp.contains(type, Qt::CaseInsensitive);
  // Booked (HandleCopyResult) when the archive has taken it: zip_entry_queue.cpp.
  return m_run.ZipRun()->QueueFile(call, p, compress);
}

int TCopiesInFlight::StopZipOnFullDestination(bool prompt) {
  if (prompt)
    Ui().ShowProgressError(Tr("The destination volume is full!\r\nZip backup will be terminated!"));
  Log().WriteToLog(Log().CurrentLogMode(),
                   QStringLiteral("  *** ") + Tr("Canceled because of full destination volume"));
  m_run.ZipRun()->StopOnFullDestination();
  Ui().SetStopped(true);
  m_run.StopRun(TBuStatus::bsFull);
  return 1;
}
