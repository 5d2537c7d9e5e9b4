/*
 * Builds the sorted entries of one folder from the disk or from a zip archive's directory, and
 * works out the display order of a file list. ListPageFolder splits the path first: without an
 * archive part it asks ListDiskFolder, otherwise it reads the archive's directory and hands it to
 * AddMembers. Both append to the same list, and SortEntries runs last. PageFilesOrder stands apart
 * from this and returns positions, leaving its list untouched.
 */
#include "restore-program/page_folder.h"

#include <QSet>
#include <algorithm>
#include <numeric>

#include "engine/zip_read.h"
#include "foundation/file_time.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "restore-program/zip_path.h"
#include "tools/backup_scan.h"

namespace {

bool IsZipName(const QString& name) {
  return name.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive);
}

// The sort is stable, so names that differ only in case keep the order in which they were read.
void SortEntries(QList<TPageEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const TPageEntry& a, const TPageEntry& b) {
    if (a.Folder != b.Folder) return a.Folder;
    return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
  });
}

bool ListDiskFolder(const QString& path, bool zipAsFolders, QList<TPageEntry>& entries,
                    QString& error) {
  QList<TFolderItem> items;
  if (!ListFolder(path, items)) {
    error = SafeFormat(Tr("Directory \"%s\" not found!"), path);
    return false;
  }
  for (const TFolderItem& item : items) {
    const bool folder =
        (item.IsDir() && !item.IsLink()) || (zipAsFolders && !item.IsDir() && IsZipName(item.Name));
    // A real folder gets size 0, while an archive shown as a folder keeps the size of its file.
    entries.append({item.Name, folder, folder && item.IsDir() ? 0 : item.Size, item.Time});
  }
  return true;
}

// The members of zip whose names lie below inner ("" the archive's top): the first
// component below it, as a folder when deeper names or a folder entry follow it.
void AddMembers(const TZipRead& zip, const QString& inner, QList<TPageEntry>& entries) {
  const QString prefix = inner.isEmpty() ? QString() : inner + u'/';
  // Lower-cased names of the folders already added. With inner "a", the members "a/B/x" and
  // "a/b/y" give the single folder "B", spelled as it was first met.
  QSet<QString> folders;
  for (const TZip::TEntry& e : zip.Directory()) {
    if (!e.Name.startsWith(prefix, Qt::CaseInsensitive) || !IsSafeZipEntryName(e.Name)) continue;
    QString rest = e.Name.mid(prefix.size());
    const bool dirEntry = e.Header.IsDir();
    while (rest.endsWith(u'/')) rest.chop(1);
    // The folder entry of inner itself, such as "a/", has nothing left after the prefix.
    if (rest.isEmpty()) continue;
    const qsizetype slash = rest.indexOf(u'/');
    if (slash >= 0 || dirEntry) {
      const QString name = rest.left(slash < 0 ? rest.size() : slash);
      if (folders.contains(name.toLower())) continue;
      folders.insert(name.toLower());
      const qint64 time =
          slash < 0 ? DosTimeToUnixTime(static_cast<std::int32_t>(e.Header.TimeStamp)) : 0;
      entries.append({name, true, 0, time});
      continue;
    }
    entries.append({rest, false, e.Header.USize,
                    DosTimeToUnixTime(static_cast<std::int32_t>(e.Header.TimeStamp))});
  }
}

}  // namespace

bool ListPageFolder(const QString& path, bool zipAsFolders, QList<TPageEntry>& entries,
                    QString& error) {
  entries.clear();
  error.clear();
  const TZipPath zip = SplitZipPath(path);
  if (zip.Archive.isEmpty()) {
    if (!ListDiskFolder(path, zipAsFolders, entries, error)) return false;
    SortEntries(entries);
    return true;
  }
  try {
    TZipRead reader(zip.Archive, QByteArray(), 0, 0x10000);
    try {
      reader.ReadDirectory();
    } catch (const EZipError& e) {
      // Sealed names read as entry numbers; the rest of the listing stands.
      if (reader.Directory().empty()) throw;
    }
    AddMembers(reader, zip.Inner, entries);
  } catch (const EZipError& e) {
    error = e.Message();
    return false;
  }
  SortEntries(entries);
  return true;
}

QList<int> PageFilesOrder(const QList<TPageEntry>& files, TPageColumn column, bool descending) {
  // For the name column each key is 0, so the comparison falls through to the names.
  const auto key = [column](const TPageEntry& e) {
    return column == TPageColumn::pcSize ? e.Size : column == TPageColumn::pcDate ? e.Time : 0;
  };
  QList<int> order(files.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    // Descending swaps the operands instead of negating the result, which keeps the comparison a
    // strict order, as std::stable_sort requires, and reverses the name tie-break too.
    const TPageEntry& x = files[descending ? b : a];
    const TPageEntry& y = files[descending ? a : b];
    if (key(x) != key(y)) return key(x) < key(y);
    return x.Name.compare(y.Name, Qt::CaseInsensitive) < 0;
  });
  return order;
}
