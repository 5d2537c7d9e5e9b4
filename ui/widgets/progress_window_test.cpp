/*
 * Drives a real progress window through opening, running, pausing, final state and closing, and
 * checks what its controls show and what reaches the run. The tests find the child widgets by
 * object name, click them as a user would, and fire the window's timers by hand, so that they need
 * not wait for real time to pass. A run is played by storing values in State() after ShowProgress
 * and then firing tmUpdate; a recording control or a list of heard task bar states gives the order
 * of the effects. CloseProgress ends a run before its window is destroyed.
 */
#include "ui/widgets/progress_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "foundation/mem_ini_file.h"
#include "foundation/size_text.h"
#include "platform/testing/scratch_dir.h"
#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/new_progress_bar.h"

namespace {

// A run that records the presses that reach it.
class TRecordingControl final : public IRunControl {
 public:
  // The presses are kept as words in order of arrival, so one list comparison checks the kind, the
  // order and the absence of extra calls.
  void PauseRun(bool pause) override { calls << (pause ? "pause" : "resume"); }
  void CancelRun(bool all) override { calls << (all ? "cancel all" : "cancel"); }
  void CancelProgram() override { calls << "cancel program"; }
  QStringList calls;
};

// Matches both the type and the object name, at any depth below w. The result is null when nothing
// matches, and most callers dereference it at once, so renaming a control in the window breaks
// these tests with a crash rather than a failed expectation.
template <typename T>
T* Child(QWidget& w, const char* name) {
  return w.findChild<T*>(QLatin1String(name));
}

struct TFinalCase {
  const char* what;
  TResultStatus mode;
  // Passed on to ShowStatus. In the rows below, -1 returns without waiting, 0 waits for a press,
  // and 10 counts down when the run went well.
  int wait;
  int selectedDuringRun;  // rgAction item picked while running (-1: none)
  // What the user does in the final state (null: nothing, the wait must end alone).
  std::function<void(TZeigFortschritt&)> act;
  // The return value of ShowStatus: the after-run code, with kShowLogFlag or'ed in when "Log"
  // ended the wait.
  int expected;
  bool logShown, repeatShown;
};

// Runs each row in a window of its own, so that no choice or final state carries over to the next
// one.
TEST(ProgressWindowTest, FinalStateWaitsAndAnswersAsTheUserChose) {
  // The same button is "Cancel" during the run and "Done" in the final state, which is why one
  // object name serves both.
  auto done = [](TZeigFortschritt& w) { Child<QPushButton>(w, "Button")->click(); };
  auto log = [](TZeigFortschritt& w) { Child<QPushButton>(w, "ViewLog")->click(); };
  auto repeat = [](TZeigFortschritt& w) {
    Child<QCheckBox>(w, "cbRepeat")->setChecked(true);
    Child<QPushButton>(w, "Button")->click();
  };
  // Plays the countdown second by second: the text is read before each firing, from "Done (10 s)"
  // at i = 0 to "Done (1 s)" at i = 9. Nothing presses the button, so the tenth firing has to end
  // the wait by itself.
  auto countdown = [](TZeigFortschritt& w) {
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(Child<QPushButton>(w, "Button")->text(), QStringLiteral("Done (%1 s)").arg(10 - i));
      ASSERT_TRUE(FireTimer(w, "tmWait"));
    }
  };
  const TFinalCase cases[] = {
      {"ok, no wait", TResultStatus::psOK, -1, -1, nullptr, kAfterRunNone, false, false},
      {"ok, countdown", TResultStatus::psOK, 10, 3, countdown, 11, false, false},
      {"error waits despite its countdown", TResultStatus::psError, 0x1000 + 10, -1, log,
       kAfterRunNone | kShowLogFlag, true, true},
      {"warning, repeat", TResultStatus::psWarning, 0, -1, repeat, kAfterRunRepeat, true, true},
      {"cancel ignores the action", TResultStatus::psCancel, 0, 1, done, kAfterRunCancelled, true,
       true},
      {"ok hides repeat", TResultStatus::psOK, 0, -1, done, kAfterRunNone, true, false},
  };
  for (const TFinalCase& c : cases) {
    TZeigFortschritt w;
    TRecordingControl control;
    // The wait of 0 shows the window; with a negative one it would stay hidden, and isVisible()
    // below would be false for its children whatever their own state.
    w.ShowProgress(
        &control, QStringLiteral("daily"), QStringLiteral("Destination"), QStringLiteral("/dest"),
        TProgressOptions{TProgressOption::poAction, TProgressOption::poPause}, 0, 0, false);
    // The byte array made by toLatin1() lives until the end of the whole statement, so the pointer
    // stays valid during the lookup. Splitting the statement to keep only the pointer would leave
    // it dangling.
    if (c.selectedDuringRun >= 0)
      Child<QRadioButton>(
          w, QStringLiteral("rgAction%1").arg(c.selectedDuringRun).toLatin1().constData())
          ->click();
    w.SetAutoWaitTime(10);
    bool logShown = false, repeatShown = false;
    if (c.act) {
      // Queued before ShowStatus because that call blocks in its own event loop, and the shot runs
      // inside it. The captured references stay valid, since this stack frame is still waiting
      // there. Visibility is read before the action, as the action ends the final state and resets
      // the display.
      QTimer::singleShot(0, &w, [&] {
        logShown = Child<QPushButton>(w, "ViewLog")->isVisible();
        repeatShown = Child<QCheckBox>(w, "cbRepeat")->isVisible();
        c.act(w);
      });
    }
    EXPECT_EQ(w.ShowStatus(c.mode, QStringLiteral("Backup completed"), QStringLiteral("OK"),
                           QString(), 0, c.wait),
              c.expected)
        << c.what;
    // Without an action nobody looks at the controls, so both flags keep their initial false; the
    // first row's two false values are not an observation.
    EXPECT_EQ(logShown, c.logShown) << c.what;
    EXPECT_EQ(repeatShown, c.repeatShown) << c.what;
    EXPECT_EQ(Child<QPushButton>(w, "Button")->text(), QStringLiteral("Cancel"))
        << c.what;  // display reset
    // control is declared after w and so is destroyed before it; closing makes the window let go
    // of the control first.
    w.CloseProgress();
  }
}

