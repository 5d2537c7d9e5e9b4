/*
 * Two recursive walks fill a transfer list, both reading folders through ListFolder. ScanBackupDir
 * goes down the backup: it adds a line for the folder, hands its files to AddFile, and enters the
 * subfolders last. AddFile runs the filters and the overwrite rule and keeps one entry per
 * destination file, so several stored versions of a file compete for the same line. ScanSyncFiles
 * goes down the destination instead and lists the files for which BackupHolds finds no
 * counterpart. The filters and masks are prepared once in the constructor, and the list and
 * counters belong to the caller.
 */
#include "tools/backup_scan.h"

#include "engine/backup_file_info.h"
#include "foundation/destinations.h"
#include "foundation/file_find.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "platform/file_attributes.h"
#include "tools/task_file_rules.h"

bool TFolderItem::IsDir() const { return (Attr & kFileAttributeDirectory) != 0; }
bool TFolderItem::IsLink() const { return (Attr & kFileAttributeReparsePoint) != 0; }

// Code 2 from the first search means that nothing was found and counts as an empty folder, so the
// result is true with no items. Any other code there gives false. In both cases items is already
// cleared, so callers that ignore the result see no entries.
bool ListFolder(const QString& folder, QList<TFolderItem>& items) {
  items.clear();
  TSearchRec rec;
  std::uint32_t rc = FindFirstWithoutArchive(AddPathDelimiter(folder) + u'*', kFaAnyFile, rec);
  if (rc != 0) return rc == 2;
  for (; rc == 0; rc = FindNext(rec))
    items.append({rec.Name, rec.Attr, FileTimeToUnixTime(rec.FindData.LastWriteTime), rec.Size});
  FindClose(rec);
  return true;
}

void SetupNameFilter(const TRestoreTask& task, TTextFilter& filter) {
  SetupTaskFilter(filter, task.Regular, task.FilterMode, task.Filter);
}

TBackupScan::TBackupScan(IFileSystem& disk, const TRestoreTask& task, const TAgeSelection& age,
                         TFileTransferList& list, TScanCounters& counters,
                         std::function<bool()> stopped, std::function<void()> tick)
    : m_disk(disk),
      m_task(task),
      m_age(age),
      m_list(list),
      m_counters(counters),
      m_destTimes(disk),
      m_stopped(std::move(stopped)),
      m_tick(std::move(tick)),
      m_masks(BuildSecMasks(task)) {
  SetupNameFilter(task, m_nameFilter);
  // In exclude mode the filter holds back names that match the security-copy masks. If it refuses
  // the masks it is switched off, so the scan can still be built and run.
  if (!m_masks.FileMasks.isEmpty()) {
    m_secFilter.SetMode(TFilterMode::fmExclude);
    try {
      m_secFilter.SetFilter(m_masks.FileMasks);
    } catch (const EFilterError&) {
      m_secFilter.SetMode(TFilterMode::fmOff);
    }
  }
}

