#pragma once
// What a direct run of a task would copy now, file by file, for the previews of the
// editor: each file the entry's rules take is judged as the run judges it (the archive
// rule, then the comparison with its copy at the destination, copy_decision.h), with the
// copy looked for where the run puts it (copy_places.h). Nothing is written and nobody
// is asked: a medium that is not there leaves its files to the archive rule alone.
//
// A run that clears the destination first (a full, differential or incremental backup)
// finds no copies there, so none are read. A destination in zip archives is not read
// either: the run adds every file that the archive rule keeps. Nor is one on an FTP
// server, whose listing only the run reads: there the archive rule alone decides, and
// a file it keeps is listed. Step folders are not looked for: only the runs of stepped
// schedules write into them, never a direct run.
#include <QHash>
#include <QString>

#include "foundation/file_info.h"
#include "platform/volume_snapshot.h"
#include "task/backup_task.h"
#include "task/source_scan.h"

class TCopyForecast final : public ICopyForecast {
 public:
  // task holds the settings and entries of the task (the caller's own copy: the
  // forecast sets its file-system types and daylight-saving choice as the run sets
  // them) and must outlive the forecast. The destination is the one a direct run in
  // the task's own mode writes into today. Made and used on one thread.
  explicit TCopyForecast(TBackupTask& task);
  TCopyForecast(const TCopyForecast&) = delete;
  TCopyForecast& operator=(const TCopyForecast&) = delete;

  void EnterFolder(const TExtensionList& entry, const QString& relative) override;
  bool Copies(const TFileInfo& file, const QString& type) override;

 private:
  // Where the copies of the entry's own folder go; empty when its medium is missing.
  // Notes whether the run clears that destination before the entry's walk.
  QString EntryDest(const TExtensionList& entry);

  TBackupTask& m_task;
  // The volumes of the entries' folders, the mount table read once for all of them.
  TVolumeSnapshot m_volumes{DefaultVolumeSystem()};
  bool m_readsCopies;  // separate files on a local or mounted destination
  QString m_base;
  const TExtensionList* m_entry = nullptr;
  QString m_entryDest;
  bool m_entryCleared = false;
  // The folder in work: its destination folder and the copies listed there.
  QString m_destDir;
  QHash<QString, TFileInfo> m_copies;
  bool m_listed = false;
};
