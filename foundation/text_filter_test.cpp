/*
 * Checks TTextFilter through its public interface. Filters are built on the stack, given kind,
 * text and mode by Configure or by direct calls, and then asked about a table of names through
 * ExpectSelection, so no state passes from one test to another. Where the order matters, the kind
 * is set before the text, because SetFilter reads the text by the kind in force. One test also
 * drives TPerlRegEx on its own, to show the matching limit that the filter turns into "no match".
 */
#include "foundation/text_filter.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/qt_printers.h"

namespace {

struct TSelection {
  const char* name;
  bool selected;
};

// Failures print the stored filter text, which can differ from the text that was set, next to the
// name.
void ExpectSelection(const TTextFilter& filter, const std::vector<TSelection>& cases) {
  for (const auto& c : cases)
    EXPECT_EQ(filter.MatchesFilter(QString::fromUtf8(c.name)), c.selected)
        << filter.Filter().toStdString() << " on " << c.name;
}

TTextFilter& Configure(TTextFilter& filter, const char* text, TFilterMode mode,
                       bool regular = false) {
  // Kind first, as SetFilter would otherwise read an expression as masks. When SetFilter throws,
  // the mode keeps its former value.
  filter.SetRegular(regular);
  filter.SetFilter(QString::fromUtf8(text));
  filter.SetMode(mode);
  return filter;
}

TEST(TextFilter, NewFilterSelectsEverything) {
  TTextFilter filter(true, true);
  EXPECT_EQ(filter.Filter(), "*");
  EXPECT_EQ(filter.Mode(), TFilterMode::fmOff);
  EXPECT_EQ(filter.Separator(), u'|');
  EXPECT_EQ(filter.MatchAll(), "*");
  ExpectSelection(filter, {{"a.txt", true}, {"", true}});
  filter.SetMode(TFilterMode::fmInclude);
  ExpectSelection(filter, {{"a.txt", true}, {"noext", true}});
}

TEST(TextFilter, FileFilterCompletesBareNamesAndHandlesTrailingDot) {
  TTextFilter filter(true, false);
  Configure(filter, "readme|*.log|data\\raw", TFilterMode::fmInclude);
  // "readme" and "data\raw" have no extension and gain ".*"; "*.log" has one and stays. "readme.*"
  // then rejects the bare name "readme".
  EXPECT_EQ(filter.Filter(), "readme.*|*.log|data\\raw.*");
  ExpectSelection(filter,
                  {{"readme.txt", true},
                   {"README.md", true},  // masks ignore case even in a case-sensitive filter
                   {"readme", false},
                   {"x.LOG", true},
                   {"x.log1", false}});

  Configure(filter, "*.", TFilterMode::fmInclude);
  EXPECT_EQ(filter.Filter(), "*.");
  // The trailing dot stops the completion and stands for "no extension": "Makefile" matches,
  // "a.txt" does not.
  ExpectSelection(filter, {{"Makefile", true}, {"a.txt", false}, {"a.", true}});

  Configure(filter, "", TFilterMode::fmInclude);
  EXPECT_EQ(filter.Filter(), "*");
  Configure(filter, "*", TFilterMode::fmInclude);
  // A typed "*" is completed like other items, while the fallback for an empty text stays "*".
  // Both select names without a dot.
  EXPECT_EQ(filter.Filter(), "*.*");
  ExpectSelection(filter, {{"Makefile", true}, {"a.txt", true}});
}

TEST(TextFilter, FolderFilterLeavesMasksAsWritten) {
  TTextFilter filter(false, true);
  Configure(filter, "cache|tmp*", TFilterMode::fmExclude);
  EXPECT_EQ(filter.Filter(), "cache|tmp*");
  // No ".*" is added for folders, so "cache.d" matches neither item and stays selected in exclude
  // mode.
  ExpectSelection(filter, {{"Cache", false}, {"tmp1", false}, {"src", true}, {"cache.d", true}});
}

TEST(TextFilter, AllItemsAnyItemNegationAndModes) {
  TTextFilter filter(true, true);
  Configure(filter, "+*.zip|!~*", TFilterMode::fmInclude);
  // With "+" both items must hold: "~backup.zip" passes "*.zip" but fails the negated item.
  ExpectSelection(filter, {{"backup.zip", true}, {"~backup.zip", false}, {"notes.txt", false}});

  Configure(filter, "!*.log", TFilterMode::fmInclude);
  ExpectSelection(filter, {{"run.log", false}, {"run.txt", true}});
  filter.SetMode(TFilterMode::fmExclude);
  // Excluding a negated mask turns it round twice, so just the log file is left.
  ExpectSelection(filter, {{"run.log", true}, {"run.txt", false}});

  Configure(filter, "*.jpg||*.png|", TFilterMode::fmInclude);
  // The empty items between and after the separators match nothing, or "a.gif" would be selected.
  ExpectSelection(filter, {{"a.png", true}, {"a.jpg", true}, {"a.gif", false}});

  // A leading separator leaves an empty item, which does not select everything.
  Configure(filter, "|*.txt", TFilterMode::fmInclude);
  ExpectSelection(filter, {{"a.txt", true}, {"a.doc", false}});
}

TEST(TextFilter, IllegalMaskFallsBackToStar) {
  TTextFilter filter(true, true);
  // Set before the failing call, and needed for the last check: in fmOff any name would be
  // selected, whatever the list.
  filter.SetMode(TFilterMode::fmInclude);
  try {
    filter.SetFilter(QStringLiteral("*.txt|[ab"));
    FAIL() << "no error for an unclosed set";
  } catch (const EFilterError& e) {
    EXPECT_EQ(e.Message(), "Illegal mask!");
  }
  // One bad item discards the whole list, the valid "*.txt" included.
  EXPECT_EQ(filter.Filter(), "*");
  ExpectSelection(filter, {{"anything.bin", true}});
}

TEST(TextFilter, RegularExpressionsFollowTheCaseOption) {
  TTextFilter caseless(false, true), exact(false, false);
  for (TTextFilter* f : {&caseless, &exact})
    Configure(*f, "^img_\\d+", TFilterMode::fmInclude, true);
  EXPECT_EQ(caseless.MatchAll(), ".");
  ExpectSelection(caseless, {{"IMG_0042.jpg", true}, {"img_x", false}});
  ExpectSelection(exact, {{"IMG_0042.jpg", false}, {"img_0042.jpg", true}});

  // Unanchored search; an empty expression becomes "." and needs one character.
  Configure(exact, "ab", TFilterMode::fmExclude, true);
  ExpectSelection(exact, {{"xxabxx", false}, {"xx", true}});
  Configure(exact, "", TFilterMode::fmInclude, true);
  EXPECT_EQ(exact.Filter(), ".");
  ExpectSelection(exact, {{"a", true}, {"", false}});
}

TEST(TextFilter, IllegalRegularExpressionFallsBackToDot) {
  TTextFilter filter(false, true);
  filter.SetRegular(true);
  filter.SetMode(TFilterMode::fmInclude);
  // An unclosed group, a range whose maximum is below its minimum, and a quantifier with nothing
  // to repeat. Reusing one filter shows that it recovers after each error.
  for (const char* bad : {"(unclosed", "a{2,1}", "*x"}) {
    try {
      filter.SetFilter(QString::fromUtf8(bad));
      ADD_FAILURE() << "no error for " << bad;
    } catch (const EFilterError& e) {
      EXPECT_EQ(e.Message(), "Illegal regular expression!");
    }
    EXPECT_EQ(filter.Filter(), ".");
    ExpectSelection(filter, {{"name", true}});
  }
}

TEST(TextFilter, CatastrophicExpressionStopsAtItsLimit) {
  // Nested quantifiers on a subject that almost matches: exponential backtracking.
  const QString subject = QString(40, u'a') + u'!';
  TPerlRegEx regex;
  ASSERT_TRUE(regex.Compile(QStringLiteral("^(a+)+$"), false));
  // The "!" makes "$" fail, and 40 letters can be split among the nested groups in 2^39 ways.
  // Without it the first greedy try succeeds.
  EXPECT_EQ(regex.Match(subject), TPerlRegEx::TMatchResult::LimitExceeded);
  EXPECT_EQ(regex.Match(QString(40, u'a')), TPerlRegEx::TMatchResult::Match);

  // In a filter the expression passes its trial, and a hit of the limit selects nothing.
  TTextFilter filter(false, false);
  Configure(filter, "^(a+)+$", TFilterMode::fmInclude, true);
  ExpectSelection(filter, {{"aaaa", true}});
  // The fallback "." would match this subject, so false also shows that the expression itself is
  // still in force.
  EXPECT_FALSE(filter.MatchesFilter(subject));
}

TEST(TextFilter, AssignCopiesEverythingButFlagsOfConstruction) {
  TTextFilter source(false, false);
  Configure(source, "^Doc", TFilterMode::fmExclude, true);

  TTextFilter copy(true, true);
  copy.Assign(source);
  EXPECT_TRUE(copy.Regular());
  EXPECT_EQ(copy.Mode(), TFilterMode::fmExclude);
  EXPECT_EQ(copy.Filter(), "^Doc");
  EXPECT_TRUE(copy.IsFileFilter());
  // The expression is used under the copy's own case option, so "docs" is excluded here although
  // the source would select it.
  ExpectSelection(copy, {{"Docs", false}, {"docs", false}, {"misc", true}});  // caseless copy

  TTextFilter same(false, false);
  same.Assign(source);
  for (const char* name : {"Docs", "docs", "misc"})
    EXPECT_EQ(same.MatchesFilter(QString::fromUtf8(name)),
              source.MatchesFilter(QString::fromUtf8(name)));

  copy.Reset();
  EXPECT_FALSE(copy.Regular());
  EXPECT_EQ(copy.Filter(), "*");
  EXPECT_EQ(copy.Mode(), TFilterMode::fmOff);
}

TEST(TextFilter, Description) {
  TTextFilter filter(true, true);
  EXPECT_EQ(FilterDescription(filter), "All files");
  Configure(filter, "*.txt", TFilterMode::fmInclude);
  EXPECT_EQ(FilterDescription(filter), "only *.txt");
  Configure(filter, "\\.tmp$", TFilterMode::fmExclude, true);
  // The "RE: " prefix precedes the mode's wording; fmOff drops both prefix and text.
  EXPECT_EQ(FilterDescription(filter), "RE: all except \\.tmp$");
  filter.SetMode(TFilterMode::fmOff);
  EXPECT_EQ(FilterDescription(filter), "All files");
}

}  // namespace
