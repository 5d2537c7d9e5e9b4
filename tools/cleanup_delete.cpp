#include "tools/cleanup_delete.h"

#include "foundation/count_texts.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "platform/file_attributes.h"
#include "platform/trash.h"
#include "tools/backup_scan.h"

namespace {

const QString kGroup = QStringLiteral("C");
constexpr std::uint32_t kDirNotEmpty = 145;

QString FilesText(int n) { return FormatCount(Tr("No files"), Tr("1 file"), Tr("%u files"), true, n); }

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

TCleanupDelete::TCleanupDelete(const TCleanupTask& task, const QString& folder, IRunUi& ui, TTaskLog& log,
                               TCleanupCounters& counters)
    : m_task(task),
      m_folder(AddPathDelimiter(folder)),
      m_ui(ui),
      m_log(log),
      m_counters(counters),
      m_texts{u' ' + Tr("is being deleted"),
              Tr("File was deleted: \"%s\""),
              Tr("File was moved to Recycle Bin: \"%s\""),
              Tr("Error deleting file: \"%s\""),
              Tr("No files deleted"),
              Tr("1 file deleted"),
              Tr("%u files deleted")} {}

QString TCleanupDelete::Rel(const QString& path) const {
  const QString rel = MakeRelativePath(m_folder, path);
  return rel.isEmpty() ? m_folder : rel;
}

void TCleanupDelete::Progress(int index, int count, const QString& text) {
  m_ui.WriteStatus(1, text);
  m_ui.SetStepProgress(0);
  m_ui.UpdateTotalProgress(count > 0 ? qRound(100.0 * index / count) : 100);
  m_ui.ProcessMessages();
}

bool TCleanupDelete::DeleteOne(const QString& path, std::uint32_t attr, int level, int& files) {
  const QString rel = Rel(path);
  m_ui.UpdatePrompt(TSourceSelection::ssFile, QString(), rel + m_texts.BeingDeleted, 0);
  std::uint32_t rc = 0;
  const QString& message = m_task.UseRecycler ? m_texts.Trashed : m_texts.Deleted;
  if (m_task.UseRecycler) {
    rc = static_cast<std::uint32_t>(MoveToTrash(path));
  } else {
    // A link goes as a link: its target is never touched. Only a read-only file has a
    // bit to clear first; the others go by name alone.
    const bool readOnly = (attr & (kFileAttributeReparsePoint | kFileAttributeReadOnly)) == kFileAttributeReadOnly;
    rc = readOnly ? ExtDeleteFile(path, true) : m_deletions.Delete(path);
  }
  if (rc != 0) {
    ++m_counters.Errors;
    m_log.WriteErrorToLog(1, kGroup, SafeFormat(m_texts.Error, rel), static_cast<int>(rc));
    return false;
  }
  ++files;
  if (m_log.Takes(level)) m_log.WriteToLog(level, QStringLiteral("      ") + SafeFormat(message, rel));
  return true;
}

void TCleanupDelete::DeleteFiles(const TFileTransferList& list) {
  const TLogBatch batch(m_log);
  for (int i = 0; i < list.Count() && !m_ui.Stopped(); ++i) {
    const TFileTransferInfo& e = list.GetFileTransferInfo(i);
    if (e.FType != TFileType::ftFile || !e.IsSelected) continue;
    DeleteOne(e.FSource, static_cast<std::uint32_t>(e.FAttr), 2, m_counters.Files);
    Progress(i + 1, list.Count(),
             FormatCount(m_texts.NoneDeleted, m_texts.OneDeleted, m_texts.ManyDeleted, true, m_counters.Files));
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
    m_log.WriteToLog(3, QStringLiteral("      ") + SafeFormat(Tr("Directory is not empty: \"%s\""), rel) +
                            SafeFormat(QStringLiteral(" (%s)"), FilesText(kept)));
    return false;
  }
  if (!removable) return true;
  if (const std::uint32_t rc = ExtRemoveDir(folder, true)) {
    ++m_counters.Errors;
    m_log.WriteErrorToLog(1, kGroup, SafeFormat(Tr("Error deleting directory: \"%s\""), rel), static_cast<int>(rc));
    return false;
  }
  m_log.WriteToLog(3, QStringLiteral("      ") + SafeFormat(Tr("Empty directory was deleted: \"%s\""), rel));
  return true;
}

bool TCleanupDelete::DeleteTree(const QString& folder, bool keepTop, int& files) {
  if (!ExtDirectoryExists(folder, false) || ExtIsReparsePoint(folder)) return true;
  QList<TFolderItem> items;
  ListFolder(folder, items);
  bool ok = true;
  for (const TFolderItem& item : items) {
    if (m_ui.Stopped()) return false;
    const QString path = AddPathDelimiter(folder) + item.Name;
    if (item.IsDir() && !item.IsLink()) ok = DeleteTree(path, false, files) && ok;
    else ok = DeleteOne(path, item.Attr, 3, files) && ok;
  }
  m_deletions.Flush();
  if (keepTop) return ok;
  const QString rel = Rel(folder);
  const std::uint32_t rc = ExtRemoveDir(folder, true);
  if (rc == kDirNotEmpty) {
    m_log.WriteToLog(3, QStringLiteral("      ") + SafeFormat(Tr("Directory is not empty: \"%s\""), rel));
  } else if (rc != 0) {
    ++m_counters.Errors;
    m_log.WriteErrorToLog(1, kGroup, SafeFormat(Tr("Error deleting directory: \"%s\""), rel), static_cast<int>(rc));
    return false;
  }
  return ok;
}

void TCleanupDelete::DeleteRootDirs(const TFileTransferList& list) {
  const TLogBatch batch(m_log);
  for (int i = 0; i < list.Count() && !m_ui.Stopped(); ++i) {
    const TFileTransferInfo& e = list.GetFileTransferInfo(i);
    if (e.FType != TFileType::ftDir || !e.IsSelected) continue;
    const QString rel = Rel(e.FSource);
    m_ui.UpdatePrompt(TSourceSelection::ssDir, QString(), rel + u' ' + Tr("is being deleted"), 0);
    m_log.WriteToLog(3, QStringLiteral("   => ") + Tr("Subdirectory") + QStringLiteral(": ") + rel);
    ++m_counters.Dirs;
    int files = 0;
    bool ok = true;
    QString message;
    if (m_task.UseRecycler) {
      files = CountTreeFiles(e.FSource);
      ok = MoveToTrash(e.FSource) == 0;
      message = Tr("Directory was moved to Recycle Bin: \"%s\"");
    } else {
      ok = DeleteTree(e.FSource, !m_task.EmptyRoot, files);
      message = Tr("Directory was deleted: \"%s\"");
    }
    m_counters.Files += files;
    if (!ok) {
      ++m_counters.Errors;
      m_log.WriteErrorToLog(1, kGroup, SafeFormat(Tr("Error deleting directory: \"%s\""), rel));
    } else {
      m_log.WriteToLog(2, QStringLiteral("      ") + SafeFormat(message, rel) + QStringLiteral(" (") +
                              FormatCount(Tr("No files deleted"), Tr("1 file deleted"), Tr("%u files deleted"), true, files) +
                              u')');
    }
    Progress(i + 1, list.Count(),
             FormatCount(Tr("No directory deleted"), Tr("1 directory deleted"), Tr("%u directories deleted"), true,
                         m_counters.Dirs));
  }
}
