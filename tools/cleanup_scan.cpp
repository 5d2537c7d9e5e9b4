/*
 * Walks a backup folder and adds to a transfer list what a clean-up may delete. ScanFolder either
 * lists the top-level directories or starts the recursion, in which Scan handles the files of one
 * folder and ScanSubfolders calls Scan again for each folder below. A kind is handed down the tree
 * and says whether a folder is ordinary, holds security copies or has expired as a whole; Selects
 * lets it decide before the filters. Listings come through TCleanupSource, so disk and server
 * share the walk, and Found keeps adding up over several ScanFolder calls.
 */
#include "tools/cleanup_scan.h"

#include "foundation/destinations.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/work_ahead.h"
#include "tools/backup_scan.h"
#include "tools/cleanup_rules.h"
#include "tools/ftp_tool_session.h"
#include "tools/restore_selection.h"
#include "tools/restore_task.h"
#include "tools/sec_copy_masks.h"
#include "tools/task_file_rules.h"

namespace {

// A filter of security-copy file masks: it keeps them out of a "Files" clean-up and
// takes only them otherwise; off without masks.
void SetupSecFilter(TTextFilter& filter, const QString& masks, bool files) {
  if (masks.isEmpty()) return;
  filter.SetMode(files ? TFilterMode::fmExclude : TFilterMode::fmInclude);
  try {
    filter.SetFilter(masks);
  } catch (const EFilterError&) {
    // With its filter off, IsSecurityCopy behaves as if this kind of copy had no mask.
    filter.SetMode(TFilterMode::fmOff);
  }
}

// Folders with fewer subfolders than this are not worth a listing thread.
constexpr qsizetype kListAheadFrom = 4;
// How many subfolder listings may wait ahead of the scan.
constexpr int kListAheadWindow = 8;

// Turns "/mnt/b/" into "/mnt/b"; the size test keeps the root "/" from becoming empty.
QString WithoutDelimiter(const QString& folder) {
  return folder.size() > 1 && folder.endsWith(u'/') ? folder.chopped(1) : folder;
}

}  // namespace

// The false marks the source as not remote. That turns on the link check, the look at stored files
// on disk and the listing ahead, for which the list function must bear calls from a helper thread
// while the scan itself is listing.
TCleanupSource LocalCleanupSource() {
  return {
      [](const QString& folder, QList<TFolderItem>& items) { return ListFolder(folder, items); },
      false};
}

TCleanupScan::TCleanupScan(IFileSystem& disk, const TCleanupTask& task, const TAgeSelection& age,
                           const QDate& secLimit, TFileTransferList& list,
                           std::function<bool()> stopped, std::function<void()> tick,
                           TCleanupSource source)
    : m_disk(disk),
      m_task(task),
      m_age(age),
      m_secLimit(secLimit),
      m_secAgeOn(task.Subject == kCleanSecurityCopies && DecodeSecOptions(task.SecOptions).On),
      m_list(list),
      m_stopped(std::move(stopped)),
      m_tick(std::move(tick)),
      m_source(std::move(source)) {
  // Three filters work together: this one on the shown name, and the two for security copies on
  // the stored name.
  SetupTaskFilter(m_nameFilter, task.Regular, task.FilterMode, task.Filter);
  const bool files = task.Subject == kCleanFiles;
  // On a server only "Only security backups" tells security copies apart: the others
  // take them like any file.
  if (!m_source.Remote || task.Subject == kCleanSecurityCopies) {
    SetupSecFilter(m_bakFilter, SecFileMask(task.BakSec, TSecKind::skBackup), files);
    SetupSecFilter(m_syncFilter, SecFileMask(task.SyncSec, TSecKind::skSync), files);
    m_bakDirMask = SecDirMask(task.BakSec);
    m_syncDirMask = SecDirMask(task.SyncSec);
  }
  // "jpg, ,png" would give jpg, an empty entry and png: empty parts are skipped before trimming,
  // not after.
  for (const QString& type : task.TypeList.split(u',', Qt::SkipEmptyParts))
    m_types << type.trimmed();
}

// The empty relative path marks the starting folder for Scan. For root directories the counterpart
// plays no part.
void TCleanupScan::ScanFolder(const QString& folder, const QString& counterpart) {
  if (m_task.Subject == kCleanRootDirs)
    ScanRootDirs(folder);
  else
    Scan(folder, counterpart, QString(), kOrdinary);
}

