/*
 * Holds the non-template rules that DecideFileCopy and DecideNewFileCopy combine, each computed
 * from its arguments without shared state.
 */
#include "backup/copy_decision.h"

#include <cstdlib>

#include "foundation/time_tolerance.h"
#include "platform/file_attributes.h"

namespace copy_decision {

namespace {
constexpr std::uint32_t kAttrTrio =
    kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeSystem;
}  // namespace

bool ArchiveRuleCopies(const TBackupTask& t, bool archive, bool destExists) {
  return archive || (!t.OnlyArch && !t.ClearDest && !destExists);
}

bool ArchiveBitSkips(const TBackupTask& t, bool archive) {
  // An update-style run outside the zip modes is not skipped here, since a file without its bit
  // may still lack a copy.
  return t.UseArch && (t.OnlyArch || t.ClearDest || t.DestMode >= kFirstZipDestMode) && !archive;
}

int DstIgnoreFor(int dstIgnore, TFileSystem source, TFileSystem target) {
  if ((dstIgnore & 2) == 0) return dstIgnore;
  const auto fat = [](TFileSystem fs) {
    return fs == TFileSystem::fsFat || fs == TFileSystem::fsExtFat;
  };
  // Bit 1 survives, so the choice can be repeated per folder, while a stale bit 0 is dropped: 3
  // between two NTFS sides becomes 2.
  return source == target || (!fat(source) && !fat(target)) ? 2 : 3;
}

bool TimesDiffer(const TBackupTask& t, std::int64_t seconds) {
  // Mode 0 keeps the sign: a source 100 seconds older stays -100, elsewhere it counts as 100.
  const std::int64_t d = t.CompareMode == 0 ? seconds : std::abs(seconds);
  return LaterBeyondTolerance(d, t.DeltaTime, (t.DstIgnore & 1) != 0);
}

bool StoredSizeDiffers(std::int64_t sourceSize, std::int64_t stored) {
  // Source 500 differs from stored -1, but not from 0.
  return stored < 0 || (sourceSize > 0 && stored > 0 && sourceSize != stored);
}

bool AttributesDiffer(const TBackupTask& t, std::uint32_t source, std::uint32_t dest) {
  return !t.CopyNoAttributes && (source & kAttrTrio) != (dest & kAttrTrio);
}

bool ClearsFolderArchiveBit(const TBackupTask& t, bool isSub, bool archiveKept) {
  return t.ArchBit && !archiveKept && isSub;
}

}  // namespace copy_decision

// Unlisted file systems, FAT included, answer false.
bool KeepsPermissions(TFileSystem fs) {
  switch (fs) {
    case TFileSystem::fsNtfs:
    case TFileSystem::fsLtfs:
    case TFileSystem::fsRemote:
    case TFileSystem::fsReFS:
    case TFileSystem::fsBTRFS:
    case TFileSystem::fsExt4:
      return true;
    default:
      return false;
  }
}
