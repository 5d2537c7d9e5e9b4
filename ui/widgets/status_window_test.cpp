/*
 * Checks the status window through its child widgets, found by object name. The first test walks
 * one window through shown, shown again, hidden and reshown, so each step relies on the state the
 * previous one left. The second compares the same long path written by ShowStatus and by
 * SetStatus.
 */
#include "ui/widgets/status_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "ui/widgets/new_progress_bar.h"
#include "ui/window_placement.h"

namespace {

// Searches nested children too and gives nullptr when neither name nor type fits.
template <typename T>
T* Child(QWidget& w, const char* name) {
  return w.findChild<T*>(QLatin1String(name));
}

TEST(StatusWindowTest, ASecondShowKeepsCaptionAndBarAndClearsTheRest) {
  TStatusWindow w;
  w.ShowStatus(DefaultPos, QStringLiteral("Scanning"), QStringLiteral("first"), true, -1);
  auto* bar = Child<TNewProgressBar>(w, "pbStatus");
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->Style(), TNewProgressBarStyle::npsNormal);
  EXPECT_FALSE(bar->TimerActiveForTests());
  w.SetProgress(250);
  EXPECT_EQ(bar->Position(), 100);  // held within the range
  w.SetInfo(QStringLiteral("info"));
  // click() emits the signal directly, so the flag is set without running an event loop.
  Child<QPushButton>(w, "btnCancel")->click();
  EXPECT_TRUE(w.Stopped());

  // Interval 0 would hide the bar of a hidden window; here the window is visible, so bar and
  // position must survive.
  w.ShowStatus(DefaultPos, QString(), QStringLiteral("second"), false, 0);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Scanning"));
  EXPECT_TRUE(bar->isVisible());  // the bar is set up only by a show of a hidden window
  EXPECT_EQ(bar->Position(), 100);
  EXPECT_FALSE(w.Stopped());
  EXPECT_TRUE(Child<QLabel>(w, "ProgLabel")->text().isEmpty());
  EXPECT_FALSE(Child<QPushButton>(w, "btnCancel")->isVisible());

  w.hide();
  // The same arguments now meet a hidden window: the bar goes and the empty title is taken over.
  w.ShowStatus(DefaultPos, QString(), QStringLiteral("third"), false, 0);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(w.windowTitle().isEmpty());

  // Work of unknown length: a block runs through the bar while the window shows.
  w.hide();
  w.ShowStatus(DefaultPos, QStringLiteral("Scanning"), QStringLiteral("fourth"), false, 10);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->Style(), TNewProgressBarStyle::npsContinuous);
  EXPECT_TRUE(bar->TimerActiveForTests());
  w.hide();
  EXPECT_FALSE(bar->TimerActiveForTests());
}

TEST(StatusWindowTest, LongPathsAreShortenedOnlyWhenWrittenAsStatus) {
  TStatusWindow w;
  // The path has 142 characters, meant to be wider than the label so that SetStatus has to shorten
  // it.
  const QString path = QStringLiteral("/home/anna/") + QString(40, u'x') + QStringLiteral("/") +
                       QString(40, u'y') + QStringLiteral("/") + QString(40, u'z') +
                       QStringLiteral("/file.txt");
  w.ShowStatus(DefaultPos, QStringLiteral("Scan"), path, false, 1);
  auto* status = Child<QLabel>(w, "StatusLabel");
  EXPECT_EQ(status->text(), path);
  w.SetStatus(path);
  EXPECT_NE(status->text(), path);
  // Accepts the single ellipsis character as well as three dots.
  EXPECT_TRUE(status->text().contains(QStringLiteral("…")) ||
              status->text().contains(QStringLiteral("...")));
  EXPECT_TRUE(status->text().endsWith(QStringLiteral("file.txt")));
  // The tool tip keeps the whole path when the label can't show it.
  EXPECT_EQ(status->toolTip(), path);
}

}  // namespace