// Looks at one level only. The age test uses the directory's own time, and the name filter sees
// the name without its extension. The folder must end with a slash, since the path is put together
// by concatenation.
void TCleanupScan::ScanRootDirs(const QString& folder) {
  QList<TFolderItem> items;
  m_source.List(folder, items);
  for (const TFolderItem& item : items) {
    if (Stopped()) return;
    // A linked folder is no backup of this folder: it and its target stay.
    if (!item.IsDir() || item.IsLink() || !MatchesAgeFilter(m_age, item.Time) ||
        !m_nameFilter.MatchesFilter(RemoveExt(item.Name)))
      continue;
    ++Found;
    m_list.AddAndSelectItem(item.Name, TFileType::ftDir, folder + item.Name, QString(), item.Time,
                            static_cast<qint32>(item.Attr));
    if (m_tick) m_tick();
  }
}

// Gives the name that filters, types and the comparison work with. On a server compression is
// judged by the name alone, on a disk through the stored file. A compressed file returns at once;
// only otherwise does IgnoreEnc turn "a.txt.enc" into "a.txt".
QString TCleanupScan::DisplayName(const QString& path, const QString& name) const {
  const bool secCopies = m_task.Subject == kCleanSecurityCopies;
  if (m_source.Remote && m_task.Compressed) {
    const TFtpListedForm form = FtpListedForm(name, true, true, false);
    if (form.Compressed) return RemoveExt(name);
  } else if (m_task.Compressed) {
    const TStoredForm form = ReadStoredForm(m_disk, path, name, 0, 0, kUnpackGzip | kUnpackZip);
    if (form.Compressed) return secCopies ? RemoveExt(name) : form.Name;
  }
  if (m_task.IgnoreEnc &&
      GetExtNoDot(name).compare(QStringLiteral("enc"), Qt::CaseInsensitive) == 0)
    return RemoveExt(name);
  return name;
}

// Says whether the clean-up's subject admits the file, so in a file clean-up the meaning is
// reversed: true stands for a name that is no security copy.
bool TCleanupScan::IsSecurityCopy(const QString& name, int kind) const {
  const bool files = m_task.Subject == kCleanFiles;
  // Everything inside a security-copy folder is a security copy.
  if (kind == kBakFolder || kind == kSyncFolder) return !files;
  // An unused filter leaves a neutral start value: true for a file clean-up, where both excluding
  // filters must pass, and false otherwise, where one including filter is enough.
  bool sec = m_bakFilter.Mode() != TFilterMode::fmOff ? m_bakFilter.MatchesFilter(name) : files;
  if (m_syncFilter.Mode() != TFilterMode::fmOff)
    sec = files ? sec && m_syncFilter.MatchesFilter(name) : sec || m_syncFilter.MatchesFilter(name);
  return sec;
}

// Security masks test the stored name, the other filters the shown one. The lookup in the
// counterpart comes last, so it is made only for files that passed everything else.
bool TCleanupScan::Selects(const QString& name, const QString& display, qint64 time,
                           const QString& counterpart, const QString& rel, int kind) const {
  // The folder has expired as a whole, so its files are taken whatever their name, type or age.
  if (kind == kOldFolder) return true;
  if (!IsSecurityCopy(name, kind) || !m_nameFilter.MatchesFilter(display) ||
      !MatchesAgeFilter(m_age, time) || !TypeMatches(m_task.TypesMode, m_types, display))
    return false;
  if (m_secAgeOn) return DatedFileIsOld(display, m_task.BakSec, m_task.SyncSec, m_secLimit);
  if (counterpart.isEmpty()) return true;
  // Selects a file that is gone from the counterpart. With counterpart "/home/x", rel "a/b" and
  // the shown name "c.txt", it is taken if "/home/x/a/b/c.txt" does not exist. The lookup goes to
  // the local disk for a server's files too.
  return !ExtFileExists(m_disk, AddPathDelimiter(JoinPath(counterpart, rel)) + display, false);
}

// Expired is inherited by everything below. Inside a kSyncFolder an old dated subfolder expires by
// itself, while inside a kBakFolder the kind stays. An ordinary folder must match a mask before
// its date counts, and the kBakFolder mask is tried first.
int TCleanupScan::SubKind(const QString& name, int kind) const {
  if (kind == kOldFolder) return kOldFolder;
  const bool old = m_secAgeOn && DatedFolderIsOld(name, m_secLimit);
  if (kind == kSyncFolder || kind == kBakFolder)
    return old && kind == kSyncFolder ? kOldFolder : kind;
  int sub = kOrdinary;
  if (!m_bakDirMask.isEmpty() && MatchesFileMask(m_bakDirMask, name))
    sub = kBakFolder;
  else if (!m_syncDirMask.isEmpty() && MatchesFileMask(m_syncDirMask, name))
    sub = kSyncFolder;
  return sub != kOrdinary && old ? kOldFolder : sub;
}

