/*
 * Runs TLogDialog with real clicks and compares the mode bits and log name that come back. Each
 * case passes Drive the call that blocks in Execute and a function that works the widgets while
 * the dialog is open and closes it with a button. Widgets are found by object name, so renaming
 * one in the dialog breaks these tests.
 */
#include "editor/widgets/log_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "ui/widgets/testing/dialog_driver.h"

namespace {

const QString kLogs = QStringLiteral("/home/u/.local/share/Korvane6/logs/");

// 0x1C6 is level 2 plus bits 2, 6, 7 and 8, and each option box is on. An untouched OK must give
// back the same number and name, which shows that unpacking and packing the mode are inverse here.
TEST(LogDialog, AllOptionsOfABackupLogSurviveOk) {
  TLogDialog d(nullptr, kLogs, 0);
  int mode = 0x1C6;
  QString name = QStringLiteral("task.log");
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(DefaultPos, TLogKind::lkBackup, true, mode, name); },
      [](TLogDialog& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Settings for Backup log"));
        auto* warning = Child<QCheckBox>(w, "cbWarning");
        EXPECT_TRUE(warning->isVisible() && warning->isChecked());
        EXPECT_EQ(warning->text().remove(u'&'), QStringLiteral("Show skipped files in log"));
        EXPECT_TRUE(Child<QCheckBox>(w, "cbErrSummary")->isChecked());
        EXPECT_TRUE(Child<QCheckBox>(w, "cbPrint")->isChecked());
        EXPECT_TRUE(Child<QRadioButton>(w, "rbTaskLog")->isChecked());
        EXPECT_TRUE(Child<QCheckBox>(w, "cbDelLog")->isChecked());
        EXPECT_TRUE(Child<QWidget>(w, "lblLogDir")->isVisible());
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_EQ(mode, 0x1C6);
  EXPECT_EQ(name, QStringLiteral("task.log"));
}

// Of 0x1C6 only bit 6 survives beside the new level: 0x40 + 1 = 0x41. Bit 8, the deletion of
// previous entries, goes with the own log, and so does the name.
TEST(LogDialog, ARestoreLogKeepsTheHiddenBitUntilTheLevelChangesAndTheDefaultLogDropsDeletion) {
  TLogDialog d(nullptr, kLogs, 0);
  int mode = 0x1C6;
  QString name = QStringLiteral("task.log");
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(DefaultPos, TLogKind::lkRestore, true, mode, name); },
      [](TLogDialog& w) {
        EXPECT_FALSE(Child<QCheckBox>(w, "cbWarning")->isVisible());
        Child<QRadioButton>(w, "rbMode1")->click();
        EXPECT_TRUE(Child<QCheckBox>(w, "cbWarning")->isVisible());
        EXPECT_FALSE(Child<QCheckBox>(w, "cbErrSummary")->isVisible());
        Child<QRadioButton>(w, "rbDefLog")->click();
        EXPECT_FALSE(Child<QLineEdit>(w, "edLogname")->isEnabled());
        EXPECT_FALSE(Child<QCheckBox>(w, "cbDelLog")->isChecked());
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_EQ(mode, 0x41);
  EXPECT_EQ(name, QString());
}

// Starts from an empty name, so the default log is on and the deletion box is disabled.
TEST(LogDialog, AnOwnLogIsProposedTakesAPlaceholderAndIsStoredRelativeToTheLogFolder) {
  TLogDialog d(nullptr, kLogs, 0);
  int mode = 2;
  QString name;
  // Must exist before the dialog runs: the click on btLogPh blocks in the nested placeholder
  // dialog until this has answered it.
  TAnswerWhen placeholder("PlaceHolderDialog", [](QWidget& p) {
    Child<QListWidget>(p, "lbPlaceholders")
        ->setCurrentRow(4);  // "Year (e.g. 2010)" of the other logs
    Child<QPushButton>(p, "btnOk")->click();
  });
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(DefaultPos, TLogKind::lkVerify, true, mode, name); },
      [](TLogDialog& w) {
        EXPECT_FALSE(Child<QCheckBox>(w, "cbDelLog")->isEnabled());
        Child<QRadioButton>(w, "rbTaskLog")->click();
        auto* edit = Child<QLineEdit>(w, "edLogname");
        EXPECT_EQ(edit->text(), QStringLiteral("V-%taskname%.log"));
        edit->setText(kLogs + QStringLiteral("sub/verify-.txt"));
        // The cursor goes before the last dot, so the placeholder lands inside the name:
        // "verify-.txt" becomes "verify-%year%.txt". On OK the log folder is cut off the front and
        // ".log" is added, as the extension is another one.
        edit->setCursorPosition(edit->text().lastIndexOf(u'.'));
        Child<QAbstractButton>(w, "btLogPh")->click();
        // setText raises no textEdited, so the folder line is brought up to date only by the
        // placeholder click above.
        EXPECT_FALSE(Child<QWidget>(w, "lblLogDir")->isVisible());  // a full path
        // click does nothing on a disabled box; this one was enabled by choosing the own log. It
        // adds bit 8: 2 + 0x100 = 0x102.
        Child<QCheckBox>(w, "cbDelLog")->click();
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_TRUE(placeholder.answered);
  EXPECT_EQ(name, QStringLiteral("sub/verify-%year%.txt.log"));
  EXPECT_EQ(mode, 0x102);
}

TEST(LogDialog, CancelLeavesModeAndNameAndTheModeDialogHasNoFileGroup) {
  // The global mode 0x202 has level 2, which btGlobal must select.
  TLogDialog d(nullptr, kLogs, 0x202);
  int mode = 0x1C6;
  QString name = QStringLiteral("task.log");
  EXPECT_FALSE(Drive(
      d, [&] { return d.Execute(DefaultPos, TLogKind::lkBackup, true, mode, name); },
      [](TLogDialog& w) {
        Child<QPushButton>(w, "btGlobal")->click();  // the program's mode and "%taskname%.log"
        EXPECT_EQ(Child<QLineEdit>(w, "edLogname")->text(), QStringLiteral("%taskname%.log"));
        EXPECT_TRUE(Child<QRadioButton>(w, "rbMode2")->isChecked());
        Child<QPushButton>(w, "btnCancel")->click();
      }));
  EXPECT_EQ(mode, 0x1C6);
  EXPECT_EQ(name, QStringLiteral("task.log"));
  // The same dialog runs again, so Prepare has to replace all that the cancelled run left in the
  // widgets. mode is still 0x1C6, and 0x1C6 - 0x100 - 0x4 = 0xC2.
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(DefaultPos, TLogKind::lkCleanup, false, mode, name); },
      [](TLogDialog& w) {
        EXPECT_FALSE(Child<QWidget>(w, "gbLogFile")->isVisible());
        EXPECT_FALSE(Child<QCheckBox>(w, "cbWarning")->isVisible());
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_EQ(mode, 0xC2);  // no own log: neither bit 2 (clean-up) nor bit 8
  EXPECT_EQ(name, QStringLiteral("task.log"));
}

}  // namespace
