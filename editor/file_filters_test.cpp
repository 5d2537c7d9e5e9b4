/*
 * Tests the file filter rules and the edits built on them. The first three tests feed tables to
 * the pure functions. The fixture tests scan real files in a scratch folder, change filters
 * through TFileFilterEdits and read ICount to see whether a rescan took place. Their steps build
 * on each other, so the order of the calls matters.
 */
#include "editor/file_filters.h"

#include <gtest/gtest.h>

#include <QFile>

#include "editor/testing/editor_fixture.h"

namespace {

// Adds entries over real files to the editor fixture, with an edits object that works on the
// fixture's own session.
class FileFiltersTest : public TEditorFixture {
 protected:
  // An entry over the fixture's folder with files of 10, 2000 and 3000000 bytes.
  TExtensionList& Entry() {
    // The sizes lie far apart, so that a limit of 2000000 bytes separates only the largest file
    // from the others.
    for (const auto& [name, size] : {std::pair{"a.txt", 10}, {"b.dat", 2000}, {"c.iso", 3000000}}) {
      QFile f(dir.filePath(name));
      f.open(QIODevice::WriteOnly);
      f.write(QByteArray(size, 'x'));
    }
    auto entry = std::make_unique<TExtensionList>(task.NewPeriod, TSubDirMode::sdmNormal);
    entry->SPath = entry->VPath = dir.path();
    TExtensionList& added = task.AddDir(std::move(entry));
    // Counts the files before the test starts, so that later changes of ICount come from the edit
    // under test.
    edits.Rescan(added);
    // Starts from the saved status; a later esChanged then proves that an edit marked the task.
    session.SetEditStatus(TEditStatus::esSaved);
    return added;
  }

  TFileFilterEdits edits{session};
};

}  // namespace

TEST(FileFilterRulesTest, SizeLimitsReadTheFieldsTheModeUses) {
  // No field text below reads as 7 or 9, so finding them afterwards shows that the limit was not
  // written.
  const std::int64_t oldMin = 7, oldMax = 9;
  // Units ending in "i" or "iB" count by 1024 and plain ones by 1000: "2Mi" is 2 * 1024 * 1024 =
  // 2097152, "2M" is 2000000.
  struct {
    TSizeMode mode;
    int sides;
    const char* min;
    const char* max;
    int result;
    std::int64_t minSize, maxSize;
  } cases[] = {
      {TSizeMode::szSmaller, kSizeMax, "", "2Mi", 0, oldMin, 2097152},
      {TSizeMode::szSmaller, kSizeMax, "", "2M", 0, oldMin, 2000000},
      {TSizeMode::szSmaller, kSizeMax, "", "2 KiB", 0, oldMin, 2048},
      {TSizeMode::szSmaller, kSizeMax, "", "lots", 2, oldMin, oldMax},
      {TSizeMode::szSmaller, kSizeMin, "bad", "bad", 0, oldMin, oldMax},  // min unused
      {TSizeMode::szLarger, kSizeMin, "1k", "bad", 0, 1000, oldMax},
      {TSizeMode::szLarger, kSizeMin, "-5", "", 1, oldMin, oldMax},
      {TSizeMode::szLarger, kSizeMax, "bad", "bad", 0, oldMin, oldMax},  // max unused
      {TSizeMode::szBetween, kSizeBoth, "1", "bad", 2, oldMin, oldMax},  // max read first
      {TSizeMode::szBetween, kSizeBoth, "bad", "5", 1, oldMin, 5},
      {TSizeMode::szBetween, kSizeBoth, "1", "5", 0, 1, 5},
      {TSizeMode::szAll, kSizeBoth, "bad", "bad", 0, oldMin, oldMax},
  };
  for (const auto& c : cases) {
    // Fresh limits for each case keep a value stored by one from hiding a failure in the next.
    TSizeLimits limits{c.mode, oldMin, oldMax};
    EXPECT_EQ(ReadSizeLimits(limits, c.sides, c.min, c.max), c.result) << c.min << " " << c.max;
    EXPECT_EQ(limits.MinSize, c.minSize) << c.min;
    EXPECT_EQ(limits.MaxSize, c.maxSize) << c.max;
  }
}

TEST(FileFilterRulesTest, ControlsShownPerSizeAndTimeMode) {
  EXPECT_EQ(SizeFieldsShown(TSizeMode::szAll), (TSizeFieldsShown{false, false, false}));
  EXPECT_EQ(SizeFieldsShown(TSizeMode::szSmaller), (TSizeFieldsShown{false, true, false}));
  EXPECT_EQ(SizeFieldsShown(TSizeMode::szLarger), (TSizeFieldsShown{true, false, false}));
  EXPECT_EQ(SizeFieldsShown(TSizeMode::szBetween), (TSizeFieldsShown{true, true, true}));
  // From, as time, To, labels, Days, Since, Ref
  const struct {
    TTimeMode mode;
    TTimeSlotShown shown;
  } slots[] = {
      {TTimeMode::tmAll, {false, false, false, false, false, false, false}},
      {TTimeMode::tmNewer, {true, false, false, false, false, false, true}},
      {TTimeMode::tmOlder, {false, false, true, false, false, false, true}},
      {TTimeMode::tmSpan, {true, false, true, true, false, false, true}},
      {TTimeMode::tmToday, {true, true, false, false, false, false, true}},
      {TTimeMode::tmLastDays, {false, false, false, false, true, false, true}},
      {TTimeMode::tmPrevDays, {false, false, false, false, true, false, true}},
      {TTimeMode::tmUpdate, {false, false, false, false, false, true, true}},
  };
  for (const auto& s : slots) EXPECT_EQ(TimeSlotShown(s.mode), s.shown) << static_cast<int>(s.mode);
}