// Files are added before any subfolder is entered, which keeps the lines of one folder together
// behind its folder line. listed holds the entries if they were read ahead; without it the folder
// is listed here.
void TCleanupScan::Scan(const QString& folder, const QString& counterpart, const QString& rel,
                        int kind, std::optional<QList<TFolderItem>> listed) {
  if (Stopped()) return;
  const QString path = rel.isEmpty() ? folder : AddPathDelimiter(folder + rel);
  // The starting folder is exempt, so a backup folder that is itself a link can be cleaned.
  if (!rel.isEmpty() && !m_source.Remote && ExtIsReparsePoint(m_disk, path)) return;
  if (m_folderHook) m_folderHook(path);
  if (rel.isEmpty()) {
    m_list.AddItem(ShortenPath(folder, 50), TFileType::ftRoot, folder, QString(), 0, 0);
    m_list.AddAndSelectItem(WithoutDelimiter(folder), TFileType::ftDir, folder, QString(), 0, 0);
  } else {
    m_list.AddAndSelectItem(QStringLiteral("./") + rel, TFileType::ftDir, path, QString(), 0, 0);
  }
  const int folderLine = m_list.Count() - 1;
  QList<TFolderItem> items;
  if (listed)
    items = std::move(*listed);
  else
    m_source.List(path, items);
  QStringList folders;
  for (const TFolderItem& item : items) {
    if (Stopped()) return;
    if (item.IsDir()) {
      if (!item.IsLink()) folders << item.Name;
      continue;
    }
    // The timestamp file is the backup's state, not a backed-up file.
    if (IsSkippedFile(true, item.Name)) continue;
    const QString display = DisplayName(path + item.Name, item.Name);
    if (!Selects(item.Name, display, item.Time, counterpart, rel, kind)) continue;
    ++Found;
    m_list.AddItem(display, TFileType::ftFile, path + item.Name, QString(), item.Time,
                   static_cast<qint32>(item.Attr), 0, item.Size, item.Size, false, false, false,
                   true);
    if (m_tick) m_tick();
  }
  // The folder's line is still the last one, so no file was added. This has to be tested before
  // the subfolders append theirs. A disk scan drops the line, a server scan keeps it as ftEmpty.
  if (folderLine == m_list.Count() - 1) {
    if (m_source.Remote)
      m_list.SetFileType(folderLine, TFileType::ftEmpty);
    else
      m_list.RemoveEntry(folderLine);
  }
  QList<QPair<QString, int>> subfolders;
  for (const QString& name : folders) {
    const int sub = SubKind(name, kind);
    // Security-copy folders hold nothing a "Files" clean-up may take.
    if (sub == kOrdinary || m_task.Subject == kCleanSecurityCopies)
      subfolders.append({JoinPath(rel, name), sub});
  }
  ScanSubfolders(folder, counterpart, subfolders);
}

void TCleanupScan::ScanSubfolders(const QString& folder, const QString& counterpart,
                                  const QList<QPair<QString, int>>& subfolders) {
  // On a disk the subfolders are listed on a helper thread a few ahead of the scan, so
  // that on a large tree the listings and the choice of files go on at once. (The
  // listing only reads; whether a subfolder has become a link is asked again here.)
  std::optional<TWorkAhead<QList<TFolderItem>>> ahead;
  // Three subfolders are each listed by Scan, four or more by the helper. The lambda holds
  // references to folder and subfolders, which belong to the caller and so outlive ahead.
  if (!m_source.Remote && subfolders.size() >= kListAheadFrom) {
    ahead.emplace(static_cast<int>(subfolders.size()), kListAheadWindow,
                  [this, &folder, &subfolders](int k) {
                    QList<TFolderItem> items;
                    m_source.List(AddPathDelimiter(folder + subfolders[k].first), items);
                    return items;
                  });
  }
  // Results are taken in the order they were queued, and a stop ends the loop before the next one
  // is waited for.
  for (int k = 0; k < subfolders.size() && !Stopped(); ++k) {
    const auto& [rel, kind] = subfolders[k];
    Scan(folder, counterpart, rel, kind, ahead ? std::optional(ahead->Take(k)) : std::nullopt);
  }
}
