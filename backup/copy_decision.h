#pragma once
// Whether and how a backup copies one file: the comparison of a source file with its
// copy at the destination under the task's settings (archive rule, times with the
// daylight-saving tolerance, stored sizes, attributes, the FAT size limit). The
// decision reads no disk: what it needs of the copy's content (the size it stores,
// whether a zip copy is encrypted) it asks of the caller, and only when it needs it,
// so that the per-file path reads nothing it does not use.
#include <cstdint>
#include <optional>

#include "foundation/file_info.h"
#include "task/backup_task.h"

enum class TCopyAction : std::uint8_t {
  caCopy,        // the file is copied
  caUpToDate,    // the copy stays as it is
  caAttributes,  // the copy stays; only its attributes are updated
  caTooLarge,    // the file would be copied but is too large for the destination
};

// Why: the verbose log names it, and the archive rule keeps archive bits by it.
enum class TCopyReason : std::uint8_t {
  crMissing,  // no copy at the destination
  crTime,     // the times were compared
  crSizes,    // the stored size was compared
  crArchive,  // the archive rule of full, differential and incremental backups
};

struct TCopyDecision {
  TCopyAction Action = TCopyAction::caUpToDate;
  TCopyReason Reason = TCopyReason::crMissing;
  std::int64_t Stored = 0;  // the copy's stored size, read when Reason is crSizes
  bool Copies() const { return Action == TCopyAction::caCopy; }
};

// The form of this file's copy: gzip-compressed and/or encrypted.
struct TCopyForm {
  bool Compressed = false;
  bool Encrypted = false;
};

// Files larger than this do not fit on FAT media.
inline constexpr std::int64_t kFatFileLimit = 0xFFFFFFFFLL;

// The steps of the decision, each a pure function of its arguments.
namespace copy_decision {
// The archive rule: with UseArch a file is copied when its archive bit is set, or in
// an update-style run (neither OnlyArch nor ClearDest) when it has no copy yet.
bool ArchiveRuleCopies(const TBackupTask& t, bool archive, bool destExists);
// Where the archive rule alone decides (a full, differential or incremental backup, or
// archives): a file without its archive bit is passed over before its copy is looked at.
bool ArchiveBitSkips(const TBackupTask& t, bool archive);
// The source is newer by `seconds` (negative: older). Mode 0 copies a newer source,
// the other modes any difference; a difference within DeltaTime seconds is none, and
// with DstIgnore bit 0 neither is one within DeltaTime of an hour.
bool TimesDiffer(const TBackupTask& t, std::int64_t seconds);
// A stored size that cannot be read (< 0) tells nothing, so the file is copied again;
// an empty source or an empty stored size never differs.
bool StoredSizeDiffers(std::int64_t sourceSize, std::int64_t stored);
// The daylight-saving choice for a folder on the file system source: with bit 1 (the
// automatic choice) the hour is ignored (bit 0) only where one side is of the FAT family
// and the other is not.
int DstIgnoreFor(int dstIgnore, TFileSystem source, TFileSystem target);
// The read-only, hidden and system bits differ, unless attributes are not copied.
bool AttributesDiffer(const TBackupTask& t, std::uint32_t source, std::uint32_t dest);
// An uncompressed copy of more than kFatFileLimit bytes to a FAT destination, or to
// one whose file system is not known. compressed() says whether the copy is compressed;
// it is asked only of a file that the limit would stop otherwise.
template <class Compressed>
bool BeyondFatLimit(const TBackupTask& t, std::int64_t size, Compressed&& compressed) {
  return (t.TargetType == TFileSystem::fsFat || t.TargetType == TFileSystem::fsNotAvail) &&
         size > kFatFileLimit && !compressed();
}
// The action of a decision to copy: the copy, or too large for the destination.
template <class Compressed>
TCopyAction CopyAction(const TBackupTask& t, std::int64_t size, Compressed&& compressed) {
  return BeyondFatLimit(t, size, compressed) ? TCopyAction::caTooLarge : TCopyAction::caCopy;
}
}  // namespace copy_decision

