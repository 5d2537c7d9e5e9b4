#include "backup/copy_decision.h"

#include <gtest/gtest.h>

#include "platform/file_attributes.h"

namespace {

constexpr std::uint32_t kBase = 1700000000;  // the copy's write time, Unix seconds
constexpr std::int64_t kFat = kFatFileLimit;

// One file against its copy. Each row names what differs from an update run that
// compares times (mode 0, a tolerance of 2 seconds, no daylight-saving hour), an
// existing copy written at kBase and a source of 100 bytes.
struct TRow {
  const char* what;
  // The task.
  int compareMode = 0;
  int deltaTime = 2;
  int dstIgnore = 0;
  bool useArch = false, onlyArch = false, clearDest = false;
  bool copyNoAttributes = false, compressAsZip = false, encChg = false;
  TFileSystem target = TFileSystem::fsExt4;
  TCopyForm form{};
  // The source.
  std::int64_t newer = 0;  // seconds the source is newer than the copy
  std::int64_t size = 100;
  std::uint32_t attr = kFileAttributeNormal;
  bool archive = false;
  // The copy.
  bool destExists = true;
  std::uint32_t destAttr = kFileAttributeNormal;
  std::int64_t stored = 100;           // what storedSize() gives
  std::optional<bool> zipEncrypted{};  // what zipEncrypted() gives
  // The decision.
  TCopyAction action = TCopyAction::caUpToDate;
  TCopyReason reason = TCopyReason::crTime;
  bool readsZip = false;  // the zip copy's header is read
};

constexpr auto kCopy = TCopyAction::caCopy;
constexpr auto kAttr = TCopyAction::caAttributes;
constexpr auto kTooLarge = TCopyAction::caTooLarge;
constexpr auto kMissing = TCopyReason::crMissing;
constexpr auto kSizes = TCopyReason::crSizes;
constexpr auto kArchive = TCopyReason::crArchive;

const TRow kRows[] = {
    {.what = "no copy yet", .destExists = false, .action = kCopy, .reason = kMissing},
    // The tolerance: a difference equal to it is none.
    {.what = "same time"},
    {.what = "newer by the tolerance less one", .newer = 1},
    {.what = "newer by the tolerance", .newer = 2},
    {.what = "newer by the tolerance and one", .newer = 3, .action = kCopy},
    {.what = "mode 0 ignores an older source", .newer = -100},
    {.what = "mode 1 copies an older source", .compareMode = 1, .newer = -3, .action = kCopy},
    {.what = "mode 1 older by the tolerance", .compareMode = 1, .newer = -2},
    // The daylight-saving hour, when it is to be ignored.
    {.what = "an hour newer, hour counted", .newer = 3600, .action = kCopy},
    {.what = "an hour newer", .dstIgnore = 1, .newer = 3600},
    {.what = "an hour and the tolerance", .dstIgnore = 1, .newer = 3602},
    {.what = "an hour and the tolerance and one", .dstIgnore = 1, .newer = 3603, .action = kCopy},
    {.what = "an hour less the tolerance", .dstIgnore = 1, .newer = 3598},
    {.what = "an hour less the tolerance and one", .dstIgnore = 1, .newer = 3597, .action = kCopy},
    {.what = "mode 1 an hour older", .compareMode = 1, .dstIgnore = 1, .newer = -3600},
    {.what = "the per-run bit alone ignores no hour",
     .dstIgnore = 2,
     .newer = 3600,
     .action = kCopy},
    // Mode 2: times, and sizes where the times are the same.
    {.what = "mode 2 times differ", .compareMode = 2, .newer = 3, .stored = 5, .action = kCopy},
    {.what = "mode 2 same time, same size", .compareMode = 2, .newer = 2, .reason = kSizes},
    {.what = "mode 2 same time, other size",
     .compareMode = 2,
     .stored = 99,
     .action = kCopy,
     .reason = kSizes},
    // Mode 3: stored sizes alone.
    {.what = "mode 3 same size, other time", .compareMode = 3, .newer = 500, .reason = kSizes},
    {.what = "mode 3 other size",
     .compareMode = 3,
     .stored = 101,
     .action = kCopy,
     .reason = kSizes},
    {.what = "mode 3 stored size unreadable",
     .compareMode = 3,
     .stored = -1,
     .action = kCopy,
     .reason = kSizes},
    {.what = "mode 3 empty stored size", .compareMode = 3, .stored = 0, .reason = kSizes},
    {.what = "mode 3 empty source", .compareMode = 3, .size = 0, .stored = 7, .reason = kSizes},
    // Attributes: only the read-only, hidden and system bits count.
    {.what = "attribute-only change", .attr = kFileAttributeReadOnly, .action = kAttr},
    {.what = "attribute change not copied",
     .copyNoAttributes = true,
     .attr = kFileAttributeReadOnly},
    {.what = "other attribute bits", .attr = kFileAttributeArchive},
    {.what = "attributes and time", .newer = 3, .attr = kFileAttributeHidden, .action = kCopy},
    // The archive rule.
    {.what = "archive bit set",
     .useArch = true,
     .archive = true,
     .action = kCopy,
     .reason = kArchive},
    {.what = "archive bit clear", .useArch = true, .newer = 99, .reason = kArchive},
    {.what = "archive bit clear, no copy",
     .useArch = true,
     .destExists = false,
     .action = kCopy,
     .reason = kArchive},
    {.what = "only archive, no copy",
     .useArch = true,
     .onlyArch = true,
     .destExists = false,
     .reason = kArchive},
    {.what = "new backup, no copy",
     .useArch = true,
     .clearDest = true,
     .destExists = false,
     .reason = kArchive},
    {.what = "archive rule ignores attributes",
     .useArch = true,
     .attr = kFileAttributeReadOnly,
     .reason = kArchive},
    // A zip copy whose encryption changed.
    {.what = "zip, encryption as before",
     .compressAsZip = true,
     .encChg = true,
     .form = {.Encrypted = true},
     .zipEncrypted = true,
     .readsZip = true},
    {.what = "zip, encryption changed",
     .compressAsZip = true,
     .encChg = true,
     .form = {.Encrypted = true},
     .zipEncrypted = false,
     .action = kCopy,
     .readsZip = true},
    {.what = "zip, times decide first",
     .compressAsZip = true,
     .encChg = true,
     .newer = 3,
     .zipEncrypted = true,
     .action = kCopy},
    {.what = "zip, change not asked for",
     .compressAsZip = true,
     .form = {.Encrypted = true},
     .zipEncrypted = false},
    {.what = "zip, header unreadable",
     .compressAsZip = true,
     .encChg = true,
     .zipEncrypted = std::nullopt,
     .readsZip = true},
    // The FAT limit.
    {.what = "FAT, at the limit",
     .target = TFileSystem::fsFat,
     .size = kFat,
     .destExists = false,
     .action = kCopy,
     .reason = kMissing},
    {.what = "FAT, beyond the limit",
     .target = TFileSystem::fsFat,
     .size = kFat + 1,
     .destExists = false,
     .action = kTooLarge,
     .reason = kMissing},
    {.what = "unknown file system, beyond",
     .target = TFileSystem::fsNotAvail,
     .size = kFat + 1,
     .destExists = false,
     .action = kTooLarge,
     .reason = kMissing},
    {.what = "FAT, compressed beyond",
     .target = TFileSystem::fsFat,
     .form = {.Compressed = true},
     .size = kFat + 1,
     .destExists = false,
     .action = kCopy,
     .reason = kMissing},
    {.what = "exFAT, beyond",
     .target = TFileSystem::fsExtFat,
     .size = kFat + 1,
     .destExists = false,
     .action = kCopy,
     .reason = kMissing},
    {.what = "FAT, up to date beyond", .target = TFileSystem::fsFat, .size = kFat + 1},
};

TEST(CopyDecision, EveryBoundaryOfTheComparison) {
  for (const TRow& r : kRows) {
    TBackupTask t(45000);
    t.CompareMode = r.compareMode;
    t.DeltaTime = r.deltaTime;
    t.DstIgnore = r.dstIgnore;
    t.UseArch = r.useArch;
    t.OnlyArch = r.onlyArch;
    t.ClearDest = r.clearDest;
    t.CopyNoAttributes = r.copyNoAttributes;
    t.CompressAsZip = r.compressAsZip;
    t.EncChg = r.encChg;
    t.TargetType = r.target;
    TFileInfo source;
    source.FileTime = UnixTimeToFileTime(static_cast<std::uint32_t>(kBase + r.newer));
    source.Size = r.size;
    source.Attr = r.attr;
    TFileInfo dest;
    dest.FileTime = UnixTimeToFileTime(kBase);
    dest.Attr = r.destAttr;
    int storedReads = 0;
    int zipReads = 0;
    const TCopyDecision d = DecideFileCopy(
        t, r.form, source, r.archive, r.destExists ? &dest : nullptr,
        [&] {
          ++storedReads;
          return r.stored;
        },
        [&] {
          ++zipReads;
          return r.zipEncrypted;
        });
    EXPECT_EQ(d.Action, r.action) << r.what;
    EXPECT_EQ(d.Reason, r.reason) << r.what;
    // The copy's content is read only for the comparison that needs it.
    EXPECT_EQ(storedReads, r.reason == kSizes ? 1 : 0) << r.what;
    if (r.reason == kSizes) {
      EXPECT_EQ(d.Stored, r.stored) << r.what;
    }
    EXPECT_EQ(zipReads, r.readsZip ? 1 : 0) << r.what;
    if (r.destExists) continue;
    // Without a copy the decision needs nothing of the file's form but whether it is
    // compressed, and that only for a file the FAT limit could stop.
    int formReads = 0;
    const TCopyDecision n = DecideNewFileCopy(t, source, r.archive, [&] {
      ++formReads;
      return r.form.Compressed;
    });
    EXPECT_EQ(n.Action, r.action) << r.what;
    EXPECT_EQ(n.Reason, r.reason) << r.what;
    const bool fatLike = r.target == TFileSystem::fsFat || r.target == TFileSystem::fsNotAvail;
    EXPECT_EQ(formReads, fatLike && r.size > kFat ? 1 : 0) << r.what;
  }
}

// The end of a folder: which copy of a folder is removed as empty, which takes the
// source folder's properties, and what is read to decide it.
TEST(CopyDecision, TheEndOfAFolder) {
  constexpr auto kNone = TFolderEndAction::feNone;
  constexpr auto kRemove = TFolderEndAction::feRemoveEmpty;
  constexpr auto kApply = TFolderEndAction::feApplyProperties;
  struct TEnd {
    const char* what;
    bool isSub, emptyDirs, exists, empty;
    TFolderEndAction action;
    bool readsExists, readsEmpty;
  };
  const TEnd rows[] = {
      {"the entry's own folder", false, true, true, true, kNone, false, false},
      {"a subfolder without a copy", true, true, false, true, kNone, true, false},
      {"an empty copy, empty folders left out", true, true, true, true, kRemove, true, true},
      {"a copy with files, empty folders left out", true, true, true, false, kApply, true, true},
      {"an empty copy, empty folders kept", true, false, true, true, kApply, true, false},
  };
  for (const TEnd& r : rows) {
    TBackupTask t(45000);
    t.EmptyDirs = r.emptyDirs;
    int existsReads = 0;
    int emptyReads = 0;
    const TFolderEndAction action = DecideFolderEnd(
        t, r.isSub,
        [&] {
          ++existsReads;
          return r.exists;
        },
        [&] {
          ++emptyReads;
          return r.empty;
        });
    EXPECT_EQ(action, r.action) << r.what;
    EXPECT_EQ(existsReads, r.readsExists ? 1 : 0) << r.what;
    EXPECT_EQ(emptyReads, r.readsEmpty ? 1 : 0) << r.what;
  }
}

// A folder's archive bit after its files were copied.
TEST(CopyDecision, AFoldersArchiveBitAfterItsFiles) {
  struct TBit {
    const char* what;
    bool archBit, isSub, archiveKept, clears;
  };
  const TBit rows[] = {
      {"a subfolder whose files all lost their bits", true, true, false, true},
      {"a file kept its bit", true, true, true, false},
      {"the entry's own folder", true, false, false, false},
      {"the task resets no archive bits", false, true, false, false},
  };
  for (const TBit& r : rows) {
    TBackupTask t(45000);
    t.ArchBit = r.archBit;
    EXPECT_EQ(copy_decision::ClearsFolderArchiveBit(t, r.isSub, r.archiveKept), r.clears) << r.what;
  }
}

}  // namespace

