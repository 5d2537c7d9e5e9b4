/*
 * Compares the summary of an entry, in short and long form, with the exact text expected. A table
 * drives the first test: each case changes a new entry through its setUp function, and both forms
 * are then checked under a German default locale. The second test covers single-files entries,
 * whose lists are cut in both forms but at different lengths. No folder is read, so the paths are
 * mere text.
 */
#include "task/selection_text.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/testing/locale_scope.h"
#include "task/backup_task.h"
#include "task/date_texts.h"
#include "task/time_period.h"

namespace {

// Whole day numbers, without a time of day; 45000 is 15 March 2023.
constexpr TDateTime kDay1 = 45000;
constexpr TDateTime kDay2 = 45100;

// The default period sets no time rule, so an entry left as it is reads " [all]" and each case
// shows only what it changes.
TExtensionList Entry(TSubDirMode mode = TSubDirMode::sdmNormal) {
  return TExtensionList(TBackupTask::DefaultNewPeriod(kDay2), mode);
}

// The kind of filter is set before its text, as SetDirFilter does, because SetFilter can throw on
// a text that is invalid for that kind.
void Filter(TExtensionList& e, TFilterMode mode, const QString& text, bool regular = false) {
  e.FFilter->SetRegular(regular);
  e.FFilter->SetFilter(text);
  e.FFilter->SetMode(mode);
}

struct TCase {
  const char* name;
  std::function<void(TExtensionList&)> setUp;
  QString shortText;
  QString longText;  // empty: as the short text
};

// The two lengths lie on either side of 28, where the short form begins to cut.
const QString kThirty = QStringLiteral("aa.txt|b.txt|c.txt|d.txt|e.txt");    // 30 characters
const QString kTwentySeven = QStringLiteral("a1.txt|b2.txt|c3.txt|d4.txt");  // 27

}  // namespace

