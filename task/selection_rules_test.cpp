/*
 * Pins the edges at which the selection rules change from accept to reject, first rule by rule
 * through the free functions and then together through TFileSelector. The attribute, size and time
 * tests run tables of inputs against a fixed rule, so a failing row prints its input. The last
 * test instead changes one file, one entry and one command line slot step by step; its
 * expectations depend on the assignments above them and cannot be reordered.
 */
#include "task/selection_rules.h"

#include <gtest/gtest.h>

#include "platform/file_attributes.h"
#include "platform/testing/qt_printers.h"
#include "task/backup_task.h"
#include "task/date_texts.h"

namespace {

// Built in UTC, where every wall clock time exists once, so the cases do not depend on the time
// zone or daylight saving of the machine.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0) {
  return QtToDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC));
}

TExtensionList NewEntry() {
  return TExtensionList(TBackupTask::DefaultNewPeriod(45000), TSubDirMode::sdmNormal);
}

TEST(SelectionRules, FileTypes) {
  EXPECT_EQ(FileTypeOf("report.txt"), "TXT");
  EXPECT_EQ(FileTypeOf("archive.TAR.gz"), "GZ");
  EXPECT_EQ(FileTypeOf("Makefile"), "<ohne>");
  // The last dot belongs to the folder part here, so it starts no extension.
  EXPECT_EQ(FileTypeOf("dir.d/file"), "<ohne>");
  // The same extension in another case, after and before another file of the type.
  EXPECT_EQ(FileTypeOf("a.txt"), "TXT");
  EXPECT_EQ(FileTypeOf("b.Txt"), "TXT");
  // TX is a prefix of the type found just before it and must not be taken for it.
  EXPECT_EQ(FileTypeOf("c.tx"), "TX");
  EXPECT_EQ(FileTypeOf("d.txt"), "TXT");
  // A leading dot counts like any other, so the whole rest of the name is the type.
  EXPECT_EQ(FileTypeOf(".profile"), "PROFILE");
  // Nothing follows the dot, which counts as having no extension.
  EXPECT_EQ(FileTypeOf("name."), "<ohne>");

  TExtensionList entry = NewEntry();
  // A new entry is in exclude mode, on which the next checks rely: TXT passes because it is not
  // listed.
  entry.Exclude.Add("LOG");
  QString type;
  EXPECT_TRUE(ExtensionMatches("a.txt", entry, type));
  EXPECT_FALSE(ExtensionMatches("a.Log", entry, type));
  // The type is filled in for a rejected file too.
  EXPECT_EQ(type, "LOG");
  entry.InclMode = TIncludeMode::buInclude;
  // Files without an extension are listed under their placeholder type. In include mode a.txt now
  // fails simply because TXT is not in Include.
  entry.Include.Add("<ohne>");
  EXPECT_TRUE(ExtensionMatches("README", entry, type));
  EXPECT_FALSE(ExtensionMatches("a.txt", entry, type));
}

TEST(SelectionRules, Attributes) {
  const std::uint32_t archive = kFileAttributeArchive, hidden = kFileAttributeHidden,
                      readOnly = kFileAttributeReadOnly, normal = kFileAttributeNormal;
  // Read-only and system stay ignored, so adding either bit to archive changes nothing. A normal
  // file fails because the archive bit is missing.
  TAttributes rule;
  rule.Archive = TAttrMode::amInclude;
  rule.Hidden = TAttrMode::amExclude;
  const struct {
    std::uint32_t attr;
    bool matches;
  } cases[] = {{archive, true},           {archive | readOnly, true},
               {archive | hidden, false}, {normal, false},
               {hidden, false},           {archive | kFileAttributeSystem, true}};
  for (const auto& c : cases) EXPECT_EQ(AttributesMatch(rule, c.attr), c.matches) << c.attr;
  EXPECT_TRUE(AttributesMatch(TAttributes{}, 0xFFFF));
  // The values stand for archive, read-only, hidden and system in this order: read-only is
  // forbidden and system required. The first check below breaks the former, the second the latter.
  rule = TAttributes{TAttrMode::amIgnore, TAttrMode::amExclude, TAttrMode::amIgnore,
                     TAttrMode::amInclude};
  EXPECT_FALSE(AttributesMatch(rule, readOnly | kFileAttributeSystem));
  EXPECT_FALSE(AttributesMatch(rule, archive));
}

TEST(SelectionRules, SizesIncludeBothEnds) {
  // All rows share the limits 100 and 200. Only szBetween takes the limits themselves: 200 fails
  // szSmaller and 100 fails szLarger.
  const struct {
    TSizeMode mode;
    std::int64_t size;
    bool matches;
  } cases[] = {{TSizeMode::szBetween, 99, false}, {TSizeMode::szBetween, 100, true},
               {TSizeMode::szBetween, 200, true}, {TSizeMode::szBetween, 201, false},
               {TSizeMode::szSmaller, 199, true}, {TSizeMode::szSmaller, 200, false},
               {TSizeMode::szLarger, 100, false}, {TSizeMode::szLarger, 101, true},
               {TSizeMode::szAll, 1 << 30, true}};
  for (const auto& c : cases)
    EXPECT_EQ(SizeMatches(TSizeLimits{c.mode, 100, 200}, c.size), c.matches)
        << static_cast<int>(c.mode) << " " << c.size;
}

