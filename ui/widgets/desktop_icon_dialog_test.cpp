/*
 * Runs the shortcut dialog with real controls and checks what it hands back. RunDialog gives
 * Execute a fresh dialog and a TResult whose fields are both input and output, while a function
 * passed by the test presses the controls of the open dialog. Most expectations are on the option
 * text, which shows in one string how parsing, the controls and writing work together. The last
 * test needs no run: it prepares a dialog and examines its layout and keyboard use.
 */
#include "ui/widgets/desktop_icon_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/testing/dialog_driver.h"

namespace {

// The fields start with values that a test can recognise afterwards. The -7 is no number the
// dialog gives for these schedules, so it tells an untouched autoTask from the -1 that OK writes
// for none.
struct TResult {
  bool ok = false;
  QString shortcut = QStringLiteral("Kv-Bu-daily");
  QString description = QStringLiteral("daily");
  QString options;
  int runAs = 0;
  int autoTask = -7;
};

TResult RunDialog(const QString& tasks, const QString& autoTasks, const QString& options, int runAs,
                  const std::function<void(TDesktopIconDialog&)>& press) {
  TDesktopIconDialog dialog;
  TResult r;
  // Execute changes its arguments, so the inputs are copied into the result first; after a Cancel
  // they must still be there unchanged.
  r.options = options;
  r.runAs = runAs;
  r.ok = Drive(
      dialog,
      [&] {
        return dialog.Execute(QStringLiteral("Create desktop shortcut"), tasks, autoTasks,
                              r.shortcut, r.description, r.options, r.runAs, r.autoTask);
      },
      [&](TDesktopIconDialog& d) { press(d); });
  return r;
}

void Ok(QWidget& d) { Child<QPushButton>(d, "btOk")->click(); }

TEST(DesktopIconDialogTest, OptionsShowAsControlsAndComeBackWithTheKeptOnes) {
  const TResult r =
      RunDialog(QStringLiteral("\"/home/anna/My Tasks/daily.buj\""), QString(),
                QStringLiteral("/prompt:error /end:shutdown /erractions:3 /ini:X"), -1,
                [](TDesktopIconDialog& d) {
                  EXPECT_TRUE(Child<QRadioButton>(d, "rbPrompt3")->isChecked());
                  EXPECT_TRUE(Child<QRadioButton>(d, "rbAction5")->isChecked());
                  EXPECT_TRUE(Child<QPushButton>(d, "btErrorAction")->isEnabled());
                  // Checked although the text has no hide option, and the result below accordingly
                  // contains -hide.
                  EXPECT_TRUE(Child<QCheckBox>(d, "cbHide")->isChecked());
                  // One task: its name, the schedule list not offered, no parallel runs.
                  EXPECT_EQ(Child<QLineEdit>(d, "edTasks")->text(),
                            QStringLiteral("/home/anna/My Tasks/daily.buj"));
                  EXPECT_FALSE(Child<QToolButton>(d, "btSchedule")->isVisible());
                  EXPECT_FALSE(Child<QCheckBox>(d, "cbParallel")->isVisible());
                  EXPECT_FALSE(Child<QCheckBox>(d, "cbRunAs")->isVisible());
                  Child<QLineEdit>(d, "edName")->setText(QStringLiteral("Kv-Bu-nightly"));
                  Ok(d);
                });
  EXPECT_TRUE(r.ok);
  // The options come back with dashes in place of slashes and in the writer's own order. /ini:X
  // has no control here and is carried through to the end of the text.
  EXPECT_EQ(r.options, QStringLiteral(" -prompt:error -hide -end:shutdown -erractions:3 -ini:X"));
  EXPECT_EQ(r.shortcut, QStringLiteral("Kv-Bu-nightly"));
  EXPECT_EQ(r.autoTask, -1);
  EXPECT_EQ(r.runAs, -1);  // hidden: left as it was
}

TEST(DesktopIconDialogTest, CancelChangesNothing) {
  const TResult r = RunDialog(QStringLiteral("daily.buj"), QString(), QStringLiteral("/hide"), 0,
                              [](TDesktopIconDialog& d) {
                                // A text and an action are changed before Escape, so the test
                                // would notice if either got out without OK.
                                Child<QLineEdit>(d, "edName")->setText(QStringLiteral("other"));
                                Child<QRadioButton>(d, "rbAction1")->setChecked(true);
                                QTest::keyClick(&d, Qt::Key_Escape);
                              });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.shortcut, QStringLiteral("Kv-Bu-daily"));
  EXPECT_EQ(r.options, QStringLiteral("/hide"));
  EXPECT_EQ(r.autoTask, -7);
}

