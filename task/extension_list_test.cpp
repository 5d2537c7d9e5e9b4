/*
 * Checks the folder entries of a backup task from construction through copying, clearing and
 * filter transfer, then the two lists and the attribute packing they rest on, and last how
 * TBackupTask saves counts and maps its settings. Most entry tests start from Filled, whose values
 * differ from the defaults, so that a field lost or wrongly kept shows up. Each test builds its
 * own objects and shares only the constant kNewPeriod, so the order of the tests does not matter.
 */
#include "task/extension_list.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"
#include "task/backup_task.h"

namespace {

// The half day in 45000.5 shows that the dates drop the time of day: NewEntryDefaults expects Dat2
// = 45000 and Dat1 = 45000 - 1461 = 43539, four years of 365 days and one leap day earlier.
const TTimePeriod kNewPeriod = TBackupTask::DefaultNewPeriod(45000.5);

// Returned through a unique_ptr because a named TExtensionList cannot be returned by value: its
// copy constructor is explicit and it has no move constructor.
std::unique_ptr<TExtensionList> Filled() {
  auto entry = std::make_unique<TExtensionList>(kNewPeriod, TSubDirMode::sdmNormal);
  TExtensionList& e = *entry;
  e.InclMode = TIncludeMode::buInclude;
  e.Include.Add("TXT");
  e.Include[0].Data.FileCount = 3;
  e.Include[0].Data.SizeCount = 300;
  e.Include.Add("<ohne>");
  // The inactive list gets a name too, so that CopyFilter can be seen to leave it behind.
  e.Exclude.Add("TMP");
  e.SCount = 1;
  e.TCount = 9;
  e.ICount = 4;
  e.ECount = 5;
  e.SBytes = 11;
  e.IBytes = 400;
  e.EBytes = 500;
  e.SSyncCount = 2;
  e.SyncCount = 7;
  e.IncludeDirs = true;
  e.DoUpdate = true;
  e.VName = "DISK";
  e.VPath = "%home%/docs";
  e.SPath = "/home/u/docs";
  e.FFilter->SetRegular(true);
  e.FFilter->SetMode(TFilterMode::fmExclude);
  // As a regular expression this finds names that begin with a tilde; in exclude mode "~tmp" is
  // refused and "tmp" passes.
  e.FFilter->SetFilter("^~");
  e.EFilter->SetMode(TFilterMode::fmInclude);
  e.EFilter->SetFilter("DOC*");
  e.TmPeriod.Mode = TTimeMode::tmSpan;
  e.SizeLimits = {TSizeMode::szBetween, 10, 20};
  e.Attributes.Hidden = TAttrMode::amExclude;
  e.DirMask = QStringList{"cache*"};
  e.SubDirList.Add("/home/u/docs/b");
  // Added second but sorted first, and marked as found by a mask, so comparing the lists after a
  // copy covers both the order and the ByMask flag.
  e.SubDirList.Add("/home/u/docs/a", true);
  return entry;
}

TEST(ExtensionList, NewEntryDefaults) {
  const TExtensionList e(kNewPeriod, TSubDirMode::sdmNormal);
  EXPECT_TRUE(e.Selected);
  EXPECT_FALSE(e.IsAvailable);
  EXPECT_EQ(e.InclMode, TIncludeMode::buExclude);
  // 16 * 2^30 = 17179869184 does not fit into 32 bits, so this also guards the 64-bit shift in
  // TSizeLimits.
  EXPECT_EQ(e.SizeLimits.MaxSize, 17179869184);
  EXPECT_EQ(e.SizeLimits.MinSize, 0);
  EXPECT_EQ(e.TmPeriod.Mode, TTimeMode::tmAll);
  EXPECT_EQ(e.TmPeriod.Days, 1);
  EXPECT_EQ(e.TmPeriod.Dat1, 45000 - 1461);
  EXPECT_EQ(e.TmPeriod.Dat2, 45000);
  EXPECT_EQ(e.TmPeriod.DayTime, 0.25);
  EXPECT_EQ(e.Attributes, TAttributes{});
  EXPECT_EQ(e.FFilter->Mode(), TFilterMode::fmOff);
  EXPECT_TRUE(e.FFilter->IsFileFilter());
  EXPECT_FALSE(e.EFilter->IsFileFilter());
}

// In these modes the filter names single files, so its text must come back unchanged and a name
// without an extension must match.
TEST(ExtensionList, SingleFileModesGetANameFilterThatIsNoFileFilter) {
  for (TSubDirMode mode : {TSubDirMode::sdmFiles, TSubDirMode::sdmPortable}) {
    TExtensionList e(kNewPeriod, mode);
    EXPECT_FALSE(e.FFilter->IsFileFilter());
    e.FFilter->SetMode(TFilterMode::fmInclude);
    e.FFilter->SetFilter("README|notes.txt");
    EXPECT_EQ(e.FFilter->Filter(), "README|notes.txt");
    EXPECT_TRUE(e.FFilter->MatchesFilter("README"));
  }
}

// Equal values alone would not prove a deep copy, so the copy is changed at the end and the source
// looked at again.
TEST(ExtensionList, CopyIsDeepAndComplete) {
  const auto filled = Filled();
  const TExtensionList& source = *filled;
  TExtensionList copy(source);
  EXPECT_EQ(copy.Include, source.Include);
  EXPECT_EQ(copy.Exclude, source.Exclude);
  EXPECT_EQ(copy.ICount, 4);
  EXPECT_EQ(copy.SSyncCount, 2u);
  EXPECT_EQ(copy.VPath, source.VPath);
  EXPECT_TRUE(copy.FFilter->Regular());
  EXPECT_EQ(copy.FFilter->Mode(), TFilterMode::fmExclude);
  // Matching, not just comparing the text, shows that the copied filter works as a regular
  // expression in exclude mode.
  EXPECT_FALSE(copy.FFilter->MatchesFilter("~tmp"));
  EXPECT_TRUE(copy.FFilter->MatchesFilter("tmp"));
  EXPECT_EQ(copy.EFilter->Filter(), "DOC*");
  EXPECT_EQ(copy.TmPeriod, source.TmPeriod);
  EXPECT_EQ(copy.SizeLimits, source.SizeLimits);
  EXPECT_EQ(copy.Attributes, source.Attributes);
  EXPECT_EQ(copy.SubDirList, source.SubDirList);
  EXPECT_EQ(copy.DirMask, source.DirMask);

  copy.Reset();
  // The filters are held by pointer; if both entries pointed to one filter, the source's mode
  // would turn to fmOff here.
  copy.FFilter->SetMode(TFilterMode::fmOff);
  EXPECT_EQ(source.Include.at(0).Data.FileCount, 3);
  EXPECT_EQ(source.FFilter->Mode(), TFilterMode::fmExclude);
}

// Both calls zero the counts of the scan and leave the saved and the synchronisation counts alone;
// they differ in that Clear drops the type names while Reset keeps them.
TEST(ExtensionList, ClearAndResetKeepWhatTheyShould) {
  auto filled = Filled();
  TExtensionList& cleared = *filled;
  cleared.Clear();
  EXPECT_TRUE(cleared.Include.isEmpty());
  EXPECT_TRUE(cleared.Exclude.isEmpty());
  EXPECT_EQ(cleared.ICount + cleared.ECount + cleared.TCount, 0);
  EXPECT_EQ(cleared.IBytes + cleared.EBytes, 0);
  EXPECT_EQ(cleared.SCount, 1);
  EXPECT_EQ(cleared.SBytes, 11);
  EXPECT_EQ(cleared.SyncCount, 7u);
  EXPECT_EQ(cleared.SSyncCount, 2u);

  auto filledAgain = Filled();
  TExtensionList& reset = *filledAgain;
  reset.Reset();
  // The extra parentheses keep the commas inside the braces from being read as separators of macro
  // arguments.
  EXPECT_EQ(reset.Include.Names(), (QStringList{"TXT", "<ohne>"}));
  EXPECT_EQ(reset.Include.at(0).Data, (TExtListData{0, 0, 0}));
  // Resetting a type's counters leaves its Index alone, so the second type still knows its
  // position.
  EXPECT_EQ(reset.Include.at(1).Data.Index, 1);
  EXPECT_EQ(reset.ICount, 0);
  EXPECT_EQ(reset.SCount, 1);
}

// The target starts with a type and a filter mode of its own, both of which must go. The source is
// in include mode, so its "TMP" in Exclude must not arrive.
TEST(ExtensionList, CopyFilterTakesOnlyTheActiveTypeList) {
  const auto filled = Filled();
  const TExtensionList& source = *filled;
  TExtensionList target(kNewPeriod, TSubDirMode::sdmNormal);
  target.Exclude.Add("OLD");
  target.FFilter->SetMode(TFilterMode::fmInclude);
  target.CopyFilter(source);
  EXPECT_EQ(target.InclMode, TIncludeMode::buInclude);
  EXPECT_EQ(target.Include.Names(), (QStringList{"TXT", "<ohne>"}));
  EXPECT_EQ(target.Include.at(0).Data.FileCount, 0);
  EXPECT_TRUE(target.Exclude.isEmpty());
  EXPECT_EQ(target.FFilter->Mode(), TFilterMode::fmOff);
}

TEST(ExtensionList, TypeListIgnoresDuplicatesAndKeepsOrder) {
  TTypeList list;
  EXPECT_EQ(list.Add("ZIP"), 0);
  EXPECT_EQ(list.Add("DOC"), 1);
  // A name that differs only in case gives back the position of the first one, whose spelling
  // stays; no third item appears.
  EXPECT_EQ(list.Add("zip"), 0);
  EXPECT_EQ(list.Names(), (QStringList{"ZIP", "DOC"}));
  EXPECT_EQ(list.at(1).Data.Index, 1);
  EXPECT_EQ(list.IndexOf("Doc"), 1);
  EXPECT_EQ(list.IndexOf("PDF"), -1);
}

TEST(ExtensionList, SubDirListIsSortedUniqueAndExact) {
  TSubDirList list;
  EXPECT_TRUE(list.Add("/src/b"));
  EXPECT_TRUE(list.Add("/src/a", true));
  // Adding a listed path again changes nothing, not even its flag: "/src/b" was added without a
  // mask and still reads ByMask = false below.
  EXPECT_FALSE(list.Add("/src/b", true));
  EXPECT_TRUE(list.Add("/src/B"));
  // The order goes by character code, so the capital B (0x42) comes before a (0x61) and b (0x62),
  // and paths that differ only in case stay separate.
  EXPECT_EQ(list.Paths(), (QStringList{"/src/B", "/src/a", "/src/b"}));
  EXPECT_TRUE(list.at(1).ByMask);
  EXPECT_FALSE(list.at(2).ByMask);
  EXPECT_TRUE(list.Contains("/src/a"));
  EXPECT_FALSE(list.Contains("/src/A"));
  EXPECT_TRUE(list.Remove("/src/a"));
  EXPECT_FALSE(list.Remove("/src/a"));
}

TEST(ExtensionList, AttributeBitsRoundTrip) {
  const TAttributes a{TAttrMode::amInclude, TAttrMode::amExclude, TAttrMode::amIgnore,
                      TAttrMode::amExclude};
  // Archive gives 1, read-only 2 << 2 = 8, hidden 0 and system 2 << 6 = 128, together 137.
  EXPECT_EQ(AttributesToInt(a), 1 | 2 << 2 | 2 << 6);
  EXPECT_EQ(AttributesFromInt(AttributesToInt(a)), a);
  // With all bits set each field reads 3, which is no TAttrMode value, so all four fall back to
  // amIgnore.
  EXPECT_EQ(AttributesFromInt(0xFF), TAttributes{});
}

TEST(BackupTask, DirCountsAreSavedAndRestored) {
  TBackupTask task(45000);
  for (int i = 0; i < 2; ++i) {
    auto& e = task.AddDir(std::make_unique<TExtensionList>(task.NewPeriod, TSubDirMode::sdmNormal));
    // Different numbers per entry reveal counts that are restored to the wrong folder.
    e.ICount = 10 + i;
    e.IBytes = 100 + i;
    e.SyncCount = 5;
  }
  task.SaveDirCounts();
  for (auto& e : task.Dirs) {
    // -1 marks counts as unknown, so the values checked after the restore can only come from the
    // saved ones.
    e->ICount = -1;
    e->IBytes = -1;
    e->SyncCount = 0;
  }
  task.RestoreDirCounts();
  EXPECT_EQ(task.Dirs[1]->ICount, 11);
  EXPECT_EQ(task.Dirs[1]->IBytes, 101);
  EXPECT_EQ(task.Dirs[0]->SyncCount, 5u);
}

TEST(BackupTask, BackupModeAndEncryptionSettings) {
  TBackupTask task(45000);
  const struct {
    int index;
    bool clear, useArch, archBit;
  } modes[] = {{0, false, false, false},
               {1, true, false, true},
               {2, true, true, false},
               {3, true, true, true}};
  for (const auto& m : modes) {
    // One task runs through all the rows, so each call must also switch off what the one before
    // set: row 2 needs ArchBit false after row 1 made it true.
    task.SetBackupModeIndex(m.index);
    EXPECT_EQ(task.ClearDest, m.clear);
    EXPECT_EQ(task.UseArch, m.useArch);
    EXPECT_EQ(task.ArchBit, m.archBit);
    EXPECT_EQ(task.BackupModeIndex(), m.index);
  }
  // ClearDest without the other two flags matches no row of the table and reads as mode 0.
  task.ClearDest = true;
  task.UseArch = task.ArchBit = false;
  EXPECT_EQ(task.BackupModeIndex(), 0);

  for (int value : {0, 1, 2, 3}) {
    task.SetEncryptSetting(value);
    EXPECT_EQ(task.EncryptSetting(), value);
  }
  EXPECT_EQ(task.CmdTmPeriod.Mode, TTimeMode::tmOff);
}

}  // namespace