// The run's reports only store; the refresh timer paints them, the title showing the
// total while the program is in the background. Without the timer (a pause) a new item
// shows at once.
TEST(ProgressWindowTest, ReportsShowAtTheNextRefresh) {
  TZeigFortschritt w;
  w.ShowProgress(nullptr, QStringLiteral("daily"), QStringLiteral("Destination"),
                 QStringLiteral("/dest"), TProgressOptions{TProgressOption::poPause}, 0, 0, false);
  const QString caption = w.windowTitle();
  w.State().SetTotalAmount(QStringLiteral("10 MB"));
  w.UpdatePrompt(TSourceSelection::ssFile, QString(), QStringLiteral("/src/a.txt"), 2048);
  w.State().SetAction(TFileAction::acCopy);
  w.State().SetStepProgress(40);
  w.State().SetTotalProgress(25);
  w.State().SetSpeed(QStringLiteral("1 MB/s"));
  // The time is a fraction of a day: 65 of 86400 seconds, shown below as 00:01:05.
  w.State().SetElapsedTime(65.0 / 86400);
  auto* item = Child<TElidedLabel>(w, "HinweisLabel");
  EXPECT_EQ(item->fullText(), QString());  // not painted by the report
  EXPECT_EQ(Child<TNewProgressBar>(w, "EinzelBalken")->Position(), 0);

  // With no active window the program counts as being in the background, which puts the percentage
  // and the destination in the title. Activating w again further down brings the caption back at
  // the next refresh.
  QApplication::setActiveWindow(nullptr);
  ASSERT_TRUE(FireTimer(w, "tmUpdate"));
  EXPECT_EQ(item->fullText(), QStringLiteral("/src/a.txt"));
  EXPECT_EQ(Child<QLabel>(w, "FileLabel")->text(), QStringLiteral("File "));
  EXPECT_EQ(Child<QLabel>(w, "ActionLabel")->text(), QStringLiteral("is being copied"));
  EXPECT_EQ(Child<QLabel>(w, "SpeedLabel")->text(), QStringLiteral("1 MB/s - 00:01:05"));
  EXPECT_EQ(Child<QLabel>(w, "FilePercentLabel")->text(),
            QStringLiteral("40% of ") + SizeToText(true, 2048));
  EXPECT_EQ(Child<QLabel>(w, "TotalPercentLabel")->text(), QStringLiteral("25% of 10 MB"));
  EXPECT_EQ(Child<TNewProgressBar>(w, "EinzelBalken")->Position(), 40);
  EXPECT_EQ(Child<TNewProgressBar>(w, "GesamtBalken")->Position(), 25);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("25% => /dest"));
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(FireTimer(w, "tmUpdate"));
  EXPECT_EQ(w.windowTitle(), caption);

  // Pausing stops the refresh timer, so UpdatePrompt has to paint the new item itself; no firing
  // comes between the two lines below.
  Child<QPushButton>(w, "PauseBtn")->click();
  w.UpdatePrompt(TSourceSelection::ssFile, QString(), QStringLiteral("/src/b.txt"), 10);
  EXPECT_EQ(item->fullText(), QStringLiteral("/src/b.txt"));
  w.CloseProgress();
}

