/*
 * Runs the comparison dialog through its two free functions and answers it while it is modal. Each
 * test creates a TModalAnswer first, because the Show function returns only after a button has
 * closed the dialog. The callback checks and works the controls by object name; the checks after
 * the call look at the variables passed by reference.
 */
#include "ui/widgets/time_compare_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>

#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/testing/dialog_driver.h"

// Mode 1 starts with rbDiffTime checked, and choosing rbDiffSize must bring back 3.
TEST(TimeCompareDialogTest, FullFormReturnsTheChosenValues) {
  const TModalAnswer answer([](QWidget& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Settings for file comparison"));
    EXPECT_TRUE(Child<QRadioButton>(d, "rbDiffTime")->isChecked());
    EXPECT_EQ(ClashingAccelerators(d), QStringList());
    Child<QRadioButton>(d, "rbDiffSize")->click();
    auto* diff = Child<QSpinBox>(d, "edTimeDiff");
    diff->setFocus();
    // Selecting the old 2 makes the typed 30 replace it instead of joining it.
    diff->selectAll();
    QTest::keyClicks(diff, QStringLiteral("30"));
    Child<QCheckBox>(d, "cbDlSt")->click();
    Child<QPushButton>(d, "OKBtn")->click();
  });
  int mode = 1, diff = 2;
  bool dlSt = false;
  ASSERT_TRUE(ShowCompareModeDialog(QPoint(-1, -1), true, true, false, mode, diff, dlSt));
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(diff, 30);
  EXPECT_TRUE(dlSt);
}

TEST(TimeCompareDialogTest, HiddenSizeChoiceKeepsItsModeAndCancelChangesNothing) {
  {
    // With noSzComp true both size choices are hidden, yet mode 3 has to survive OK.
    const TModalAnswer answer([](QWidget& d) {
      EXPECT_FALSE(Child<QRadioButton>(d, "rbDiffSize")->isVisible());
      EXPECT_FALSE(Child<QRadioButton>(d, "rbDiffTimeSize")->isVisible());
      EXPECT_TRUE(Child<QRadioButton>(d, "rbNewer")->isVisible());
      Child<QPushButton>(d, "OKBtn")->click();
    });
    int mode = 3, diff = 9000;
    bool dlSt = true;
    ASSERT_TRUE(ShowCompareModeDialog(QPoint(-1, -1), false, true, true, mode, diff, dlSt));
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(diff, 7200);  // the field's largest value
    EXPECT_TRUE(dlSt);
  }
  // The first answer ended with its block, so this one alone meets the second dialog.
  const TModalAnswer answer([](QWidget& d) {
    Child<QRadioButton>(d, "rbNewer")->setChecked(true);
    Child<QSpinBox>(d, "edTimeDiff")->setValue(100);
    Child<QPushButton>(d, "CancelBtn")->click();
  });
  int mode = 2, diff = 5;
  bool dlSt = false;
  EXPECT_FALSE(ShowCompareModeDialog(QPoint(-1, -1), false, true, false, mode, diff, dlSt));
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(diff, 5);
}

TEST(TimeCompareDialogTest, ShortFormShowsOnlyTheTimestampGroupAtItsPoint) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Measured from the available area, so the point lies on the screen wherever that area begins.
  const QPoint at = area.topLeft() + QPoint(40, 50);
  QPoint placed;
  const TModalAnswer answer([&](QWidget& d) {
    EXPECT_FALSE(Child<QGroupBox>(d, "rgCompareMode")->isVisible());
    EXPECT_TRUE(Child<QGroupBox>(d, "gbTimestamp")->isVisible());
    // Read while the dialog is open, since the caller gets only a bool back.
    placed = d.pos();
    Child<QCheckBox>(d, "cbDlSt")->setChecked(false);
    Child<QPushButton>(d, "OKBtn")->click();
  });
  int diff = 4;
  bool dlSt = true;
  ASSERT_TRUE(ShowTimeCompareDialog(at, diff, dlSt));
  EXPECT_EQ(placed, at);
  EXPECT_EQ(diff, 4);
  EXPECT_FALSE(dlSt);
}