TEST(FileFilterRulesTest, AttributePairsAndTimesOfDay) {
  // In the first two rows both boxes are checked after the click, and the one clicked wins. In the
  // last row the click unchecked "Only", so "Not" stays checked.
  const struct {
    bool only, no, clickedOnly;
    bool onlyAfter, noAfter;
    TAttrMode mode;
  } pairs[] = {
      {true, true, true, true, false, TAttrMode::amInclude},
      {true, true, false, false, true, TAttrMode::amExclude},
      {false, false, true, false, false, TAttrMode::amIgnore},
      {false, true, true, false, true, TAttrMode::amExclude},
  };
  for (const auto& p : pairs) {
    bool only = p.only, no = p.no;
    AttrPairClicked(only, no, p.clickedOnly);
    EXPECT_EQ(only, p.onlyAfter);
    EXPECT_EQ(no, p.noAfter);
    EXPECT_EQ(AttrModeOf(only, no), p.mode);
  }
  // 8 * 60 + 30 is 510 minutes; the 59 seconds do not count.
  EXPECT_DOUBLE_EQ(DayTimeOf(QTime(8, 30, 59)), 510.0 / 1440);
  EXPECT_DOUBLE_EQ(DayTimeOf(QTime()), 0);
  const TTimeSlotFields fields{TTimeMode::tmSpan, TTimeRef::trCreate, QDate(2024, 3, 1),
                               QTime(8, 30),      QDate(2024, 3, 31), 4};
  // The round trip stores 8:30 as a fraction of a day and must return the same minute, next to
  // both dates, the day count and the time stamp.
  const TTimePeriod period = PeriodFromFields(fields);
  const TTimeSlotFields back = FieldsFromPeriod(period);
  EXPECT_EQ(back.From, fields.From);
  EXPECT_EQ(back.To, fields.To);
  EXPECT_EQ(back.FromTime, fields.FromTime);
  EXPECT_EQ(back.Days, 4);
  EXPECT_EQ(back.Ref, TTimeRef::trCreate);
}

TEST_F(FileFiltersTest, ChangesRescanUnlessTheEntryIsTooLarge) {
  TExtensionList& entry = Entry();
  EXPECT_EQ(entry.ICount, 3);
  // "Smaller than" with an invalid maximum still switches and refreshes.
  ui.Expect({"Message", "Invalid size value!", {"gbSize", TAnchorCorner::TopRight}});
  // The reading fails, yet the mode is switched and the task marked, as only "Between" holds back
  // its refresh on an invalid field.
  EXPECT_EQ(edits.SetSizeMode(entry, TSizeMode::szSmaller, "", "huge"), 2);
  EXPECT_EQ(entry.SizeLimits.Mode, TSizeMode::szSmaller);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
  // The limit of 2000000 bytes drops the file of 3000000 and leaves two.
  EXPECT_EQ(edits.SizeFieldLeft(entry, kSizeMax, "2M"), 0);
  EXPECT_EQ(entry.ICount, 2);
  // None of the three files is hidden, so requiring the attribute brings the count to 0.
  EXPECT_TRUE(edits.SetAttribute(entry, TAttrKind::akHidden, TAttrMode::amInclude));
  EXPECT_EQ(entry.ICount, 0);
  // The same mode again is no change, hence false.
  EXPECT_FALSE(edits.SetAttribute(entry, TAttrKind::akHidden, TAttrMode::amInclude));
  // Above the limit of automatic updates the counts wait for "Update view".
  entry.TCount = 5001;
  // The filter is lifted, but with TCount at 5001 no rescan follows and ICount keeps its old 0.
  EXPECT_TRUE(edits.SetAttribute(entry, TAttrKind::akHidden, TAttrMode::amIgnore));
  EXPECT_EQ(entry.ICount, 0);
  // An explicit rescan ignores the size of the entry and finds the two files again.
  EXPECT_TRUE(edits.Rescan(entry));
  EXPECT_EQ(entry.ICount, 2);
  EXPECT_TRUE(ui.Exhausted());
}

TEST_F(FileFiltersTest, CopiesFromAboveTakeOnlyTheirPart) {
  TExtensionList& first = Entry();
  // Name filter, size limits and time slot of the first entry all differ from the defaults, so
  // anything copied by mistake would show in the second.
  first.FFilter->SetMode(TFilterMode::fmInclude);
  first.FFilter->SetFilter("*.txt");
  first.SizeLimits = {TSizeMode::szLarger, 5, 10};
  first.TmPeriod.Mode = TTimeMode::tmLastDays;
  first.TmPeriod.Days = 3;
  // Both entries cover the same folder with the same files, so a differing count can only come
  // from the filters.
  TExtensionList& second = Entry();
  EXPECT_FALSE(edits.CopyNameFilterFromAbove(0));
  ASSERT_TRUE(edits.CopyNameFilterFromAbove(1));
  EXPECT_EQ(second.FFilter->Filter(), "*.txt");
  // Of the three files only a.txt matches the copied filter, which also shows that the copy was
  // followed by a rescan.
  EXPECT_EQ(second.ICount, 1);
  EXPECT_EQ(second.SizeLimits.Mode, TSizeMode::szAll);
  EXPECT_EQ(second.TmPeriod.Mode, TTimeMode::tmAll);
  ASSERT_TRUE(edits.CopyTimeSlotFromAbove(1));
  EXPECT_EQ(second.TmPeriod, first.TmPeriod);
  EXPECT_EQ(second.SizeLimits.Mode, TSizeMode::szAll);
  // Turns the second entry into one of single files, which must refuse the copy although an entry
  // stands above it.
  second.SubDirMode = TSubDirMode::sdmFiles;
  EXPECT_FALSE(edits.CopyTimeSlotFromAbove(1));
}
