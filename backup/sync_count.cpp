/*
 * Counts files by a depth-first walk through functions the caller supplies, and formats the
 * running count for display.
 */
#include "backup/sync_count.h"

#include "foundation/destinations.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/translate.h"
#include "task/backup_task.h"
#include "task/extension_list.h"
#include "task/run_ui.h"

void CountSyncFiles(const TBackupTask& task, const TExtensionList& entry, const QString& folder,
                    const TSyncCountSeams& seams, std::uint32_t& count) {
  QList<TSyncEntry> entries;
  if (!seams.list(folder, entries)) return;
  for (const TSyncEntry& e : entries) {
    if (seams.stopped()) return;
    if (!e.IsDir || e.IsLink) continue;
    const QString sub = JoinPath(folder, e.Name);
    // From mode 2 on, IncludeDirs set enters only listed folders; cleared, it enters only unlisted
    // ones.
    if (task.SyncMode < 2 || entry.SubDirList.Contains(sub) == entry.IncludeDirs)
      CountSyncFiles(task, entry, sub, seams, count);
  }
  // Files are counted after the subfolders, so the last call of shown, for the starting folder,
  // carries the total.
  for (const TSyncEntry& e : entries) {
    if ((e.IsDir && !e.IsLink) || IsSkippedFile(true, e.Name)) continue;
    // With compression on, "b.txt.gz" loses three characters and is judged as "b.txt".
    if (task.SyncMode < 2 || seams.selects(e.Name.chopped(SyncBackupExt(e.Name, task).size())))
      ++count;
  }
  seams.shown(folder, count);
}

void ShowSyncCount(IRunUi& ui, const QString& folder, std::uint32_t count) {
  ui.UpdatePrompt(TSourceSelection::ssDir, Tr("is being synchronized"),
                  folder + QStringLiteral(" - ") + Tr("Found: ") + FileCountStr(count, false), 0);
}
