/*
 * Checks the wording and digit grouping of counts, from the choice of text to the filled pattern.
 * The tests run in a US English locale, because the grouping character comes from the locale and
 * the expected texts contain commas. Patterns stand in for catalogue texts, including one that
 * does not fit its argument.
 */
#include "foundation/count_texts.h"

#include <gtest/gtest.h>

#include "foundation/testing/locale_scope.h"
#include "platform/testing/qt_printers.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class CountTexts : public ::testing::Test {
 private:
  // As a member it is set up before each test body and lasts until that body has ended.
  TLocaleScope m_locale{QLocale(QLocale::English, QLocale::UnitedStates)};
};

TEST_F(CountTexts, ChoosesTheTextByTheCount) {
  struct TCase {
    const char* zero;
    bool grouping;
    std::int64_t n;
    const char* expected;
  };
  // With an empty zero text, a count of 0 falls through to the pattern and gives "0 files". 9999
  // and 12345 lie on either side of the grouping limit, and 12345 appears with grouping off and
  // on.
  const TCase cases[] = {
      {"No files", false, 0, "No files"},        {"", false, 0, "0 files"},
      {"No files", false, 1, "1 file"},          {"No files", false, 7, "7 files"},
      {"No files", false, 12345, "12345 files"}, {"No files", true, 9999, "9999 files"},
      {"No files", true, 12345, "12,345 files"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatCount(U(c.zero), U("1 file"), U("%u files"), c.grouping, c.n), U(c.expected))
        << c.n;
  // A pattern that does not fit its argument gives the error text, not a crash.
  EXPECT_EQ(FormatCount(U(""), U(""), U("%s files"), false, 5), U("Format error: %s files"));
}

TEST_F(CountTexts, FillsTheSecondArgument) {
  const QString zero = U("%s: No schedule");
  const QString one = U("%s: 1 schedule");
  // The indexes put the text before the number although the number is argument 0, so the count
  // 54321 also shows that the rewritten placeholder keeps its index.
  const QString many = U("%1:s: %0:u schedules");
  EXPECT_EQ(FormatCountStr(zero, one, many, true, U("Daily"), 0), U("Daily: No schedule"));
  EXPECT_EQ(FormatCountStr(zero, one, many, true, U("Daily"), 1), U("Daily: 1 schedule"));
  EXPECT_EQ(FormatCountStr(zero, one, many, true, U("Daily"), 3), U("Daily: 3 schedules"));
  EXPECT_EQ(FormatCountStr(zero, one, many, true, U("Daily"), 54321), U("Daily: 54,321 schedules"));
  EXPECT_EQ(FormatCountStr(U("No files"), U("1 file totaling %s"), U("%u files totaling %s"), true,
                           U("1.50 KiB"), 20000),
            U("20,000 files totaling 1.50 KiB"));
  // The doubled percent sign must survive the rewriting for grouping and come out as one. The
  // pattern has no place for the text argument, which is simply not shown.
  EXPECT_EQ(FormatCountStr(U("No files"), U("1 file totaling %s"), U("100%% of %u files"), true,
                           U("x"), 20000),
            U("100% of 20,000 files"));
}

TEST_F(CountTexts, CountsWithUnit) {
  EXPECT_EQ(CountWithUnit(U("day"), U("days"), 1, true), U("1 day"));
  EXPECT_EQ(CountWithUnit(U("day"), U("days"), 0, true), U("0 days"));
  EXPECT_EQ(CountWithUnit(U("day"), U("days"), 12345, false), U("12345 days"));
  EXPECT_EQ(CountWithUnit(U("day"), U("days"), 12345, true), U("12,345 days"));
  // Only exactly 1 takes the singular, so a negative count gets the plural.
  EXPECT_EQ(CountWithUnit(U("day"), U("days"), -3, true), U("-3 days"));
}

}  // namespace
