/*
 * Drives the real dialog through its modal loop: the first lambda runs Execute, the second finds
 * the controls by object name and works them as a user would. The expected texts pin down the page
 * order, the cycle limit and the placeholders, so a change to the page tables shows up here.
 */
#include "editor/widgets/placeholder_dialog.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "ui/widgets/testing/dialog_driver.h"

namespace {

TEST(PlaceHolderDialog, AlternatingWeeksTakeTheCycleWithinFiftyThree) {
  TPlaceHolderDialog d;
  const QString result = Drive(
      d, [&] { return d.Execute(DefaultPos, TPhType::ptTime, QString()); },
      [](TPlaceHolderDialog& w) {
        auto* list = Child<QListWidget>(w, "lbPlaceholders");
        EXPECT_EQ(list->currentRow(), 0);  // the date page, not the time page
        EXPECT_FALSE(Child<QSpinBox>(w, "edCycle")->isVisible());
        // Selecting the row switches the page at once, within this call; the same list widget is
        // refilled, so the pointer stays good.
        list->setCurrentRow(list->count() - 1);  // "Other": the time page
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Time (000000 .. 235959)"));
        list->setCurrentRow(4);  // "Alternating weeks:"
        auto* cycle = Child<QSpinBox>(w, "edCycle");
        EXPECT_TRUE(cycle->isVisible());
        EXPECT_EQ(cycle->maximum(), 53);
        cycle->setValue(4);
        Child<QPushButton>(w, "btnOk")->click();
      });
  // The cycle value 4 ends up after the # of the weeks placeholder.
  EXPECT_EQ(result, QStringLiteral("%w#4%"));
}

TEST(PlaceHolderDialog, OtherTwiceComesBackToTheDateAndCancelGivesNothing) {
  TPlaceHolderDialog d;
  const QString result = Drive(
      d, [&] { return d.Execute(DefaultPos, TPhType::ptTime, QString()); },
      [](TPlaceHolderDialog& w) {
        auto* list = Child<QListWidget>(w, "lbPlaceholders");
        list->setCurrentRow(list->count() - 1);
        // The count is read again because the list now holds the other page.
        list->setCurrentRow(list->count() - 1);
        EXPECT_EQ(w.Result(), QStringLiteral("%date%"));
        Child<QPushButton>(w, "btnCancel")->click();
      });
  EXPECT_EQ(result, QString());
}

TEST(PlaceHolderDialog, ThePagesOfProgramsAndMailOpenWithTheirEntry) {
  TPlaceHolderDialog d;
  // One dialog serves both runs, as each Execute prepares its page afresh. OK without touching the
  // list returns the preselected entry.
  const QString program = Drive(
      d, [&] { return d.Execute(DefaultPos, TPhType::ptPostEx, QString()); },
      [](TPlaceHolderDialog& w) { Child<QPushButton>(w, "btnOk")->click(); });
  EXPECT_EQ(program, QStringLiteral("%taskname%"));
  Drive(
      d, [&] { return d.Execute(DefaultPos, TPhType::ptMail, QStringLiteral("Restore")); },
      [](TPlaceHolderDialog& w) {
        EXPECT_EQ(Child<QGroupBox>(w, "gbPlaceholders")->title(),
                  QStringLiteral("Placeholders for Restore"));
        Child<QPushButton>(w, "btnCancel")->click();
      });
}

}  // namespace
