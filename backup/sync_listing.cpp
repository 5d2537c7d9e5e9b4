#include "backup/sync_listing.h"

#include <cerrno>

#include "foundation/file_find.h"
#include "foundation/file_time.h"
#include "platform/dir_reader.h"
#include "platform/file_attributes.h"
#include "platform/win_error.h"

namespace {

void FillEntry(const TDirReader& reader, const TDirEntry& raw, TSyncEntry& entry) {
  entry.Name = raw.name;
  struct statx st {};
  const int err = reader.Stat(raw.rawName, st, false);
  if (err != 0) {
    entry.Unknown = err != ENOENT;
    return;
  }
  entry.IsLink = S_ISLNK(st.stx_mode);
  entry.IsDir = S_ISDIR(st.stx_mode);
  if (entry.IsLink) {
    struct statx target {};
    entry.LinkToDir = reader.Stat(raw.rawName, target, true) == 0 && S_ISDIR(target.stx_mode);
  }
  const std::uint32_t attr = AttributesWithoutArchive(st, raw.rawName, entry.LinkToDir);
  TFileAttributeData data;
  StatusToAttrData(st, attr, data);
  entry.Info.Name = entry.Name;
  entry.Info.Attr = attr;
  entry.Info.Size = static_cast<std::int64_t>(AttrDataFileSize(data));
  entry.Info.FileTime = data.LastWriteTime;
  entry.Info.DateTime = FileTimeToLocalDateTime(data.LastWriteTime);
  entry.Info.CreationTime = FileTimeToLocalDateTime(data.CreationTime);
}

// The kind of an entry as the listing reports it, without its details: false when the
// listing does not say (or the entry is a link, whose target must be looked at).
bool FillKind(const TDirReader& reader, const TDirEntry& raw, TSyncEntry& entry) {
  if (raw.type == DT_UNKNOWN) return false;
  entry.Name = raw.name;
  entry.Info.Name = raw.name;
  entry.IsDir = raw.type == DT_DIR;
  entry.IsLink = raw.type == DT_LNK;
  if (entry.IsLink) {
    struct statx target {};
    entry.LinkToDir = reader.Stat(raw.rawName, target, true) == 0 && S_ISDIR(target.stx_mode);
  }
  return true;
}

}  // namespace

std::uint32_t ReadSyncListing(const QString& folder, QList<TSyncEntry>& entries, bool details) {
  entries.clear();
  TDirReader reader;
  if (const int err = reader.Open(folder, true))
    return err == ENOENT ? kErrorPathNotFound : WinErrorFromErrno(err, TErrnoSite::kFolder);
  TDirEntry raw;
  while (reader.Next(raw)) {
    TSyncEntry entry;
    if (details || !FillKind(reader, raw, entry)) FillEntry(reader, raw, entry);
    // An entry gone between the listing and its examination is no entry.
    if (!entry.Unknown && entry.Info.Name.isEmpty()) continue;
    entries.append(entry);
  }
  return reader.Error() ? WinErrorFromErrno(reader.Error(), TErrnoSite::kFolder) : 0;
}