// The recursion hands on the same two bases and lets only relPath grow. backupBase is joined to it
// directly, hence the required trailing "/", while destBase gets its delimiter here.
void TBackupScan::ScanBackupDir(const QString& backupBase, const QString& destBase,
                                bool linksAllowed, const QString& relPath) {
  if (Stopped()) return;
  const QString backupFolder = backupBase + relPath;
  // With security copies, their folder names are cut out of the path, so versions stored in
  // different folders come to the same destination folder and meet in AddFile.
  const QString destRel = m_task.SecurityCopies ? RemoveSecDirNames(relPath, m_task) : relPath;
  const QString destFolder = destRel.isEmpty() ? destBase : AddPathDelimiter(destBase) + destRel;
  // The parent's listing has already dropped links, but the folder is tested again just before it
  // is entered. The top folder is exempt, so a backup may itself be reached through a link.
  if (!relPath.isEmpty() && ExtIsReparsePoint(m_disk, backupFolder)) return;
  if (m_folderHook) m_folderHook(backupFolder);
  TFileTime folderTime = 0;
  ExtGetFileWriteTime(m_disk, backupFolder, folderTime);
  const qint32 folderAttr = static_cast<qint32>(ExtFileGetAttr(m_disk, backupFolder, false));
  int folderLine = -1;
  {
    const auto guard = ListGuard();
    if (relPath.isEmpty()) {
      m_list.AddItem(ShortenPath(backupFolder, 50), TFileType::ftRoot, backupFolder, destFolder, 0,
                     0);
    } else if (m_counters.Selected == 0) {
      // As long as nothing has been selected, a subfolder gets this heading line in addition to
      // its own folder line.
      m_list.AddItem(ShortenPath(backupFolder, 50), TFileType::ftSubRoot, backupFolder, destFolder,
                     0, 0);
    }
    folderLine =
        m_list.AddAndSelectItem(QStringLiteral("./") + relPath, TFileType::ftDir, backupFolder,
                                destFolder, FileTimeToUnixTime(folderTime), folderAttr);
  }
  QList<TFolderItem> items;
  ListFolder(backupFolder, items);
  // Subfolders wait until the files are done. That keeps a folder's files directly below its line
  // and lets the empty test run before deeper folders add lines of their own.
  QStringList folders;
  for (const TFolderItem& item : items) {
    if (Stopped()) return;
    if (item.IsDir()) {
      if (!item.IsLink()) folders << item.Name;
      continue;
    }
    if (item.IsLink() || IsSkippedFile(true, item.Name)) continue;
    if (IsLinkMarker(item.Name) && !linksAllowed) continue;
    if (!m_secFilter.MatchesFilter(item.Name)) continue;
    AddFile(AddPathDelimiter(backupFolder), destFolder, item);
  }
  {
    const auto guard = ListGuard();
    // The folder's line still being the last one means that no file was added after it. With the
    // line at index 5, a count of 6 marks the folder empty and a count of 7 does not.
    if (folderLine == m_list.Count() - 1) m_list.SetFileType(folderLine, TFileType::ftEmpty);
  }
  if (m_tick) m_tick();
  for (const QString& name : folders) {
    if ((!m_masks.BakDirMask.isEmpty() && MatchesFileMask(m_masks.BakDirMask, name)) ||
        (!m_masks.SyncDirMask.isEmpty() && MatchesFileMask(m_masks.SyncDirMask, name)))
      continue;
    ScanBackupDir(backupBase, destBase, linksAllowed, JoinPath(relPath, name));
  }
}

// The disk is read first, for the stored form and the overwrite rule, and the list is locked only
// afterwards.
void TBackupScan::AddFile(const QString& backupFolder, const QString& destFolder,
                          const TFolderItem& item) {
  const QString source = backupFolder + item.Name;
  const bool link = IsLinkMarker(item.Name);
  // A link marker is taken as it is, with its own name, time and size and no packing flags. For
  // other files the form supplies the name, time and size used from here on, so the name filter
  // tests that name and not the one on disk.
  const TStoredForm form =
      link ? TStoredForm{item.Name, item.Time, item.Size, false, false, false, false}
           : ReadStoredForm(m_disk, source, item.Name, item.Time, item.Size, m_task.UnCompress);
  if (!m_nameFilter.MatchesFilter(form.Name)) return;
  const bool inAge = MatchesAgeFilter(m_age, form.Time);
  if (!inAge && !m_task.SecurityCopies) return;
  ++m_counters.Matched;
  const QString dest = AddPathDelimiter(destFolder) + form.Name;
  // The entry keeps the marker's extension in its destination, but the overwrite rule must look at
  // the name without it.
  const QString present = link ? RemoveExt(dest) : dest;
  if (!m_destTimes.Allows(m_task.Overwrite, form.Time, present, m_task.DeltaTime,
                          m_task.DstIgnore)) {
    ++m_counters.Skipped;
    return;
  }
  // A version outside the age selection is kept only as a reserve that any version
  // inside it replaces.
  const TFileType kind = !inAge ? TFileType::ftNone : link ? TFileType::ftLink : TFileType::ftFile;
  const TFileTransferInfo entry(kind, source, dest, form.Time, static_cast<qint32>(item.Attr), 0,
                                form.USize, item.Size, form.Compressed, form.ZipCompressed,
                                form.Encrypted, true);
  // Held to the end of the method, so that the index found stays valid until the entry is
  // replaced.
  const auto guard = ListGuard();
  const int existing = m_list.IndexOfDestFile(dest);
  if (existing < 0) {
    m_list.AddItem(form.Name, kind, source, dest, form.Time, entry.FAttr, 0, form.USize, item.Size,
                   form.Compressed, form.ZipCompressed, form.Encrypted, true);
    if (kind != TFileType::ftNone) ++m_counters.Selected;
    return;
  }
  const TEntryFacts& old = m_list.Facts(existing);
  // Suppose the list holds a reserve of time 200. A version inside the age selection with time 50
  // replaces it despite being older; after that only a version inside the selection with a time
  // above 50 can take over. Between two reserves the later time wins, and on equal times the first
  // one stays.
  const bool newer = form.Time > old.FTimeStamp;
  const bool replace = old.FType == TFileType::ftNone ? (inAge || newer)
                                                      : (inAge && IsFileEntry(old.FType) && newer);
  if (!replace) return;
  // A reserve was not counted when it was added, so the count rises when a selected version takes
  // its place. This reads old before ReplaceEntry changes the entry.
  if (old.FType == TFileType::ftNone && kind != TFileType::ftNone) ++m_counters.Selected;
  m_list.ReplaceEntry(existing, entry);
}

