/*
 * Checks the small desktop helpers against a real display: corner positions, the tool tip switch,
 * the taskbar position and tray icons. Expected values are computed from the live window, screen
 * or tray, so the tests hold on a bare X server as well as on a full desktop. The tray test skips
 * its last part where there is no notification area.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/screen_positions.h"
#include "ui/widgets/tool_tip_switch.h"
#include "ui/widgets/tray_icon.h"

namespace {

TEST(WindowPartsTest, CornersOfAControlOnTheScreen) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // The margins put the button at (7, 9) inside the window, so a helper that forgot to map to the
  // screen, or mixed up x and y, would be noticed.
  layout->setContentsMargins(7, 9, 7, 9);
  auto* button = new QPushButton(QStringLiteral("x"), &window);
  layout->addWidget(button);
  window.move(100, 50);
  ASSERT_TRUE(ActivateWindow(window));
  const QPoint origin = window.mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(TopLeftPos(*button), origin + QPoint(7, 9));
  EXPECT_EQ(TopRightPos(*button), origin + QPoint(7 + button->width(), 9));
  EXPECT_EQ(BottomLeftPos(*button, QPoint(-100, 10)),
            origin + QPoint(7 - 100, 9 + button->height() + 10));
  // The corner is origin plus the full width and height, one pixel beyond what
  // QRect::bottomRight() would give.
  EXPECT_EQ(BottomRightPos(*button),
            origin + QPoint(7, 9) + QPoint(button->width(), button->height()));
  EXPECT_EQ(TopLeftPos(window), origin);  // a window: its own corner
}

TEST(WindowPartsTest, ToolTipsFollowTheSwitch) {
  QWidget window;
  auto* button = new QPushButton(QStringLiteral("x"), &window);
  button->setToolTip(QStringLiteral("hint"));
  ASSERT_TRUE(ActivateWindow(window));
  bool shown = false;
  InstallToolTipSwitch([&shown] { return shown; });
  // Sends the event that a resting pointer would cause, without waiting for the hover delay, and
  // reports whether the button's own hint is showing.
  const auto rest = [button] {
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &event);
    return QToolTip::isVisible() && QToolTip::text() == QStringLiteral("hint");
  };
  EXPECT_FALSE(rest());
  shown = true;
  EXPECT_TRUE(rest());
  shown = false;
  // shown is false here, so a visible tip proves that an empty function removes the switch. It
  // also drops the lambda that refers to the local shown.
  InstallToolTipSwitch({});
  EXPECT_TRUE(rest());
  QToolTip::hideText();
}

TEST(WindowPartsTest, TaskbarOfThePrimaryMonitor) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const TTaskbarPos pos = GetTaskbarPos();
  // A bare X server has no panel; a desktop's panel is the strip the work area leaves out.
  EXPECT_EQ(pos, TaskbarPosOf(screen->geometry(), screen->availableGeometry()));
  if (screen->geometry() == screen->availableGeometry()) {
    EXPECT_EQ(pos.edge, tbNone);
  }
}

TEST(WindowPartsTest, TrayIconsByOwnerAndNumber) {
  QObject owner;
  QPixmap picture(16, 16);
  picture.fill(Qt::red);
  const QIcon icon(picture);
  const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
  EXPECT_EQ(AddTrayIcon(&owner, 1, QStringLiteral("Korvane"), QString(), QString(), icon), tray);
  // Without an owner the call fails even where a tray exists.
  EXPECT_FALSE(AddTrayIcon(nullptr, 1, QString(), QString(), QString(), icon));
  // Without an icon every change reports failure instead of acting on nothing.
  EXPECT_FALSE(ModifyTrayIcon(&owner, 2, icon, QStringLiteral("tip")));
  EXPECT_FALSE(ShowTrayBalloon(&owner, 2, QStringLiteral("t"), QStringLiteral("x")));
  EXPECT_FALSE(DeleteTrayIcon(&owner, 2));
  // The checks above hold with or without a tray; those below need the icon that was added as
  // number 1.
  if (!tray) GTEST_SKIP() << "this display has no notification area";
  ASSERT_NE(FindTrayIcon(&owner, 1), nullptr);
  EXPECT_TRUE(ModifyTrayIcon(&owner, 1, QIcon(), QStringLiteral("Backup running")));
  EXPECT_EQ(FindTrayIcon(&owner, 1)->toolTip(), QStringLiteral("Backup running"));
  EXPECT_TRUE(DeleteTrayIcon(&owner, 1));
  EXPECT_EQ(FindTrayIcon(&owner, 1), nullptr);
}

}  // namespace
