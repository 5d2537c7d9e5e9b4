/*
 * Reads and sets the size, times and attributes of files and folders, converting between file
 * times, date-times, DOS times and Unix timespecs. Reads by path mostly end in GetFileAttrData,
 * which examines one exact path and can follow links, or in a FindFirst listing, which accepts
 * wildcards and describes a link itself. Writes go through the IFileSystem passed in: the time
 * setters build a pair of timespecs, access time first, and hand back the result of the disk call.
 * No state is kept between calls; failures show as error codes, false or a substitute value such
 * as 0.
 */
#include "foundation/file_info.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "foundation/disk_times.h"
#include "foundation/path_utils.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"
#include "platform/file_system.h"
#include "platform/win_error.h"

namespace {

// File times count 100-nanosecond steps, so a day is 86,400 s x 10,000,000.
constexpr TFileTime kOneDay = 864000000000ULL;
// File time of 10000-01-01, where the calendar of the date-time form ends.
constexpr TFileTime kFileTimeLimit = 2650467744000000000ULL;

struct timespec ToTimespec(TFileTime ft) {
  std::int64_t seconds;
  std::uint32_t nanos;
  FileTimeToUnixNanos(ft, seconds, nanos);
  struct timespec ts {};
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = nanos;
  return ts;
}

// The future-time rule: a time that cannot be converted, or that lies more than one
// day after now, becomes now.
TFileTime Checked(TFileTime ft, TFileTime now) {
  // A time 23 hours ahead is kept, one 25 hours ahead becomes now. The slack of a day tolerates
  // clocks that differ a little.
  return ft >= kFileTimeLimit || ft > now + kOneDay ? now : ft;
}

// UTIME_OMIT in tv_nsec tells the system to leave that one time as it is; tv_sec is then ignored.
struct timespec Omit() {
  struct timespec ts {};
  ts.tv_nsec = UTIME_OMIT;
  return ts;
}

}  // namespace

std::uint32_t GetFileAttrData(const QString& path, TFileAttributeData& data, bool followLink) {
  // Cleared first, so that after a failure the caller holds zeros and not the data of an earlier
  // file.
  data = TFileAttributeData();
  std::uint32_t attr = 0;
  struct statx st {};
  if (const int err = ReadFileAttributes(path, followLink, attr, &st))
    return WinErrorFromErrno(err);
  StatusToAttrData(st, attr, data);
  return kErrorSuccess;
}

// kFaFiles lacks the folder bit, so a folder or a link to one is not found. With wildcards the
// first match counts. On false, data keeps its old content.
bool FindFileData(const QString& path, TWin32FindData& data) {
  TSearchRec rec;
  const bool found = FindFirst(path, kFaFiles, rec) == kErrorSuccess;
  // Closing only drops the listing's state; the entry in rec stays readable afterwards.
  FindClose(rec);
  if (found) data = rec.FindData;
  return found;
}

// Returns 0 for an empty file, a folder and a failed read alike, so 0 does not prove that the file
// exists.
std::uint64_t GetFileSizeByName(const QString& path) {
  TFileAttributeData data;
  return GetFileAttrData(path, data, true) == kErrorSuccess ? AttrDataFileSize(data) : 0;
}

bool GetFileWriteTime(const QString& path, TFileTime& ft) {
  TFileAttributeData data;
  const bool ok = GetFileAttrData(path, data, true) == kErrorSuccess;
  ft = ok ? data.LastWriteTime : 0;
  return ok;
}

std::uint32_t SetFileWriteTime(IFileSystem& disk, const QString& path, TFileTime ft, bool check) {
  if (check) ft = Checked(ft, CurrentFileTime());
  const struct timespec times[2] = {Omit(), ToTimespec(ft)};
  return disk.SetTimes(path, times, false);
}

TDateTime GetFileDateTime(const QString& path) {
  TFileTime ft = 0;
  if (!GetFileWriteTime(path, ft)) return 0;
  TDateTime dt = 0;
  return TryFileTimeToDateTime(ft, dt) ? dt : 0;
}

// An entry still marked StatusLeft must go through CompleteEntry first; until then its size and
// times are 0.
void SearchRecToFileInfo(const TSearchRec& rec, TFileInfo& info) {
  info.Name = rec.Name;
  info.Attr = rec.Attr;
  info.Size = rec.Size;
  info.CreationTime = FileTimeToLocalDateTime(rec.FindData.CreationTime);
  info.DateTime = FileTimeToLocalDateTime(rec.FindData.LastWriteTime);
  info.FileTime = rec.FindData.LastWriteTime;
  info.Res = rec.FindData.Reserved0;
  info.PlainFile = rec.PlainFile;
}

