#include "foundation/file_find.h"

#include <errno.h>
#include <stdlib.h>

#include <optional>

#include "foundation/file_mask.h"
#include "platform/archive_store.h"
#include "platform/dir_reader.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"
#include "platform/win_error.h"

class TFindState {
 public:
  TDirReader reader;
  QString mask;
  bool matchAll = false;  // the mask matches every name: nothing to compare
  QString folder;
  bool archive = true;   // the archive bits are looked up
  bool listing = false;  // a listing, not the lookup of one exact name
  bool foldersOnly = false;
  bool leaveStatus = false;  // FindFirstLeavingStatus
  bool keyKnown = false;
  QByteArray folderKey;      // canonical path of the folder, for the archive store
  bool recordsRead = false;  // the store's records of the folder are in records
  QHash<QByteArray, TArchiveStore::TRecord> records;
  QSet<QByteArray> recordedFolders;    // subfolders with records below them
  int recordsMet = 0;                  // regular files listed that have a record
  bool ended = false;                  // the listing has come to its end
  std::optional<std::uint64_t> mount;  // the folder's mount id, asked at its first file
  std::uint32_t exclude = 0;
};

namespace {

constexpr std::uint32_t kSpecialAttributes =
    kFileAttributeHidden | kFileAttributeSystem | kFileAttributeDirectory;

bool HasWildcards(const QString& mask) { return mask.contains(u'*') || mask.contains(u'?'); }

// The listed folder's mount id, asked once; all bits set when it cannot be told.
std::uint64_t FolderMount(TFindState& s) {
  if (!s.mount) {
    struct statx folder {};
    s.mount = statx(s.reader.Fd(), "", AT_EMPTY_PATH, STATX_MNT_ID, &folder) == 0 &&
                      (folder.stx_mask & STATX_MNT_ID)
                  ? folder.stx_mnt_id
                  : ~std::uint64_t{0};
  }
  return *s.mount;
}

// Whether st is a regular file on the mount folderMount.
bool IsPlainFile(const struct statx& st, std::uint64_t folderMount) {
  return S_ISREG(st.stx_mode) && (st.stx_mask & STATX_MNT_ID) && st.stx_mnt_id == folderMount;
}

// Whether st, an entry of the listing, is a regular file on the folder's own mount.
bool IsPlainFile(TFindState& s, const struct statx& st) {
  return S_ISREG(st.stx_mode) && (st.stx_mask & STATX_MNT_ID) && IsPlainFile(st, FolderMount(s));
}

// The entry's data from its status st and its attributes attr.
void FillFromStatus(const struct statx& st, std::uint32_t attr, bool plainFile, TSearchRec& rec) {
  TWin32FindData& d = rec.FindData;
  StatusToAttrData(st, attr, d);
  d.Reserved0 = S_ISLNK(st.stx_mode) ? kReparseTagSymlink : 0;
  rec.Attr = attr;
  rec.PlainFile = plainFile;
  rec.Size = static_cast<std::int64_t>(AttrDataFileSize(d));
  rec.Time = FileTimeToLocalDosTime(d.LastWriteTime);
}

TFileTime StatTime(const struct statx_timestamp& t) {
  return UnixNanosToFileTime(t.tv_sec, t.tv_nsec);
}

// Resolves the folder and, for a listing, reads the store's records of it: once, when
// the first regular file needs its key or when the listing ends.
void ReadRecords(TFindState& s) {
  if (s.keyKnown) return;
  s.keyKnown = true;
  if (char* resolved = realpath(EncodeFileName(s.folder).constData(), nullptr)) {
    s.folderKey = resolved;
    free(resolved);
  }
  if (s.listing && !s.folderKey.isEmpty())
    s.recordsRead = ArchiveStore()->ReadFolder(s.folderKey, s.records, &s.recordedFolders);
}

// At the end of a listing of every name: the records of files that the folder no
// longer holds, and of subfolders that are gone, are removed, so that the store does
// not keep what no longer exists. Files that were listed with a record need no look;
// the others are looked up by name, as are the subfolders with records.
void ForgetGone(TFindState& s) {
  if (s.ended || !s.archive || !s.matchAll) return;
  s.ended = true;
  ReadRecords(s);
  if (!s.recordsRead) return;
  // Gone: no entry of that name, or one of another kind.
  const auto gone = [&s](const QByteArray& name, mode_t kind) {
    struct statx st {};
    const int err = s.reader.Stat(name, st, false);
    return err == ENOENT || (err == 0 && (st.stx_mode & S_IFMT) != kind);
  };
  QList<QByteArray> files, folders;
  if (s.recordsMet != s.records.size()) {
    for (auto it = s.records.cbegin(); it != s.records.cend(); ++it)
      if (gone(it.key(), S_IFREG)) files.append(it.key());
  }
  for (const QByteArray& name : s.recordedFolders)
    if (gone(name, S_IFDIR)) folders.append(name);
  ArchiveStore()->Forget(s.folderKey, files, folders);
}

// Fills rec from the entry rawName (name as text) of the listing, whose status st is
// read here unless known gives it; false when it cannot be examined or its attributes
// exclude it.
bool FillEntry(TFindState& s, const QByteArray& rawName, const QString& name, TSearchRec& rec,
               const struct statx* known = nullptr) {
  struct statx st {};
  if (known)
    st = *known;
  else if (s.reader.Stat(rawName, st, false) != 0)
    return false;
  bool linkToFolder = false;
  if (S_ISLNK(st.stx_mode)) {
    struct statx target {};
    linkToFolder = s.reader.Stat(rawName, target, true) == 0 && S_ISDIR(target.stx_mode);
  }
  std::uint32_t attr;
  if (s.archive && S_ISREG(st.stx_mode)) {
    ReadRecords(s);
    if (s.recordsRead) {
      if (s.records.contains(rawName)) ++s.recordsMet;
      attr = AttributesFromRecords(st, rawName, s.records, linkToFolder);
    } else {
      const QByteArray key =
          s.folderKey.endsWith('/') ? s.folderKey + rawName : s.folderKey + '/' + rawName;
      attr = AttributesFromStatus(st, rawName, key, linkToFolder);
    }
  } else {
    attr = AttributesWithoutArchive(st, rawName, linkToFolder);
  }
  if (attr & s.exclude) return false;

  rec.FindData.FileName = name;
  rec.Name = name;
  rec.StatusLeft = false;
  FillFromStatus(st, attr, IsPlainFile(s, st), rec);
  return true;
}

// Whether the entry of kind type may be listed without its status: a regular file of a
// folder whose files have no records in the store (read once for the folder).
bool LeavesStatus(TFindState& s, unsigned char type) {
  if (!s.leaveStatus || type != DT_REG) return false;
  ReadRecords(s);
  return s.recordsRead && s.records.isEmpty();
}

// Lists the regular file name (LeavesStatus) with what its name tells; false when its
// hidden bit excludes it.
bool ListWithoutStatus(TFindState& s, const QString& name, TSearchRec& rec) {
  // What the status would give a regular file without a record, but the read-only bit.
  const bool hidden = name.startsWith(u'.');
  const std::uint32_t attr = kFileAttributeArchive | (hidden ? kFileAttributeHidden : 0);
  if (attr & s.exclude) return false;
  rec.FindData = TWin32FindData{};
  rec.FindData.FileName = name;
  rec.Name = name;
  rec.Attr = attr;
  rec.Size = 0;
  rec.Time = 0;
  rec.PlainFile = false;
  rec.StatusLeft = true;
  rec.FolderMount = FolderMount(s);
  return true;
}

// Whether an entry of the kind readdir reported can be a folder or a link to one.
bool MayBeFolder(unsigned char type) {
  return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

struct TListingKind {
  bool archive = true;  // the archive bits are looked up
  bool foldersOnly = false;
  bool leaveStatus = false;
};

std::uint32_t StartListing(const QString& path, std::uint32_t attr, TListingKind kind,
                           TSearchRec& rec) {
  FindClose(rec);
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString folder = slash < 0    ? QStringLiteral(".")
                         : slash == 0 ? QStringLiteral("/")
                                      : path.left(slash);
  auto state = std::make_shared<TFindState>();
  state->mask = path.mid(slash + 1);
  state->folder = folder;
  state->archive = kind.archive;
  state->foldersOnly = kind.foldersOnly;
  state->leaveStatus = kind.leaveStatus && kind.archive;
  state->exclude = ~attr & kSpecialAttributes;
  rec.ExcludeAttr = state->exclude;
  if (const int err = state->reader.Open(folder)) {
    // A folder found gone takes the records below it along.
    if (err == ENOENT && kind.archive) ForgetMissingFolder(folder);
    return WinErrorFromErrno(err, TErrnoSite::kFolder);
  }

  if (state->mask.isEmpty()) return kErrorFileNotFound;
  if (!HasWildcards(state->mask)) {
    // One exact name: no listing needed.
    const QByteArray raw = EncodeFileName(state->mask);
    struct statx st {};
    if (const int err = state->reader.Stat(raw, st, false)) return WinErrorFromErrno(err);
    const bool found = FillEntry(*state, raw, DecodeFileName(raw), rec, &st) &&
                       (!kind.foldersOnly || (rec.Attr & kFileAttributeDirectory));
    return found ? kErrorSuccess : kErrorFileNotFound;
  }
  state->listing = true;
  state->matchAll = state->mask == QLatin1String("*") || state->mask == QLatin1String("*.*");
  rec.State = state;
  const std::uint32_t result = FindNext(rec);
  if (result == kErrorSuccess) return result;
  FindClose(rec);
  return result == kErrorNoMoreFiles ? kErrorFileNotFound : result;
}

}  // namespace

std::uint32_t FindFirst(const QString& path, std::uint32_t attr, TSearchRec& rec) {
  return StartListing(path, attr, {}, rec);
}

std::uint32_t FindFirstWithoutArchive(const QString& path, std::uint32_t attr, TSearchRec& rec) {
  return StartListing(path, attr, {.archive = false}, rec);
}

std::uint32_t FindFirstFolder(const QString& path, TSearchRec& rec) {
  return StartListing(path, kFaAnyFile, {.archive = false, .foldersOnly = true}, rec);
}

std::uint32_t FindFirstLeavingStatus(const QString& path, std::uint32_t attr, TSearchRec& rec) {
  return StartListing(path, attr, {.leaveStatus = true}, rec);
}

bool CompleteEntry(TSearchRec& rec, const struct statx& st) {
  if (!S_ISREG(st.stx_mode)) return false;
  // The folder has no records: none for this file either.
  const std::uint32_t attr = AttributesFromRecord(st, QStringView(rec.Name), nullptr, false);
  rec.StatusLeft = false;
  FillFromStatus(st, attr, IsPlainFile(st, rec.FolderMount), rec);
  return true;
}

std::uint32_t FindNext(TSearchRec& rec) {
  if (!rec.State) return kErrorNoMoreFiles;
  TFindState& s = *rec.State;
  TDirEntry e;
  while (s.reader.Next(e)) {
    if (!s.matchAll && MatchMask(s.mask, e.name) != TMaskMatch::Match) continue;
    // Other entries of a folder listing are not even looked at.
    if (s.foldersOnly && !MayBeFolder(e.type)) continue;
    if (LeavesStatus(s, e.type)) {
      if (ListWithoutStatus(s, e.name, rec)) return kErrorSuccess;
      continue;
    }
    if (!FillEntry(s, e.rawName, e.name, rec)) continue;
    if (!s.foldersOnly || (rec.Attr & kFileAttributeDirectory)) return kErrorSuccess;
  }
  if (s.reader.Error()) return WinErrorFromErrno(s.reader.Error());
  ForgetGone(s);
  return kErrorNoMoreFiles;
}

void FindClose(TSearchRec& rec) { rec.State.reset(); }

std::uint64_t AttrDataFileSize(const TFileAttributeData& data) {
  return (static_cast<std::uint64_t>(data.FileSizeHigh) << 32) | data.FileSizeLow;
}

void StatusToAttrData(const struct statx& st, std::uint32_t attr, TFileAttributeData& data) {
  data.FileAttributes = attr;
  data.LastWriteTime = StatTime(st.stx_mtime);
  data.LastAccessTime = StatTime(st.stx_atime);
  data.CreationTime = (st.stx_mask & STATX_BTIME) ? StatTime(st.stx_btime) : data.LastWriteTime;
  const std::uint64_t size = S_ISDIR(st.stx_mode) ? 0 : st.stx_size;
  data.FileSizeHigh = static_cast<std::uint32_t>(size >> 32);
  data.FileSizeLow = static_cast<std::uint32_t>(size);
}
