#include "tools/cleanup_delete.h"

#include <optional>

#include "foundation/count_texts.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "foundation/work_ahead.h"
#include "platform/simulated_writes.h"
#include "tools/backup_scan.h"

namespace {

const QString kGroup = QStringLiteral("C");
constexpr std::uint32_t kDirNotEmpty = 145;
// What the helper thread leaves to the walk: files for the Trash and read-only files.
constexpr std::uint32_t kLeftToWalk = UINT32_MAX;
// Lists shorter than this are not worth a thread.
constexpr size_t kAheadFrom = 64;
// How far the helper may run ahead of the walk, and so how many files a stopped run
// still removes (each logged).
constexpr int kAheadWindow = 512;

QString FilesText(int n) {
  return FormatCount(Tr("No files"), Tr("1 file"), Tr("%u files"), true, n);
}

// The files of a tree, links counted as files and not entered.
int CountTreeFiles(const QString& folder) {
  QList<TFolderItem> items;
  ListFolder(folder, items);
  int n = 0;
  for (const TFolderItem& item : items)
    n += item.IsDir() && !item.IsLink() ? CountTreeFiles(AddPathDelimiter(folder) + item.Name) : 1;
  return n;
}

}  // namespace

TCleanupDelete::TCleanupDelete(const TCleanupTask& task, const QString& folder, IRunUi& ui,
                               TTaskLog& log, TCleanupCounters& counters, IFileSystem& disk)
    : m_task(task),
      m_folder(AddPathDelimiter(folder)),
      m_ui(ui),
      m_log(log),
      m_counters(counters),
      m_disk(disk),
      m_deletions(disk, folder),
      m_texts{u' ' + Tr("is being deleted"), Tr("File was deleted: \"%s\""),
              Tr("File was moved to Recycle Bin: \"%s\""), Tr("Error deleting file: \"%s\"")},
      m_steps(ui, log, counters) {}

QString TCleanupDelete::Rel(const QString& path) const {
  const QString rel = MakeRelativePath(m_folder, path);
  return rel.isEmpty() ? m_folder : rel;
}

bool TCleanupDelete::DeleteOne(const QString& path, int level, int& files) {
  const QString rel = Rel(path);
  m_ui.UpdatePrompt(TSourceSelection::ssFile, QString(), rel + m_texts.BeingDeleted, 0);
  // A read-only file goes by its name too: its bit guards its data, not its name.
  const std::uint32_t rc = m_task.UseRecycler ? m_deletions.Trash(path) : m_deletions.Delete(path);
  return Report(rel, rc, level, files);
}

bool TCleanupDelete::ReportRemoved(const QString& path, std::uint32_t rc) {
  const QString rel = Rel(path);
  m_ui.UpdatePrompt(TSourceSelection::ssFile, QString(), rel + m_texts.BeingDeleted, 0);
  if (rc == 0) m_deletions.Forget(path);
  return Report(rel, rc, 2, m_counters.Files);
}

bool TCleanupDelete::Report(const QString& rel, std::uint32_t rc, int level, int& files) {
  if (rc != 0) {
    ++m_counters.Errors;
    m_log.WriteErrorToLog(1, kGroup, SafeFormat(m_texts.Error, rel), static_cast<int>(rc));
    return false;
  }
  ++files;
  const QString& message = m_task.UseRecycler ? m_texts.Trashed : m_texts.Deleted;
  if (m_log.Takes(level))
    m_log.WriteToLog(level, QStringLiteral("      ") + SafeFormat(message, rel));
  return true;
}

