#include "backup/sync_examine.h"

#include <algorithm>

#include "backup/backup_run.h"
#include "backup/dest_sync.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

// Level-3 lines of a file that stays.
QString StaysLine(const TSyncFolderPass& pass, const TSyncVerdict& v, const QString& path) {
  return QStringLiteral("        ") +
         (v.SourceName.isEmpty() ? SafeFormat(Tr("Excluded file: \"%s\""), path)
                                 : SafeFormat(Tr("Existing source file: \"%s\""), JoinPath(pass.SrcDir, v.SourceName)));
}

}  // namespace

void ExamineSyncFiles(TBackupRun& run, TSyncFolderPass& pass, const TSyncFileExamination& how) {
  const TBackupTask& t = run.Task();
  TTaskLog& log = run.Log();
  IRunUi& ui = run.Ui();
  const QString indent = QStringLiteral("      ");
  for (const TSyncEntry& d : pass.Dest) {
    if (d.IsDir && !d.IsLink) continue;
    if (ui.Stopped()) return;
    ui.ProcessMessages();
    const TSyncVerdict v = DecideSyncEntry(d, *pass.Sources, pass.Folder, t, pass.Entry, how.Select);
    if (v.Reason == TSyncReason::srProgramFile) continue;
    ++pass.FilesSeen;
    ++pass.Examined;
    // The path is put together only for the lines that need it.
    if (log.Takes(3)) {
      const QString path = JoinPath(pass.DestDir, d.Name);
      log.WriteToLog(3, indent + SafeFormat(how.ExaminedText, path));
      if (v.Action != TSyncAction::saGoes) log.WriteToLog(3, StaysLine(pass, v, path));
    }
    if (v.Action != TSyncAction::saGoes) continue;
    const bool done = how.Take(d, v);
    pass.Ok &= done;
    if (done) ++pass.FilesRemoved;
    ui.WriteStatus(2, SyncDeletedText(run.Counters().DeletedFiles));
    if (pass.Entry.SyncCount > 0)
      ui.SetStepProgress(static_cast<int>(std::min<std::int64_t>(100, pass.Examined * 100LL / pass.Entry.SyncCount)));
  }
}
