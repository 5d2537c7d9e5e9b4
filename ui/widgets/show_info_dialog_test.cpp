/*
 * Checks the information window's result, size and status line. Two tests run the window through
 * Drive, which takes one callback that executes it and another that acts on it while it is open;
 * the size test only prepares windows and compares them. Each test uses its own dialogs, so no
 * caption or flag carries over.
 */
#include "ui/widgets/show_info_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "tests/support/widgets/widget_checks.h"
#include "ui/msg_dialog_layout.h"
#include "ui/widgets/testing/dialog_driver.h"

namespace {

const QString kText =
    QStringLiteral("Directories to be monitored\r\n1st Directory: /home/anna/Documents");

TEST(ShowInfoDialogTest, TheSecondButtonIsTheOnlyYes) {
  struct Case {
    const char* action;
    // The result expected from Execute, which reports nothing but mrYes or mrCancel.
    int expected;
  } const cases[] = {
      {"btOpen", mrYes}, {"btClose", mrCancel}, {"escape", mrCancel}, {"closebox", mrCancel}};
  // A fresh dialog for each way of ending it; names other than the two special ones are buttons to
  // click.
  for (const Case& c : cases) {
    TShowInfoDialog d;
    const int result = Drive(
        d,
        [&] {
          return d.Execute(QStringLiteral("KvMon"), kText, QStringLiteral("Open"), DefaultPos,
                           false, true);
        },
        [&](TShowInfoDialog& w) {
          const QString action = QString::fromLatin1(c.action);
          if (action == QLatin1String("escape"))
            QTest::keyClick(&w, Qt::Key_Escape);
          else if (action == QLatin1String("closebox"))
            w.close();
          else
            Child<QPushButton>(w, c.action)->click();
        });
    EXPECT_EQ(result, c.expected) << c.action;
  }
}

TEST(ShowInfoDialogTest, SizedToTheTextWithTheStatusLineBelow) {
  TShowInfoDialog narrow, wide, status;
  narrow.prepare(QStringLiteral("t"), QStringLiteral("Short"), QString(), DefaultPos, false, false,
                 false);
  // Ninety wide letters force the window beyond its default width.
  const QString longLine(90, QLatin1Char('m'));
  wide.prepare(QStringLiteral("t"), kText + QStringLiteral("\r\n") + longLine, QString(),
               DefaultPos, false, true, false);
  status.prepare(QStringLiteral("t"), QStringLiteral("Short"), QString(), DefaultPos, false, true,
                 true);
  EXPECT_EQ(narrow.width(), 330);  // the design width
  auto* info = Child<QLabel>(wide, "laInfo");
  EXPECT_GE(info->width(), info->fontMetrics().horizontalAdvance(longLine));
  EXPECT_GT(wide.height(), narrow.height());
  // Both windows hold the same one-line text, so the extra height comes from the status line
  // alone.
  EXPECT_GT(status.height(), narrow.height());
  // The window was never shown, so isVisible would be false for any child; isVisibleTo asks
  // whether it would appear with its window.
  EXPECT_EQ(Child<QPushButton>(narrow, "btOpen")->isVisibleTo(&narrow), false);
  EXPECT_EQ(Child<QPushButton>(narrow, "btOpen")->text(), QStringLiteral("Control Panel"));
  // Only the wide window is shown, before its texts are checked for being cut off.
  ASSERT_TRUE(ActivateWindow(wide));
  EXPECT_EQ(CutOffTexts(wide), QStringList());
}

TEST(ShowInfoDialogTest, TheStatusReachesTheOpenWindowOnly) {
  ShowInfoStatus(QStringLiteral("nobody listens"));  // no window: nothing happens
  TShowInfoDialog d;
  const bool yes = Drive(
      d,
      [&] {
        return d.Execute(QStringLiteral("KvMon"), kText, QString(), DefaultPos, true, true, true) ==
               mrYes;
      },
      [](TShowInfoDialog& w) {
        auto* status = Child<QLabel>(w, "laStatus");
        // Room for the line is reserved, but it stays hidden until the first status arrives.
        EXPECT_FALSE(status->isVisible());
        ShowInfoStatus(QStringLiteral("Next backup: 25s"));
        EXPECT_TRUE(status->isVisible());
        EXPECT_EQ(status->text(), QStringLiteral("Next backup: 25s"));
        EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        Child<QPushButton>(w, "btOpen")->click();
      });
  EXPECT_TRUE(yes);
  // Execute has returned, so the window is no longer registered although d still exists.
  EXPECT_EQ(TShowInfoDialog::Current(), nullptr);
}

}  // namespace