TEST(SelectionTextTest, SummaryOfEveryRule) {
  // Dates in the language in use, whatever the system's locale: a German window reads
  // "[from 15.03.2023]", never the system's "[from 15 Mar 2023]".
  const QLocale german(QLocale::German, QLocale::Germany);
  // Must live until the loop is done: TimePeriodText takes the default locale at each call. The
  // expected dates below name German themselves and do not depend on it.
  TLocaleScope shown(german);
  const QString d1 = DateToText(kDay1, german), d2 = DateToText(kDay2, german);
  const QString noon = TimeToText(0.5, german);
  // Only the locale is German; the words stay English. The leading space is part of each text, as
  // the summary is appended to something else.
  const std::vector<TCase> cases = {
      {"no rule", [](auto&) {}, " [all]", ""},
      {"newer",
       [](auto& e) {
         e.TmPeriod.Mode = TTimeMode::tmNewer;
         e.TmPeriod.Dat1 = kDay1;
       },
       " [from " + d1 + "]", ""},
      {"older",
       [](auto& e) {
         e.TmPeriod.Mode = TTimeMode::tmOlder;
         e.TmPeriod.Dat2 = kDay2;
       },
       " [to " + d2 + "]", ""},
      {"span",
       [](auto& e) {
         e.TmPeriod.Mode = TTimeMode::tmSpan;
         e.TmPeriod.Dat1 = kDay1;
         e.TmPeriod.Dat2 = kDay2;
       },
       " [from " + d1 + " to " + d2 + "]", ""},
      {"today",
       [](auto& e) {
         e.TmPeriod.Mode = TTimeMode::tmToday;
         e.TmPeriod.DayTime = 0.5;
       },
       " [today from " + noon + "]", ""},
      {"last day on creation time",
       [](auto& e) {
         e.TmPeriod.Mode = TTimeMode::tmLastDays;
         // One day also checks the singular of the unit.
         e.TmPeriod.Days = 1;
         e.TmPeriod.TmRef = TTimeRef::trCreate;
       },
       " [not older than 1 day[C]]", ""},
      {"previous days on both times",
       [](auto& e) {
         e.TmPeriod.Mode = TTimeMode::tmPrevDays;
         // The largest number in the table written without a group separator; 10000 in the next
         // case gets the German point.
         e.TmPeriod.Days = 9999;
         e.TmPeriod.TmRef = TTimeRef::trBoth;
       },
       " [older than 9999 days[B]]", ""},
      {"days grouped above 9999",
       [](auto& e) {
         e.TmPeriod.Mode = TTimeMode::tmLastDays;
         e.TmPeriod.Days = 10000;
       },
       " [not older than 10.000 days]", ""},
      {"since the last backup", [](auto& e) { e.TmPeriod.Mode = TTimeMode::tmUpdate; }, " [U]", ""},
      {"name filter alone", [](auto& e) { Filter(e, TFilterMode::fmInclude, "*.doc"); },
       " [only *.doc]", ""},
      {"creation time mark with a filter and no slot",
       [](auto& e) {
         // The time mode stays tmAll, so the mark stands alone before the comma. Without the name
         // filter the text would be " [all]" and the mark would not appear.
         e.TmPeriod.TmRef = TTimeRef::trCreate;
         Filter(e, TFilterMode::fmExclude, "*.tmp");
       },
       " [[C], all except *.tmp]", ""},
      {"27 characters stay whole", [](auto& e) { Filter(e, TFilterMode::fmInclude, kTwentySeven); },
       " [only " + kTwentySeven + "]", ""},
      {"30 characters are cut in the short form",
       [](auto& e) { Filter(e, TFilterMode::fmInclude, kThirty); },
       " [only " + kThirty.left(25) + "..]", " [only " + kThirty + "]"},
      {"regular expression", [](auto& e) { Filter(e, TFilterMode::fmExclude, "^a.*z$", true); },
       " [all except R:^a.*z$]", ""},
      {"attributes and a lower size limit after the time slot",
       [](auto& e) {
         e.TmPeriod.Mode = TTimeMode::tmUpdate;
         e.Attributes.Archive = TAttrMode::amInclude;
         e.Attributes.Hidden = TAttrMode::amExclude;
         e.SizeLimits.Mode = TSizeMode::szLarger;
         // 2048 bytes are 2 KiB; the size follows the attribute brackets after one space.
         e.SizeLimits.MinSize = 2048;
       },
       " [U [+a-h] >2 KiB]", ""},
      {"every attribute",
       [](auto& e) {
         // Given in the order archive, read-only, hidden, system, which is also the order of the
         // letters in the text.
         e.Attributes = {TAttrMode::amExclude, TAttrMode::amInclude, TAttrMode::amInclude,
                         TAttrMode::amExclude};
       },
       " [all [-a+r+h-s]]", ""},
      {"size below and between",
       [](auto& e) {
         e.SizeLimits.Mode = TSizeMode::szBetween;
         e.SizeLimits.MinSize = 1024;
         e.SizeLimits.MaxSize = 3 * 1048576;
       },
       " [all 1 KiB..3 MiB]", ""},
      {"smaller than",
       [](auto& e) {
         e.SizeLimits.Mode = TSizeMode::szSmaller;
         e.SizeLimits.MaxSize = 1024;
       },
       " [all <1 KiB]", ""},
      {"three included subfolders, a slot and included types",
       [](auto& e) {
         // Only the number of marked folders reaches the text, not their paths.
         for (const char* p : {"/s/a", "/s/b", "/s/c"}) e.SubDirList.Add(QString::fromLatin1(p));
         // Turns the sign before the number to plus; the next case leaves it unset and gets a
         // minus.
         e.IncludeDirs = true;
         e.InclMode = TIncludeMode::buInclude;
         e.TmPeriod.Mode = TTimeMode::tmNewer;
         e.TmPeriod.Dat1 = kDay1;
       },
       " [+3] [from " + d1 + "] [I]", ""},
      {"excluded subfolders and excluded types",
       [](auto& e) {
         e.SubDirList.Add("/s/a");
         // The entry is still in exclude mode, where a single listed type is enough for the [E]
         // mark.
         e.Exclude.Add("TMP");
       },
       " [-1] [all] [E]", ""},
      {"include mode without marks", [](auto& e) { e.IncludeDirs = true; }, " [+0] [all]", ""},
      {"portable entry", [](auto& e) { e.SubDirMode = TSubDirMode::sdmPortable; }, " [P] [all]",
       ""},
  };
  for (const TCase& c : cases) {
    // Names the case in a failure message, since all cases fail at the same two lines.
    SCOPED_TRACE(c.name);
    // A new entry for each case, or the rules of earlier cases would add up.
    TExtensionList e = Entry();
    c.setUp(e);
    EXPECT_EQ(TimePeriodText(e, true), c.shortText);
    EXPECT_EQ(TimePeriodText(e, false), c.longText.isEmpty() ? c.shortText : c.longText);
  }
}

TEST(SelectionTextTest, SingleFilesListIsCutAt75InTheLongForm) {
  TExtensionList e = Entry(TSubDirMode::sdmFiles);
  // Long enough for both cuts, which count characters and not names: 75 keeps twelve names and
  // "a.t", 25 keeps four names and "a".
  const QString files = QStringLiteral("a.txt|").repeated(20);  // 120 characters
  Filter(e, TFilterMode::fmInclude, files);
  EXPECT_EQ(TimePeriodText(e, false), " [F] [only " + files.left(75) + "..]");
  EXPECT_EQ(TimePeriodText(e, true), " [F] [only " + files.left(25) + "..]");
  // Five characters are far below the cut, yet the long form still adds the dots to a single-files
  // list.
  Filter(e, TFilterMode::fmInclude, "a.txt");
  EXPECT_EQ(TimePeriodText(e, false), " [F] [only a.txt..]");
}