TEST(SelectionRules, TimeModes) {
  TTimePeriod p;
  p.Dat1 = At(2024, 3, 1);
  // Midnight at the start of 5 March: tmOlder ends before it, while tmSpan runs on through that
  // day and ends before 6 March.
  p.Dat2 = At(2024, 3, 5);
  // Counted back from 10 March, two days put the border at 8 March 0:00. tmLastDays takes what
  // lies after it, tmPrevDays what lies before.
  p.Days = 2;
  // A quarter of a day, so tmToday begins at 6:00.
  p.DayTime = 0.25;
  const TDateTime today = At(2024, 3, 10);
  // A file stamped exactly at this time is not selected by tmUpdate; one minute later it is.
  const TDateTime lastBackup = At(2024, 3, 9, 12);
  const struct {
    TTimeMode mode;
    TDateTime x;
    bool matches;
  } cases[] = {
      {TTimeMode::tmAll, 0, true},
      {TTimeMode::tmNewer, At(2024, 3, 1), true},
      {TTimeMode::tmNewer, At(2024, 2, 29, 23, 59), false},
      {TTimeMode::tmOlder, At(2024, 3, 4, 23, 59), true},
      {TTimeMode::tmOlder, At(2024, 3, 5), false},
      {TTimeMode::tmSpan, At(2024, 3, 1), true},
      {TTimeMode::tmSpan, At(2024, 3, 5, 23, 59), true},
      {TTimeMode::tmSpan, At(2024, 3, 6), false},
      {TTimeMode::tmSpan, At(2024, 2, 29, 23, 59), false},
      {TTimeMode::tmToday, At(2024, 3, 10, 6), true},
      {TTimeMode::tmToday, At(2024, 3, 10, 5, 59), false},
      {TTimeMode::tmLastDays, At(2024, 3, 8, 0, 1), true},
      {TTimeMode::tmLastDays, At(2024, 3, 7, 23, 59), false},
      {TTimeMode::tmPrevDays, At(2024, 3, 7, 23, 59), true},
      {TTimeMode::tmPrevDays, At(2024, 3, 8), false},
      {TTimeMode::tmUpdate, At(2024, 3, 9, 12, 1), true},
      {TTimeMode::tmUpdate, At(2024, 3, 9, 12), false},
      {TTimeMode::tmOff, At(2024, 3, 9), false},
      {TTimeMode::tmError, At(2024, 3, 9), false},
  };
  for (const auto& c : cases) {
    p.Mode = c.mode;
    EXPECT_EQ(TimeMatches(p, c.x, today, lastBackup), c.matches)
        << static_cast<int>(c.mode) << " " << DateTimeToQt(c.x).toString().toStdString();
  }
}

TEST(SelectionRules, TimeReferenceAndCommandLineSlot) {
  TFileInfo info;
  info.Name = "a.txt";
  info.DateTime = At(2024, 3, 3);
  info.CreationTime = At(2023, 1, 1);
  info.Size = 10;
  TTimePeriod p;
  p.Mode = TTimeMode::tmNewer;
  p.Dat1 = At(2024, 1, 1);
  const TDateTime today = At(2024, 3, 10);
  // The limit of 1 January 2024 lies between the two stamps: the write time passes, the creation
  // time fails, and trBoth is content with one of them.
  for (auto [ref, matches] :
       {std::pair{TTimeRef::trModify, true}, std::pair{TTimeRef::trCreate, false},
        std::pair{TTimeRef::trBoth, true}}) {
    p.TmRef = ref;
    EXPECT_EQ(TimePeriodMatches(p, info, today, 0), matches) << static_cast<int>(ref);
  }

  TExtensionList entry = NewEntry();
  entry.TmPeriod = p;
  // From here the entry's own time rule turns the file down, as it was created in 2023.
  entry.TmPeriod.TmRef = TTimeRef::trCreate;
  TTimePeriod slot;
  slot.Mode = TTimeMode::tmOff;
  EXPECT_FALSE(TFileSelector(slot, 0, today).FileInfoMatches(info, entry));
  // Thirty days back from 10 March is 9 February, so the write time of 3 March fits. The file can
  // pass only if the slot takes the place of the entry's failing rule.
  slot.Mode = TTimeMode::tmLastDays;
  slot.Days = 30;
  EXPECT_TRUE(TFileSelector(slot, 0, today).FileInfoMatches(info, entry));
  // The entry now takes any time, so the rejection must come from the slot.
  slot.Mode = TTimeMode::tmError;
  entry.TmPeriod.Mode = TTimeMode::tmAll;
  EXPECT_FALSE(TFileSelector(slot, 0, today).FileInfoMatches(info, entry));

  slot.Mode = TTimeMode::tmOff;
  entry.FFilter->SetMode(TFilterMode::fmExclude);
  entry.FFilter->SetFilter("*.txt");
  EXPECT_FALSE(TFileSelector(slot, 0, today).FileInfoMatches(info, entry));
  entry.FFilter->SetMode(TFilterMode::fmOff);
  // With the name filter off again, the size decides: the file has exactly 10 bytes and szLarger
  // wants more.
  entry.SizeLimits = {TSizeMode::szLarger, 10, 0};
  EXPECT_FALSE(TFileSelector(slot, 0, today).FileInfoMatches(info, entry));
}

}  // namespace