// Only size and times are replaced; name, attributes, reparse tag and PlainFile still describe the
// link. When the target cannot be read, as with a dangling link, info is unchanged.
bool TakeLinkTargetData(const QString& path, TFileInfo& info) {
  TFileAttributeData target;
  if (GetFileAttrData(path, target, true) != kErrorSuccess) return false;
  info.Size = static_cast<std::int64_t>(AttrDataFileSize(target));
  info.CreationTime = FileTimeToLocalDateTime(target.CreationTime);
  info.DateTime = FileTimeToLocalDateTime(target.LastWriteTime);
  info.FileTime = target.LastWriteTime;
  return true;
}

bool GetFileInfo(const QString& path, TFileInfo& info, bool includeFolders) {
  TSearchRec rec;
  std::uint32_t result = FindFirst(path, kFaAnyFile, rec);
  // With wildcards this moves on to the first match that is no folder. An exact name leaves no
  // open listing, so FindNext ends at once and a folder counts as not found.
  while (result == kErrorSuccess && !includeFolders && (rec.Attr & kFileAttributeDirectory))
    result = FindNext(rec);
  FindClose(rec);
  if (result == kErrorSuccess) {
    SearchRecToFileInfo(rec, info);
    return true;
  }
  // Not found still fills info: the times are now, and kInvalidFileAttributes marks the entry as
  // missing.
  info = TFileInfo();
  info.CreationTime = info.DateTime = CurrentLocalDateTime();
  info.FileTime = CurrentFileTime();
  info.Attr = kInvalidFileAttributes;
  return false;
}

bool ReadFolderFiles(const QString& folder, QHash<QString, TFileInfo>& files) {
  files.clear();
  TSearchRec rec;
  std::uint32_t result =
      FindFirstWithoutArchive(JoinPath(folder, QStringLiteral("*")), kFaAnyFile, rec);
  for (; result == kErrorSuccess; result = FindNext(rec)) {
    // Links to folders carry the folder bit too and are skipped; links to files stay, with the
    // link's own data.
    if (rec.Attr & kFileAttributeDirectory) continue;
    SearchRecToFileInfo(rec, files[rec.Name]);
  }
  FindClose(rec);
  // An empty folder gives kErrorFileNotFound and a missing one kErrorPathNotFound; both count as
  // read, with no files. After another error the result is false and files may hold part of the
  // folder.
  return result == kErrorNoMoreFiles || result == kErrorFileNotFound ||
         result == kErrorPathNotFound;
}

bool GetFileInfoValues(const QString& path, std::int64_t& size, TFileTime& fileTime,
                       std::uint32_t& attr, std::uint32_t& reparseTag, bool includeFolders) {
  TFileInfo info;
  const bool found = GetFileInfo(path, info, includeFolders);
  size = info.Size;
  fileTime = info.FileTime;
  attr = info.Attr;
  reparseTag = info.Res;
  return found;
}

void AttrDataToTimestamps(const TFileAttributeData& data, TFileTimestamps& ts) {
  ts.Valid = true;
  ts.CreationTime = data.CreationTime;
  ts.LastAccessTime = data.LastAccessTime;
  ts.LastWriteTime = data.LastWriteTime;
}

bool GetTimestamps(const QString& path, bool isFolder, bool followLink, TFileTimestamps& ts) {
  ts.Reset();
  TFileAttributeData data;
  // An object of the wrong kind, such as a file where a folder is expected, leaves ts as Reset
  // made it, and Valid then serves as the result.
  if (GetFileAttrData(path, data, followLink) == kErrorSuccess &&
      ((data.FileAttributes & kFileAttributeDirectory) != 0) == isFolder) {
    AttrDataToTimestamps(data, ts);
  }
  return ts.Valid;
}

bool GetDirTimestamps(const QString& path, bool followLink, TFileTimestamps& ts) {
  return GetTimestamps(path, true, followLink, ts);
}

TDateTime GetFileAge(IFileSystem& disk, const QString& path, bool followLink) {
  struct statx st {};
  if (disk.StatusOf(path, followLink, st) != 0) return 0;
  TDateTime dt = 0;
  const TFileTime written = UnixNanosToFileTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
  return TryFileTimeToLocalDateTime(written, dt) ? dt : 0;
}

namespace {

// The access and write time a copy is given: the stored ones (checked against the
// future with check) or, without them, now; the access time only with allTimes.
struct TTimesToSet {
  struct timespec times[2];
  TTimesToSet(const TFileTimestamps& ts, bool check, bool allTimes) {
    // Read once, so that access and write time are identical when both fall back to now.
    const TFileTime now = CurrentFileTime();
    TFileTime access = now, write = now;
    if (ts.Valid) {
      access = check ? Checked(ts.LastAccessTime, now) : ts.LastAccessTime;
      write = check ? Checked(ts.LastWriteTime, now) : ts.LastWriteTime;
    }
    times[0] = allTimes ? ToTimespec(access) : Omit();
    times[1] = ToTimespec(write);
  }
};

}  // namespace