// For "a.txt" this tries the plain name, then "a.txt.enc", "a.txt.gz", "a.txt.gze" and
// "a.txt.kvlink", and asks about a zip only if none of them exists.
bool TBackupScan::BackupHolds(const QString& backupFolder, const QString& name) const {
  const QString base = AddPathDelimiter(backupFolder) + name;
  for (const char* ext : {"", ".enc", ".gz", ".gze", ".kvlink"})
    if (ExtFileExists(m_disk, base + QLatin1String(ext), false)) return true;
  return IsSingleFileZip(m_disk, base);
}

// Age selection, overwrite rule and counters play no part here. A folder that the backup lacks
// altogether has all its files listed that pass the name filter, link markers excepted.
void TBackupScan::ScanSyncFiles(const QString& backupBase, const QString& destBase,
                                const QString& relPath) {
  if (Stopped()) return;
  const QString destFolder = AddPathDelimiter(destBase) + relPath;
  const QString backupFolder = AddPathDelimiter(backupBase) + relPath;
  if (relPath.isEmpty()) {
    m_list.AddItem(ShortenPath(destFolder, 50), TFileType::ftRoot, destFolder, QString(), 0, 0);
    m_list.AddAndSelectItem(destFolder, TFileType::ftDir, destFolder, QString(), 0, 0);
  } else {
    m_list.AddAndSelectItem(QStringLiteral("./") + relPath, TFileType::ftDir, destFolder, QString(),
                            0, 0);
  }
  QList<TFolderItem> items;
  ListFolder(destFolder, items);
  QStringList folders;
  for (const TFolderItem& item : items) {
    if (item.IsDir()) {
      if (!item.IsLink()) folders << item.Name;
      continue;
    }
    if (IsLinkMarker(item.Name) || !m_nameFilter.MatchesFilter(item.Name)) continue;
    if (BackupHolds(backupFolder, item.Name)) continue;
    // The destination path names the file found on disk; the source is only the place in the
    // backup where it would have been.
    m_list.AddItem(item.Name, TFileType::ftFile, AddPathDelimiter(backupFolder) + item.Name,
                   AddPathDelimiter(destFolder) + item.Name, item.Time,
                   static_cast<qint32>(item.Attr), 0, item.Size, item.Size, false, false, false,
                   true);
  }
  if (m_tick) m_tick();
  for (const QString& name : folders) ScanSyncFiles(backupBase, destBase, JoinPath(relPath, name));
}