TEST(DesktopIconDialogTest, SeveralTasksRunInParallelWithoutNoAction) {
  const TResult r = RunDialog(
      QStringLiteral("\"a b.buj\" c.buj"), QStringLiteral("\"1: Daily\""), QString(), 0,
      [](TDesktopIconDialog& d) {
        EXPECT_EQ(Child<QLineEdit>(d, "edTasks")->text(), QStringLiteral("2 selected tasks"));
        EXPECT_EQ(Child<QLineEdit>(d, "edTasks")->toolTip(), QStringLiteral("a b.buj\nc.buj"));
        EXPECT_FALSE(Child<QToolButton>(d, "btSchedule")->isVisible());
        auto* changeable = Child<QCheckBox>(d, "cbChangeable");
        // Unchecked before the parallel box hides it. On its own this would write -noaction, but
        // the expected text has none, because parallel runs leave that option out.
        changeable->setChecked(false);
        Child<QCheckBox>(d, "cbParallel")->setChecked(true);
        EXPECT_FALSE(changeable->isVisible());
        Child<QCheckBox>(d, "cbRunAs")->setChecked(true);
        Child<QRadioButton>(d, "rbPrompt0")->setChecked(true);
        Ok(d);
      });
  EXPECT_EQ(r.options, QStringLiteral(" -prompt:quiet -parallel -hide"));
  EXPECT_EQ(r.runAs, 1);
}

TEST(DesktopIconDialogTest, AnAutomaticScheduleReplacesTheTaskUntilNoneIsChosen) {
  const QString schedules = QStringLiteral("\"1: Daily\",\"2: Weekly backups\"");
  // Triggers an entry by its position without opening the menu, which would wait for input.
  const auto choose = [](TDesktopIconDialog& d, int index) {
    auto* menu = Child<QMenu>(d, "cbSchedules");
    menu->actions().at(index)->trigger();
  };
  TResult r =
      RunDialog(QStringLiteral("daily.buj"), schedules, QString(), 0, [&](TDesktopIconDialog& d) {
        EXPECT_TRUE(Child<QToolButton>(d, "btSchedule")->isVisible());
        // The heading, "by request", both schedules and "None".
        ASSERT_EQ(Child<QMenu>(d, "cbSchedules")->actions().size(), 5);
        // Position 3 is the second schedule, after the heading, "By request" and "Daily". Its
        // number, 2, comes from the entry's text and not from the position.
        choose(d, 3);
        EXPECT_EQ(Child<QLineEdit>(d, "edTasks")->text(),
                  QStringLiteral("Automatic backup 2: Weekly backups"));
        EXPECT_FALSE(Child<QCheckBox>(d, "cbChangeable")->isVisible());
        Ok(d);
      });
  EXPECT_EQ(r.autoTask, 2);
  EXPECT_EQ(r.description, QStringLiteral("Automatic backup 2: Weekly backups"));
  r = RunDialog(QStringLiteral("daily.buj"), schedules, QString(), 0, [&](TDesktopIconDialog& d) {
    // A schedule is chosen first so that "None" has something to undo: the task field, the
    // description and the hidden box all have to return.
    choose(d, 1);
    EXPECT_EQ(Child<QLineEdit>(d, "edTasks")->text(),
              QStringLiteral("Automatic backups: All \"By request\""));
    choose(d, 4);  // "None" brings the task back
    EXPECT_EQ(Child<QLineEdit>(d, "edTasks")->text(), QStringLiteral("daily.buj"));
    EXPECT_TRUE(Child<QCheckBox>(d, "cbChangeable")->isVisible());
    Ok(d);
  });
  EXPECT_EQ(r.autoTask, -1);
  EXPECT_EQ(r.description, QStringLiteral("daily"));
}

TEST(DesktopIconDialogTest, TheErrorMaskOfTheChosenAction) {
  const TResult r =
      RunDialog(QStringLiteral("daily.buj"), QString(), QString(), 0, [](TDesktopIconDialog& d) {
        auto* button = Child<QPushButton>(d, "btErrorAction");
        EXPECT_FALSE(button->isEnabled());
        // Checking the button in code sends the same toggled signal as a click, so the error
        // button is enabled and named at once.
        Child<QRadioButton>(d, "rbAction4")->setChecked(true);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->toolTip(), QStringLiteral("Disable Restart on errors"));
        // Has to exist before the click below, which does not return until the inner dialog is
        // closed. Bits 0 and 2 make the 5 in the expected -erractions:5.
        const TAnswerWhen answer("ErrorActionDialog", [](QWidget& e) {
          Child<QCheckBox>(e, "cbError0")->setChecked(true);
          Child<QCheckBox>(e, "cbError2")->setChecked(true);
          Child<QPushButton>(e, "OKBtn")->click();
        });
        button->click();
        EXPECT_TRUE(answer.answered);
        // Unchecking "Action changeable by user" without parallel runs writes noaction.
        Child<QCheckBox>(d, "cbChangeable")->setChecked(false);
        Ok(d);
      });
  EXPECT_EQ(r.options, QStringLiteral(" -prompt:delay -hide -noaction -end:restart -erractions:5"));
}

TEST(DesktopIconDialogTest, ReachableByKeyboardWithoutCutTexts) {
  TDesktopIconDialog d;
  // One task with a schedule on offer and 0 for the administrator choice shows the schedule button
  // and the administrator box, so both are part of the checks.
  d.prepare(QStringLiteral("t"), QStringLiteral("daily.buj"), QStringLiteral("\"1: Daily\""),
            QStringLiteral("n"), QString(), QString(), 0);
  // Focus moves only in an active window, so the keyboard check would mean nothing without this.
  ASSERT_TRUE(ActivateWindow(d));
  EXPECT_EQ(CutOffTexts(d), QStringList());
  EXPECT_EQ(ClashingAccelerators(d), QStringList());
  EXPECT_EQ(UnreachableControls(d), QStringList());
}

}  // namespace
