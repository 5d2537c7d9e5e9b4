/*
 * Merges the files of many step folders into one list with a single version per relative path.
 * ScanSteps hands each matching step folder, or each matching drive folder inside it, to
 * ScanSchedDir, which recurses and records files in m_files, while m_index maps a relative path to
 * its position there. Both last as long as the object, so another ScanSteps call adds to the
 * earlier results.
 */
#include "restore-program/schedule_scan.h"

#include <QStringBuilder>

#include "foundation/path_utils.h"
#include "tools/backup_scan.h"

namespace {

// The folders of folder that match mask, without hidden ones and links.
QStringList MatchingFolders(const QString& folder, const QString& mask) {
  QStringList names;
  QList<TFolderItem> items;
  ListFolder(folder, items);
  for (const TFolderItem& item : items)
    if (item.IsDir() && !item.IsLink() && !item.Name.startsWith(u'.') &&
        MatchesFileMask(mask, item.Name))
      names.append(item.Name);
  return names;
}

}  // namespace

QString TSchedFile::Source() const { return JoinPath(Root, Rel); }

TScheduleScan::TScheduleScan(const TTextFilter& filter, qint64 dayLimit,
                             std::function<bool()> stopped, std::function<void()> tick)
    : m_filter(filter),
      m_dayLimit(dayLimit),
      m_stopped(std::move(stopped)),
      m_tick(std::move(tick)) {}

void TScheduleScan::ScanSteps(const QString& base, const QString& stepMask,
                              const QString& driveMask) {
  for (const QString& step : MatchingFolders(base, stepMask)) {
    if (Stopped()) return;
    if (driveMask.isEmpty())
      ScanSchedDir(JoinPath(base, step), QString());
    else
      ScanDriveDirs(JoinPath(base, step), driveMask);
  }
}

void TScheduleScan::ScanDriveDirs(const QString& step, const QString& mask) {
  for (const QString& drive : MatchingFolders(step, mask)) {
    if (Stopped()) return;
    ScanSchedDir(JoinPath(step, drive), QString());
  }
}

// folder stays the same through the recursion and only rel grows, so that equal files of different
// steps share a key: Bu01F/docs/a.txt and Bu02I/docs/a.txt both give docs/a.txt.
void TScheduleScan::ScanSchedDir(const QString& folder, const QString& rel) {
  const QString path = rel.isEmpty() ? folder : JoinPath(folder, rel);
  QList<TFolderItem> items;
  ListFolder(path, items);
  QStringList subs;
  for (const TFolderItem& item : items) {
    if (Stopped()) return;
    if (item.IsDir()) {
      if (!item.IsLink()) subs.append(item.Name);
      continue;
    }
    // The limit itself is excluded: with a limit of 22:00:00, a file of 21:59:59 counts and one of
    // 22:00:00 does not.
    if (item.IsLink() || !m_filter.MatchesFilter(item.Name) || item.Time >= m_dayLimit) continue;
    // One allocation for the key, which the index and the list then share.
    const QString key = rel.isEmpty() ? item.Name : QString(rel % u'/' % item.Name);
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd()) {
      m_index.insert(key, m_files.size());
      m_files.append({key, folder, item.Time, item.Size});
    } else if (m_files[*found].Time < item.Time) {
      // Replaced in place, so the positions in m_index stay valid. Root has to change along with
      // Time because Source() is built from it. On equal times the version met first stays.
      m_files[*found] = {key, folder, item.Time, item.Size};
    }
  }
  if (m_tick) m_tick();
  for (const QString& sub : subs)
    ScanSchedDir(folder, rel.isEmpty() ? sub : QString(rel % u'/' % sub));
}
