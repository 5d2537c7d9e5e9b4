/*
 * Checks the page tables through the public functions alone: where kinds of text start, how
 * switches move between pages, how a cycle number enters a result and how related pages differ in
 * length. Several cases name entries by index, so inserting or reordering choices means updating
 * them here.
 */
#include "editor/placeholder_pages.h"

#include <gtest/gtest.h>

namespace {

// The 42 fits the enumeration's uint8_t base, so the cast is well defined and tests the way to the
// date page for unknown kinds. The command pages expect their second entry, as the first is a
// switch.
TEST(PlaceholderPages, EachKindOpensItsPageWithItsPreselectedEntry) {
  const struct {
    TPhType type;
    TPhPage page;
    const char* preselected;
  } cases[] = {
      {TPhType::ptTime, TPhPage::ppDate, "%date%"},
      {TPhType::ptPath, TPhPage::ppPath, "%perspath%"},
      {TPhType::ptMail, TPhPage::ppMail, "%taskname%"},
      {TPhType::ptPreEx, TPhPage::ppPreEx, "%taskname%"},
      {TPhType::ptPostEx, TPhPage::ppPostEx, "%taskname%"},
      {TPhType::ptBuLog, TPhPage::ppBuLog, "%date%"},
      {TPhType::ptPortable, TPhPage::ppPortable, "%device%"},
      {static_cast<TPhType>(42), TPhPage::ppDate, "%date%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstPage(c.type), c.page) << int(c.type);
    const TPhPageInfo& info = PhPage(c.page);
    EXPECT_EQ(PhResult(info.Choices.at(info.Preselected), 2), QString::fromLatin1(c.preselected));
  }
}

TEST(PlaceholderPages, OtherSwitchesBetweenDateAndTimeAndBackToTheFirstDateEntry) {
  // The switch stands last on both pages, so its index follows from the size: 12 on the date page,
  // 11 on the time page.
  const int dateOther = static_cast<int>(PhPage(TPhPage::ppDate).Choices.size()) - 1;
  const TPhPosition time = PhClick(TPhPage::ppDate, dateOther);
  EXPECT_EQ(time.Page, TPhPage::ppTime);
  EXPECT_EQ(time.Entry, 0);
  const int timeOther = static_cast<int>(PhPage(TPhPage::ppTime).Choices.size()) - 1;
  const TPhPosition back = PhClick(TPhPage::ppTime, timeOther);
  EXPECT_EQ(back.Page, TPhPage::ppDate);
  EXPECT_EQ(PhResult(PhPage(back.Page).Choices.at(back.Entry), 2), QStringLiteral("%date%"));
  EXPECT_EQ(PhClick(TPhPage::ppPreEx, 0).Page, TPhPage::ppDate);  // "Date and time"
  EXPECT_EQ(PhClick(TPhPage::ppPath, 9).Page, TPhPage::ppSystem);
  EXPECT_EQ(PhClick(TPhPage::ppDate, 3).Page, TPhPage::ppDate);  // a placeholder stays
}

// The last case is a plain placeholder: its maximum is 0, so the 4 must leave "%time%" as it is.
TEST(PlaceholderPages, CycleEntriesTakeTheirNumberWithinTheirMaximum) {
  const struct {
    int entry;
    int max;
    const char* result;
  } cases[] = {
      {3, 366, "%d#4%"}, {4, 53, "%w#4%"}, {5, 12, "%m#4%"}, {6, 99, "%v#4%"}, {0, 0, "%time%"}};
  for (const auto& c : cases) {
    const TPhChoice& choice = PhPage(TPhPage::ppTime).Choices.at(c.entry);
    EXPECT_EQ(choice.CycleMax, c.max) << c.entry;
    EXPECT_EQ(PhResult(choice, 4), QString::fromLatin1(c.result));
  }
}

// The counts follow from how the lists are put together: seven common log entries plus three for a
// backup, and one device entry plus twelve dates.
TEST(PlaceholderPages, ThePagesThatDifferByTheirTail) {
  EXPECT_EQ(PhPage(TPhPage::ppPostEx).Choices.size(), PhPage(TPhPage::ppPreEx).Choices.size() + 2);
  EXPECT_EQ(PhPage(TPhPage::ppOtherLog).Choices.size(), 7u);
  EXPECT_EQ(PhPage(TPhPage::ppBuLog).Choices.size(), 10u);
  EXPECT_EQ(PhPage(TPhPage::ppPortable).Choices.size(), 13u);
  EXPECT_EQ(PhListCaption(TPhPage::ppMail, QStringLiteral("Restore")),
            QStringLiteral("Placeholders for Restore"));
  EXPECT_EQ(PhListCaption(TPhPage::ppDate, QStringLiteral("Restore")),
            QStringLiteral("Placeholders"));
  EXPECT_EQ(PhListCaption(TPhPage::ppMail, QString()), QStringLiteral("Placeholders"));
}

}  // namespace