// The two bars: a running total never shows 100 before the final state, which fills it
// unless the run was cancelled; a step of unknown length runs a block through the file
// bar, which stands still while the run is paused.
TEST(ProgressWindowTest, BarsShowTheRunAsTheKitDrawsThem) {
  for (const TResultStatus mode : {TResultStatus::psOK, TResultStatus::psCancel}) {
    TZeigFortschritt w;
    TRecordingControl control;
    w.ShowProgress(&control, QStringLiteral("daily"), QStringLiteral("Destination"),
                   QStringLiteral("/dest"), TProgressOptions{TProgressOption::poPause}, 0, 0,
                   false);
    auto* file = Child<TNewProgressBar>(w, "EinzelBalken");
    auto* total = Child<TNewProgressBar>(w, "GesamtBalken");
    ASSERT_TRUE(file && total);
    EXPECT_EQ(file->Style(), TNewProgressBarStyle::npsNormal);
    w.State().SetStepProgress(70);
    w.State().SetTotalProgress(100);
    ASSERT_TRUE(FireTimer(w, "tmUpdate"));
    EXPECT_EQ(file->Position(), 70);
    EXPECT_EQ(total->Position(), 99);

    // The block's movement has a timer inside the bar, separate from tmUpdate. It must run only in
    // this style and outside a pause, so it is checked after each of the four changes.
    w.SetStepStyle(2);
    EXPECT_EQ(file->Style(), TNewProgressBarStyle::npsContinuous);
    EXPECT_TRUE(file->TimerActiveForTests());
    Child<QPushButton>(w, "PauseBtn")->click();
    EXPECT_FALSE(file->TimerActiveForTests());
    Child<QPushButton>(w, "PauseBtn")->click();
    EXPECT_TRUE(file->TimerActiveForTests());
    w.SetStepStyle(0);
    EXPECT_EQ(file->Style(), TNewProgressBarStyle::npsNormal);
    EXPECT_FALSE(file->TimerActiveForTests());

    // Sets the look without waiting, so no event loop or press is needed to come back from it.
    w.PresentFinalState(mode, QStringLiteral("Backup completed"), QStringLiteral("OK"), QString(),
                        0);
    // The stored total is 100 in both rounds, but the running bar stopped at 99. Success fills it
    // to 100; a cancelled run keeps the 99.
    EXPECT_EQ(total->Position(), mode == TResultStatus::psOK ? 100 : 99);
    EXPECT_EQ(file->Position(), 0);
    w.CloseProgress();
  }
}

// Follows presses from the button to the run: they are recorded only once processEvents has run
// the queued calls.
TEST(ProgressWindowTest, ButtonsReachTheRunOnlyFromTheEventLoop) {
  TZeigFortschritt w;
  TRecordingControl control;
  w.ShowProgress(&control, QStringLiteral("daily"), QStringLiteral("Destination"),
                 QStringLiteral("/dest"), TProgressOptions{TProgressOption::poPause}, 0, 0, false);
  Child<QPushButton>(w, "PauseBtn")->click();
  EXPECT_TRUE(control.calls.isEmpty());  // queued, not called from the handler
  EXPECT_TRUE(w.Paused());
  // Cancel is disabled while the run is paused.
  EXPECT_FALSE(Child<QPushButton>(w, "Button")->isEnabled());
  QCoreApplication::processEvents();
  EXPECT_EQ(control.calls, QStringList{"pause"});
  Child<QPushButton>(w, "PauseBtn")->click();
  // A press while a dialog of the run is open does nothing; during an external
  // program Cancel only stops the wait for it.
  w.SetLockStatus(1);
  // The lock is judged when a button is pressed, not when the call is delivered. The resume queued
  // before the lock still arrives at processEvents below, while these two presses leave nothing
  // behind although the status is 2 by then.
  Child<QPushButton>(w, "PauseBtn")->click();
  Child<QPushButton>(w, "Button")->click();
  w.SetLockStatus(2);
  Child<QPushButton>(w, "Button")->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(control.calls, (QStringList{"pause", "resume", "cancel program"}));
  // An automatic task offers to cancel all; "Cancel all" marks the run stopped.
  w.SetLockStatus(0);
  w.ShowProgress(&control, QStringLiteral("auto"), QStringLiteral("Destination"),
                 QStringLiteral("/dest"), TProgressOptions{TProgressOption::poAutoTask}, 0, 0,
                 false);
  control.calls.clear();
  // Has to be in place before the press that opens the question. The ampersand that marks a
  // shortcut key is removed from the button texts before they are compared.
  const TModalAnswer answer([](QWidget& d) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text().remove(u'&') == QStringLiteral("Cancel all")) b->click();
  });
  Child<QPushButton>(w, "Button")->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(answer.answered());
  EXPECT_TRUE(w.Stopped());
  // The pause comes from the question itself, as the Pause button was not pressed in this run: the
  // run is held while the user decides, and "cancel all" follows without a resume.
  EXPECT_EQ(control.calls, (QStringList{"pause", "cancel all"}));
  w.CloseProgress();
}