// What the end of a folder does to the folder's copy at the destination.
enum class TFolderEndAction : std::uint8_t {
  feNone,             // the entry's own folder, or a folder without a copy: nothing
  feRemoveEmpty,      // an empty copy, where the task leaves empty folders out: removed
  feApplyProperties,  // the copy takes the source folder's attributes, times and mode
};

namespace copy_decision {
// After its files, a subfolder's archive bit is cleared when the task resets archive
// bits and none of its files kept theirs; the entry's own folder keeps its bit.
bool ClearsFolderArchiveBit(const TBackupTask& t, bool isSub, bool archiveKept);
}  // namespace copy_decision

// The end of a subfolder (isSub) for its copy: destExists() whether the copy is a
// folder, destEmpty() whether it holds nothing. Each is called only when the
// decision needs it: nothing is read for the entry's own folder, and the copy is
// listed only where the task leaves empty folders out.
template <class DestExists, class DestEmpty>
TFolderEndAction DecideFolderEnd(const TBackupTask& t, bool isSub, DestExists&& destExists,
                                 DestEmpty&& destEmpty) {
  if (!isSub || !destExists()) return TFolderEndAction::feNone;
  return t.EmptyDirs && destEmpty() ? TFolderEndAction::feRemoveEmpty
                                    : TFolderEndAction::feApplyProperties;
}

// The file systems whose permissions a copy takes over when the task asks for it.
bool KeepsPermissions(TFileSystem fs);

// The decision for a source file that has no copy at the destination (archive: its
// archive bit). compressed() says whether its copy would be compressed; it is asked only
// of a file beyond the FAT limit, so that the files of a folder without copies (a new
// folder, a first backup) need nothing of their form.
template <class Compressed>
TCopyDecision DecideNewFileCopy(const TBackupTask& t, const TFileInfo& source, bool archive,
                                Compressed&& compressed) {
  TCopyDecision d;
  bool copy = true;
  if (t.UseArch) {
    d.Reason = TCopyReason::crArchive;
    copy = copy_decision::ArchiveRuleCopies(t, archive, false);
  }
  if (copy) d.Action = copy_decision::CopyAction(t, source.Size, compressed);
  return d;
}

// The decision for source (its archive bit apart in archive) against dest (null when
// no copy exists; its archive bit is not looked at). storedSize() gives the size of
// the data that dest holds before compression or encryption, -1 when it cannot be
// read; zipEncrypted() whether a zip copy's entry is encrypted, nullopt when its
// header cannot be read. Neither is called unless the decision needs it.
template <class StoredSize, class ZipEncrypted>
TCopyDecision DecideFileCopy(const TBackupTask& t, TCopyForm form, const TFileInfo& source,
                             bool archive, const TFileInfo* dest, StoredSize&& storedSize,
                             ZipEncrypted&& zipEncrypted) {
  using namespace copy_decision;
  const auto compressed = [&] { return form.Compressed; };
  if (dest == nullptr) return DecideNewFileCopy(t, source, archive, compressed);
  TCopyDecision d;
  bool copy = false;
  if (t.UseArch) {
    d.Reason = TCopyReason::crArchive;
    copy = ArchiveRuleCopies(t, archive, true);
  } else {
    if (AttributesDiffer(t, source.Attr, dest->Attr)) d.Action = TCopyAction::caAttributes;
    bool sizesDecide = t.CompareMode == 3;
    if (!sizesDecide) {
      d.Reason = TCopyReason::crTime;
      copy =
          TimesDiffer(t, FileTimeToUnixTime(source.FileTime) - FileTimeToUnixTime(dest->FileTime));
      sizesDecide = !copy && t.CompareMode == 2;
    }
    if (sizesDecide) {
      d.Reason = TCopyReason::crSizes;
      d.Stored = storedSize();
      copy = StoredSizeDiffers(source.Size, d.Stored);
    }
    // A zip copy whose encryption is not the task's is made again when asked to.
    if (t.CompressAsZip && !copy && t.EncChg) {
      const std::optional<bool> encrypted = zipEncrypted();
      copy = encrypted.has_value() && *encrypted != form.Encrypted;
    }
  }
  if (copy) d.Action = CopyAction(t, source.Size, compressed);
  return d;
}