// Where the archive rule alone decides, a file without its bit is passed over; in an
// update run it goes on to the comparison with its copy.
TEST(CopyDecision, TheArchiveRuleBeforeTheCopyIsLookedAt) {
  const struct {
    bool useArch, onlyArch, clearDest;
    int destMode;
    bool archive, skips;
  } rows[] = {
      {false, true, true, 4, false, false},  {true, false, false, 0, false, false},
      {true, true, false, 0, false, true},   {true, false, true, 0, false, true},
      {true, false, false, 4, false, true},  {true, true, true, 4, true, false},
      {true, false, false, 3, false, false},
  };
  for (const auto& r : rows) {
    TBackupTask t(45000);
    t.UseArch = r.useArch;
    t.OnlyArch = r.onlyArch;
    t.ClearDest = r.clearDest;
    t.DestMode = r.destMode;
    EXPECT_EQ(copy_decision::ArchiveBitSkips(t, r.archive), r.skips)
        << r.useArch << r.onlyArch << r.clearDest << " " << r.destMode << " " << r.archive;
  }
}

TEST(CopyDecision, TheDaylightSavingHourIsIgnoredBetweenFatAndOthers) {
  using enum TFileSystem;
  const struct {
    int dstIgnore;
    TFileSystem source, target;
    int result;
  } rows[] = {
      {0, fsFat, fsExt4, 0},   {1, fsExt4, fsExt4, 1}, {2, fsExt4, fsBTRFS, 2},
      {3, fsFat, fsFat, 2},    {2, fsFat, fsExt4, 3},  {2, fsExt4, fsExtFat, 3},
      {3, fsExtFat, fsFat, 3},
  };
  for (const auto& r : rows)
    EXPECT_EQ(copy_decision::DstIgnoreFor(r.dstIgnore, r.source, r.target), r.result)
        << r.dstIgnore << " " << static_cast<int>(r.source) << " " << static_cast<int>(r.target);
}