void TCleanupDelete::DeleteFiles(const TFileTransferList& list) {
  // The names that go by name alone are removed on a helper thread ahead of the walk
  // that logs and counts them, so that on a long list the removals and the lines go
  // on at once. Writes that are only simulated are noted on this thread alone.
  const std::vector<int> files = TCleanupSteps::FileEntries(list);
  std::optional<TWorkAhead<std::uint32_t>> ahead;
  if (!m_task.UseRecycler && !TSimulatedWrites::Active() && files.size() >= kAheadFrom) {
    ahead.emplace(static_cast<int>(files.size()), kAheadWindow, [this, &list, &files](int k) {
      return m_deletions.Remove(list.GetFileTransferInfo(files[size_t(k)]).FSource);
    });
  }
  int taken = 0;
  m_steps.ForEachFile(list, [&](const TFileTransferInfo& e) {
    const std::uint32_t rc = ahead ? ahead->Take(taken++) : kLeftToWalk;
    if (rc == kLeftToWalk)
      DeleteOne(e.FSource, 2, m_counters.Files);
    else
      ReportRemoved(e.FSource, rc);
  });
  // A stopped walk still owes the lines of what the helper removed beyond it.
  if (ahead) {
    const int done = ahead->Stop();
    for (; taken < done; ++taken) {
      const std::uint32_t rc = ahead->Take(taken);
      if (rc != kLeftToWalk)
        ReportRemoved(list.GetFileTransferInfo(files[size_t(taken)]).FSource, rc);
    }
  }
  // The store's records go while their folders are still there to be named.
  m_deletions.Flush();
  if (m_task.EmptyDirs && !m_ui.Stopped()) {
    m_log.WriteToLog(2, QStringLiteral("   => ") + Tr("Delete empty directories"));
    RemoveEmptyDirs(m_folder, m_task.EmptyRoot);
  }
}

bool TCleanupDelete::RemoveEmptyDirs(const QString& folder, bool removable) {
  QList<TFolderItem> items;
  if (!ListFolder(folder, items)) return true;
  int kept = 0;
  for (const TFolderItem& item : items) {
    if (m_ui.Stopped()) return false;
    const bool enter = item.IsDir() && !item.IsLink();
    if (!enter || !RemoveEmptyDirs(AddPathDelimiter(folder) + item.Name, true)) ++kept;
  }
  const QString rel = Rel(folder);
  if (kept > 0) {
    m_log.WriteToLog(3, QStringLiteral("      ") +
                            SafeFormat(Tr("Directory is not empty: \"%s\""), rel) +
                            SafeFormat(QStringLiteral(" (%s)"), FilesText(kept)));
    return false;
  }
  if (!removable) return true;
  if (const std::uint32_t rc = m_deletions.RemoveFolder(folder)) {
    ++m_counters.Errors;
    m_log.WriteErrorToLog(1, kGroup, SafeFormat(Tr("Error deleting directory: \"%s\""), rel),
                          static_cast<int>(rc));
    return false;
  }
  m_log.WriteToLog(
      3, QStringLiteral("      ") + SafeFormat(Tr("Empty directory was deleted: \"%s\""), rel));
  return true;
}

bool TCleanupDelete::DeleteTree(const QString& folder, bool keepTop, int& files) {
  if (!ExtDirectoryExists(m_disk, folder, false) || ExtIsReparsePoint(m_disk, folder)) return true;
  QList<TFolderItem> items;
  ListFolder(folder, items);
  bool ok = true;
  for (const TFolderItem& item : items) {
    if (m_ui.Stopped()) return false;
    const QString path = AddPathDelimiter(folder) + item.Name;
    if (item.IsDir() && !item.IsLink())
      ok = DeleteTree(path, false, files) && ok;
    else
      ok = DeleteOne(path, 3, files) && ok;
  }
  m_deletions.Flush();
  if (keepTop) return ok;
  const QString rel = Rel(folder);
  const std::uint32_t rc = m_deletions.RemoveFolder(folder);
  if (rc == kDirNotEmpty) {
    m_log.WriteToLog(
        3, QStringLiteral("      ") + SafeFormat(Tr("Directory is not empty: \"%s\""), rel));
  } else if (rc != 0) {
    ++m_counters.Errors;
    m_log.WriteErrorToLog(1, kGroup, SafeFormat(Tr("Error deleting directory: \"%s\""), rel),
                          static_cast<int>(rc));
    return false;
  }
  return ok;
}

TTreeDeletion TCleanupDelete::DeleteRootDir(const QString& folder) {
  TTreeDeletion done;
  if (m_task.UseRecycler) {
    done.Files = CountTreeFiles(folder);
    done.Ok = m_deletions.Trash(folder) == 0;
    done.DoneText = Tr("Directory was moved to Recycle Bin: \"%s\"");
  } else {
    done.Ok = DeleteTree(folder, !m_task.EmptyRoot, done.Files);
    done.DoneText = Tr("Directory was deleted: \"%s\"");
  }
  return done;
}

void TCleanupDelete::DeleteRootDirs(const TFileTransferList& list) {
  m_steps.ForEachRootDir(
      list, [this](const QString& path) { return Rel(path); },
      [this](const QString& folder) { return DeleteRootDir(folder); });
}
