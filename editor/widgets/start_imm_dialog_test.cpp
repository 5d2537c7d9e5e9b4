/*
 * Opens the dialog once for each button and once for Escape, and checks the result, the caption
 * and the place.
 */
#include "editor/widgets/start_imm_dialog.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "ui/msg_dialog_layout.h"
#include "ui/widgets/testing/dialog_driver.h"

TEST(StartImmDialogTest, FourAnswersAndPlacementInsideTheWorkArea) {
  const struct {
    const char* action;
    int expected;
  } cases[] = {{"btnBackup", mrOk},
               {"btnStandby", mrYes},
               {"btnHibernate", mrNo},
               {"btnCancel", mrCancel},
               {"escape", mrCancel}};
  // The expected place is worked out from the real work area, so the test does not depend on the
  // screen's size or on a panel at its edge.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  for (const auto& c : cases) {
    TStartImmDialog d;
    // The point lies 5 pixels inside the corner, nearer than the margin of 10, so the expected
    // corner differs from the point asked for.
    const int result = Drive(
        d, [&] { return d.Execute(area.topLeft() + QPoint(5, 5), "all"); },
        [&](TStartImmDialog& w) {
          // Near the top-left corner it keeps 10 pixels from the work area's edges.
          EXPECT_EQ(w.frameGeometry().topLeft(), area.topLeft() + QPoint(10, 10));
          if (QLatin1String(c.action) == QLatin1String("escape"))
            QTest::keyClick(&w, Qt::Key_Escape);
          else
            Child<QPushButton>(w, c.action)->click();
        });
    EXPECT_EQ(result, c.expected) << c.action;
    EXPECT_EQ(d.windowTitle(), "Backup task: all");
  }
}