std::uint32_t SetFileTimestamps(IFileSystem& disk, const QString& path, const TFileTimestamps& ts,
                                bool check, bool followLink, bool allTimes) {
  // The temporary that owns the times array lives until SetTimes returns, so the pointer is good
  // for this call only.
  return disk.SetTimes(path, TTimesToSet(ts, check, allTimes).times, followLink);
}

std::uint32_t SetOpenFileTimestamps(IFileSystem& disk, int fd, const TFileTimestamps& ts,
                                    bool check, bool allTimes) {
  return disk.SetOpenFileTimes(fd, TTimesToSet(ts, check, allTimes).times);
}

// A path that is no folder fails before the conversion, leaving dt untouched.
bool GetDirLocalTime(const QString& path, TDateTime& dt) {
  TFileAttributeData data;
  return GetFileAttrData(path, data, true) == kErrorSuccess &&
         (data.FileAttributes & kFileAttributeDirectory) &&
         TryFileTimeToLocalDateTime(data.LastWriteTime, dt);
}

TDateTime GetDirDateTime(const QString& path) {
  TDateTime dt = 0;
  return GetDirLocalTime(path, dt) ? dt : 0;
}

// Returns -1 when the path cannot be read or is no folder.
std::int32_t GetDirAge(const QString& path) {
  TFileAttributeData data;
  if (GetFileAttrData(path, data, true) != kErrorSuccess ||
      !(data.FileAttributes & kFileAttributeDirectory)) {
    return -1;
  }
  return FileTimeToLocalDosTime(data.LastWriteTime);
}

// The local time is converted back before it becomes a timespec, which counts from the Unix epoch
// in UTC. The access time is left alone, and no future check applies.
std::uint32_t SetLocalWriteTime(IFileSystem& disk, const QString& path, TFileTime localFt,
                                bool followLink) {
  const struct timespec times[2] = {Omit(), ToTimespec(LocalFileTimeToFileTime(localFt))};
  return disk.SetTimes(path, times, followLink);
}

std::uint32_t SetDirAge(IFileSystem& disk, const QString& path, std::int32_t dosTime,
                        bool followLink) {
  TFileTime localFt = 0;
  // A DOS value that is no valid date is refused before the disk is touched.
  if (!DosTimeToLocalFileTime(dosTime, localFt)) return kErrorInvalidParameter;
  return SetLocalWriteTime(disk, path, localFt, followLink);
}

std::uint32_t SetDirFileTime(IFileSystem& disk, const QString& path, TFileTime localFt,
                             bool followLink) {
  // A root folder keeps its time, and this is reported as success.
  if (IsRootDir(path)) return kErrorSuccess;
  return SetLocalWriteTime(disk, path, localFt, followLink);
}

// Four fixed places, then an L only for links: read-only plus hidden gives "r-h-", an
// archive-marked link "-a--L".
QString FileAttrToStr(std::uint32_t attr) {
  QString s;
  s += (attr & kFileAttributeReadOnly) ? u'r' : u'-';
  s += (attr & kFileAttributeArchive) ? u'a' : u'-';
  s += (attr & kFileAttributeHidden) ? u'h' : u'-';
  s += (attr & kFileAttributeSystem) ? u's' : u'-';
  if (attr & kFileAttributeReparsePoint) s += u'L';
  return s;
}

std::uint32_t FileGetAttr(IFileSystem& disk, const QString& path, bool followLink) {
  return disk.GetAttributes(path, followLink);
}

std::uint32_t FileSetAttr(IFileSystem& disk, const QString& path, std::uint32_t attr,
                          bool followLink) {
  return disk.SetAttributes(path, attr, followLink);
}

std::uint32_t ChangeFileAttr(IFileSystem& disk, const QString& path, std::uint32_t bits, bool clear,
                             bool followLink) {
  const std::uint32_t old = disk.GetAttributes(path, followLink);
  // Without this test the invalid marker would be taken for a set of bits and written back.
  if (old == kInvalidFileAttributes) return kErrorFileNotFound;
  // Example: old 0x21 (read-only, archive) with bits 0x01 gives 0x20 when clearing; when setting
  // it stays 0x21, and the write is skipped.
  const std::uint32_t now = clear ? (old & ~bits) : (old | bits);
  return now == old ? kErrorSuccess : disk.SetAttributes(path, now, followLink);
}
