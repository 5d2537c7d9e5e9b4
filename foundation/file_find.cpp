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

// Whether st, an entry of the listing, is a regular file on the folder's own mount.
bool IsPlainFile(TFindState& s, const struct statx& st) {
  if (!S_ISREG(st.stx_mode) || !(st.stx_mask & STATX_MNT_ID)) return false;
  if (!s.mount) {
    struct statx folder {};
    s.mount = statx(s.reader.Fd(), "", AT_EMPTY_PATH, STATX_MNT_ID, &folder) == 0 &&
                      (folder.stx_mask & STATX_MNT_ID)
                  ? folder.stx_mnt_id
                  : ~std::uint64_t{0};
  }
  return st.stx_mnt_id == *s.mount;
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

  TWin32FindData& d = rec.FindData;
  StatusToAttrData(st, attr, d);
  d.Reserved0 = S_ISLNK(st.stx_mode) ? kReparseTagSymlink : 0;
  d.FileName = name;

  rec.Attr = attr;
  rec.Name = d.FileName;
  rec.PlainFile = IsPlainFile(s, st);
  rec.Size = static_cast<std::int64_t>(AttrDataFileSize(d));
  rec.Time = FileTimeToLocalDosTime(d.LastWriteTime);
  return true;
}

// Whether an entry of the kind readdir reported can be a folder or a link to one.
bool MayBeFolder(unsigned char type) {
  return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

std::uint32_t StartListing(const QString& path, std::uint32_t attr, bool archive, bool foldersOnly,
                           TSearchRec& rec) {
  FindClose(rec);
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString folder = slash < 0    ? QStringLiteral(".")
                         : slash == 0 ? QStringLiteral("/")
                                      : path.left(slash);
  auto state = std::make_shared<TFindState>();
  state->mask = path.mid(slash + 1);
  state->folder = folder;
  state->archive = archive;
  state->foldersOnly = foldersOnly;
  state->exclude = ~attr & kSpecialAttributes;
  rec.ExcludeAttr = state->exclude;
  if (const int err = state->reader.Open(folder)) {
    // A folder found gone takes the records below it along.
    if (err == ENOENT && archive) ForgetMissingFolder(folder);
    return WinErrorFromErrno(err, TErrnoSite::kFolder);
  }

  if (state->mask.isEmpty()) return kErrorFileNotFound;
  if (!HasWildcards(state->mask)) {
    // One exact name: no listing needed.
    const QByteArray raw = EncodeFileName(state->mask);
    struct statx st {};
    if (const int err = state->reader.Stat(raw, st, false)) return WinErrorFromErrno(err);
    const bool found = FillEntry(*state, raw, DecodeFileName(raw), rec, &st) &&
                       (!foldersOnly || (rec.Attr & kFileAttributeDirectory));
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
  return StartListing(path, attr, true, false, rec);
}

std::uint32_t FindFirstWithoutArchive(const QString& path, std::uint32_t attr, TSearchRec& rec) {
  return StartListing(path, attr, false, false, rec);
}

std::uint32_t FindFirstFolder(const QString& path, TSearchRec& rec) {
  return StartListing(path, kFaAnyFile, false, true, rec);
}

std::uint32_t FindNext(TSearchRec& rec) {
  if (!rec.State) return kErrorNoMoreFiles;
  TFindState& s = *rec.State;
  TDirEntry e;
  while (s.reader.Next(e)) {
    if (!s.matchAll && MatchMask(s.mask, e.name) != TMaskMatch::Match) continue;
    // Other entries of a folder listing are not even looked at.
    if (s.foldersOnly && !MayBeFolder(e.type)) continue;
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