// Checks the two ways a window gets its place: its own is written to the settings file, a child
// instance's is computed from its number.
TEST(ProgressWindowTest, PositionIsKeptInTheSettingsFileAndChildrenAreTiled) {
  TScratchDir dir;
  const QString ini = dir.path() + "/Korvane.ini";
  {
    TZeigFortschritt w;
    w.LoadFromIni(ini);
    w.ShowProgress(nullptr, QStringLiteral("t"), QStringLiteral("d"), QString(), {}, 0, 0, false);
    // Moved after ShowProgress, because opening the window places it and would undo an earlier
    // move.
    w.move(120, 140);
    w.CloseProgress();
  }
  const TMemIniFile read(ini);
  EXPECT_GT(read.ReadInteger(QStringLiteral("StatusWindow"), QStringLiteral("Width"), 0), 0);
  EXPECT_EQ(read.ReadInteger(QStringLiteral("StatusWindow"), QStringLiteral("Left"), 0) > 0, true);

  const QRect area(0, 0, 1600, 1000);
  const QSize size(580, 280);  // three rows of 290
  // Each tile takes 590 by 290, the window plus a gap of 10. 1000 / 290 gives three rows, so the
  // third child stands at y = 10 + 2 * 290 = 590, and the fourth starts the second column at x =
  // 10 + 590 = 600.
  EXPECT_EQ(ChildInstancePosition(3, area, size), QPoint(10, 590));
  EXPECT_EQ(ChildInstancePosition(4, area, size), QPoint(600, 10));
  // A window higher than the work area still gets one row, not a division by zero.
  EXPECT_EQ(ChildInstancePosition(2, QRect(0, 0, 1600, 200), size), QPoint(600, 10));
}

// The run's progress on the task bar button: a bar from the start, the total as the
// window's timer reports it, standing while paused, gone after the final state.
TEST(ProgressWindowTest, TheTaskBarButtonFollowsTheRun) {
  QList<TTaskBarShown> heard;
  // Declared before w so that it outlives the window, which keeps only a pointer to it.
  TTaskBarProgress bar([&](const TTaskBarShown& shown) {
    heard << shown;
    return true;
  });
  TZeigFortschritt w;
  w.SetTaskBar(&bar);
  w.ShowProgress(nullptr, QStringLiteral("daily"), QStringLiteral("Destination"),
                 QStringLiteral("/dest"), TProgressOptions{TProgressOption::poPause}, 0, 0, false);
  w.State().SetTotalProgress(40);
  ASSERT_TRUE(FireTimer(w, "tmUpdate"));
  Child<QPushButton>(w, "PauseBtn")->click();
  w.State().SetTotalProgress(60);
  Child<QPushButton>(w, "PauseBtn")->click();
  ASSERT_TRUE(FireTimer(w, "tmUpdate"));
  // No refresh follows, so the full bar in the list below comes from the final state, not from the
  // timer.
  w.State().SetTotalProgress(100);
  w.ShowStatus(TResultStatus::psOK, QStringLiteral("Backup completed"), QStringLiteral("OK"),
               QString(), 0, -1);
  // The list is compared before CloseProgress, so the closing {0, false} is the work of
  // ShowStatus. The pause adds no entry, and the 60 stored during it appears only after the
  // resume.
  EXPECT_EQ(heard,
            (QList<TTaskBarShown>{{0, true}, {0.4, true}, {0.6, true}, {1, true}, {0, false}}));
  w.CloseProgress();
}

}  // namespace
