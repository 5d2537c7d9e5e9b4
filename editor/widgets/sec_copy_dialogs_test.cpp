/*
 * Runs the dialogs that set where security copies go and how they are named, and checks both the
 * controls on screen and the settings that come back. A typical test fills a TSecSettings, opens
 * the dialog through Drive, works its controls by object name in the second callback and compares
 * the settings after Execute returns. Checks of visibility and enabling sit in that callback
 * because they need the dialog open. Further tests open the dialogs through the editor's
 * interface, walk the tab order and press the help key. kProgram supplies the program-wide names
 * that stand in where a task gives none.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "editor/widgets/rest_bak_dialog.h"
#include "editor/widgets/suffix_dialog.h"
#include "editor/widgets/sync_suffix_dialog.h"
#include "editor/widgets/window_editor_ui.h"
#include "foundation/program_environment.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"
#include "platform/testing/test_files.h"
#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/testing/dialog_driver.h"
#include "ui/widgets/testing/help_viewer_stub.h"
#include "ui/widgets/testing/modal_answers.h"

namespace {

// The tests tell the sources of a value apart by these names: "$Bak" and "$Sync" differ from the
// prefix "Older" that BakSec sets, so a result with "$Sync" in it can only have come from here.
// The suffixes "bak" and "del" are less telling, as several tests pass the same words in their own
// settings.
const TKvSecCopySettings kProgram{QStringLiteral("$Bak"), QStringLiteral("$Sync"),
                                  QStringLiteral("bak"), QStringLiteral("del")};

// Settings with the prefix "Older" and a minimum history of 1; a test varies only the location,
// the suffix and the maximum history. The suffix is read as Latin-1, so keep it to plain
// characters.
TSecSettings BakSec(TSecDirMode mode, const char* suffix, int maxHist) {
  TSecSettings s;
  s.DirMode = mode;
  s.DirPrefix = QStringLiteral("Older");
  s.FileSuffix = QString::fromLatin1(suffix);
  s.MaxHist = maxHist;
  s.MinHist = 1;
  return s;
}

// The settings start with sdRootDir, a location that the dialog does not offer for FTP. It opens
// with the subfolder checked instead, and a plain OK stores that replacement, so the task's mode
// changes from sdRootDir to sdSubDir without a click on any location.
TEST(SuffixDialog, FtpOpensWithASubfolderAndOffersNoMore) {
  TSuffixDialog d(nullptr, &kProgram);
  TSecSettings bak = BakSec(TSecDirMode::sdRootDir, "bak", 1);
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(TSecTarget::stFtp, true, bak); },
      [](TSuffixDialog& w) {
        EXPECT_TRUE(Child<QRadioButton>(w, "rbSubDir")->isChecked());
        EXPECT_FALSE(Child<QRadioButton>(w, "rbSepDir")->isVisible());
        EXPECT_FALSE(Child<QRadioButton>(w, "rbRootDir")->isVisible());
        EXPECT_FALSE(Child<QWidget>(w, "edAge")->isVisible());
        EXPECT_TRUE(Child<QLineEdit>(w, "edtPrefix")->isVisible());
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_EQ(bak.DirMode, TSecDirMode::sdSubDir);
}

// The "-#" of a history suffix belongs to the stored form only: "bak-#" with up to 3 versions is
// shown as "bak", and OK with nothing changed must give "bak-#" back, not the shortened text.
TEST(SuffixDialog, HistorySuffixShowsWithoutItsCounterAndSeparationByDateEmptiesIt) {
  TSuffixDialog d(nullptr, &kProgram);
  TSecSettings bak = BakSec(TSecDirMode::sdNone, "bak-#", 3);
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(TSecTarget::stLocal, true, bak); },
      [](TSuffixDialog& w) {
        EXPECT_EQ(Child<QLineEdit>(w, "edtSuffix")->text(), QStringLiteral("bak"));
        EXPECT_FALSE(
            Child<QPushButton>(w, "btnBDate")->isEnabled());  // placeholders need one version
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_EQ(bak.FileSuffix, QStringLiteral("bak-#"));

  // The second run starts from the settings the first one returned and reuses the same dialog, so
  // it also shows that Execute loads its controls afresh. Root folder plus the backup date gives
  // sdRootDate; the suffix field disappears, separation by drive is ticked and locked, and the
  // stored suffix becomes empty.
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(TSecTarget::stLocal, true, bak); },
      [](TSuffixDialog& w) {
        Child<QRadioButton>(w, "rbRootDir")->click();
        Child<QCheckBox>(w, "cbUseBuDate")->click();
        EXPECT_FALSE(Child<QWidget>(w, "edtSuffix")->isVisible());
        EXPECT_TRUE(Child<QCheckBox>(w, "cbByDrive")->isChecked());
        EXPECT_FALSE(Child<QCheckBox>(w, "cbByDrive")->isEnabled());
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_EQ(bak.DirMode, TSecDirMode::sdRootDate);
  EXPECT_EQ(bak.FileSuffix, QString());
}

// Two refusals and a cancel in one run. The false passed to Execute makes sdRootDrive unavailable,
// and that adjustment to sdRootDir is written to the settings even though the dialog is cancelled;
// the edits made in the fields are not.
TEST(SuffixDialog, AnInvalidSuffixKeepsTheDialogOpenAndCancelKeepsOnlyTheOpeningAdjustment) {
  TSuffixDialog d(nullptr, &kProgram);
  TSecSettings bak = BakSec(TSecDirMode::sdRootDrive, "bak", 1);
  TModalAnswers answers;
  EXPECT_FALSE(Drive(
      d, [&] { return d.Execute(TSecTarget::stLocal, false, bak); },
      [](TSuffixDialog& w) {
        // With the copies left beside the originals, "a/b" is refused, and so is an empty suffix.
        // The dialog must still be visible after each OK, or the next step would work on a closed
        // one.
        Child<QRadioButton>(w, "rbOriginal")->click();
        Child<QLineEdit>(w, "edtSuffix")->setText(QStringLiteral("a/b"));
        Child<QPushButton>(w, "btnOk")->click();
        EXPECT_TRUE(w.isVisible());
        Child<QLineEdit>(w, "edtSuffix")->clear();
        Child<QPushButton>(w, "btnOk")->click();
        EXPECT_TRUE(w.isVisible());
        Child<QPushButton>(w, "btnCancel")->click();
      }));
  // One message for each refused OK, so 2 in all; the first belongs to "a/b".
  EXPECT_EQ(answers.texts.size(), 2);
  EXPECT_TRUE(answers.texts.value(0).contains(QStringLiteral("Invalid suffix for backup copies!")));
  EXPECT_EQ(bak.DirMode, TSecDirMode::sdRootDir);  // no drives to separate by
  EXPECT_EQ(bak.FileSuffix, QStringLiteral("bak"));
}

// The empty fields behave differently here than in TSuffixDialog: OK is accepted and the program's
// names take their place. The run opens with sdSepDir, which FTP does not offer, so the subfolder
// is checked first.
TEST(SyncSuffixDialog, CopiesInPlaceNeedASuffixAndFtpOffersLess) {
  TSyncSuffixDialog d(nullptr, &kProgram);
  TSecSettings sync = BakSec(TSecDirMode::sdSepDir, "", 1);
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(true, false, sync); },
      [](TSyncSuffixDialog& w) {
        EXPECT_TRUE(Child<QRadioButton>(w, "rbSubDir")->isChecked());
        EXPECT_FALSE(Child<QRadioButton>(w, "rbSepDir")->isVisible());
        EXPECT_FALSE(Child<QPushButton>(w, "btnFileFDate")->isEnabled());
        EXPECT_TRUE(Child<QPushButton>(w, "btnFileBDate")->isEnabled());
        // Choosing the original folder fills the empty suffix with "del" from kProgram. Both
        // fields are then cleared, so the "del" and "$Sync" expected after OK prove the fallback
        // on closing and not just this prefilled text.
        Child<QRadioButton>(w, "rbOriginal")->click();
        EXPECT_EQ(Child<QLineEdit>(w, "edtFileSuffix")->text(), QStringLiteral("del"));
        EXPECT_TRUE(Child<QLineEdit>(w, "edtDirPrefix")->isEnabled());
        EXPECT_FALSE(Child<QLineEdit>(w, "edtPrefix")->isVisible());
        Child<QLineEdit>(w, "edtDirPrefix")->clear();
        Child<QLineEdit>(w, "edtFileSuffix")->clear();
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_EQ(sync.DirMode, TSecDirMode::sdNone);
  EXPECT_EQ(sync.FileSuffix, QStringLiteral("del"));
  EXPECT_EQ(sync.DirPrefix, QStringLiteral("$Sync"));
}

// The editor opens both dialogs over its window, with the destination its task has.
TEST(SuffixDialog, TheEditorOpensThemOverItsWindowForAnFtpDestination) {
  QWidget editor;
  TWindowEditorUi ui(&editor);
  // Builds the helper that answers the dialog of the given object name. The parent check shows
  // that the dialog was opened over the editor's window and not as a window of its own.
  const auto answer = [&editor](const char* name) {
    return TAnswerWhen(name, [&editor](QWidget& w) {
      EXPECT_EQ(w.parentWidget(), &editor);
      EXPECT_TRUE(Child<QRadioButton>(w, "rbSubDir")->isChecked());
      EXPECT_FALSE(Child<QRadioButton>(w, "rbSepDir")->isVisible());
      Child<QPushButton>(w, "btnOk")->click();
    });
  };
  TSecSettings bak = BakSec(TSecDirMode::sdRootDir, "bak", 1);
  {
    // The helper has to exist before the call, because the call returns only when the dialog has
    // closed. Checking answered matters: if no dialog appeared, the expectations inside the helper
    // would never run and could not fail.
    const TAnswerWhen ok = answer("SuffixDialog");
    EXPECT_TRUE(ui.EditSecNaming(bak, 1, true));
    EXPECT_TRUE(ok.answered);
  }
  // The change from sdRootDir to sdSubDir shows that the FTP destination reached the dialog.
  EXPECT_EQ(bak.DirMode, TSecDirMode::sdSubDir);

  TSecSettings sync = BakSec(TSecDirMode::sdSepDir, "del", 1);
  {
    const TAnswerWhen ok = answer("SyncSuffixDialog");
    EXPECT_TRUE(ui.EditSyncSecNaming(sync, true, false));
    EXPECT_TRUE(ok.answered);
  }
  EXPECT_EQ(sync.DirMode, TSecDirMode::sdSubDir);
}

// Three passes over one dialog: Load for a verification, a cancelled restore, and an accepted
// restore with an import from a task file.
TEST(RestBakDialog, ChoicesImportAndResult) {
  TScratchDir dir;
  const QString task = dir.path() + QStringLiteral("/daily.buj");
  ASSERT_TRUE(WriteTestFile(task, "[Global]\nBakPrefix=Older\nBakSuffix=old-#3\n"));
  TRestBakDialog d(nullptr, &kProgram);
  TSecSettings bak = BakSec(TSecDirMode::sdNone, "bak", 1),
               sync = BakSec(TSecDirMode::sdNone, "del", 1);
  bak.Selection = {TSecSelection::ssDirs};
  d.Load(TAction::taVerify, QStringLiteral("Verify"), bak, sync, task);
  // A child of a hidden window reports isVisible() as false, so without show() the check of
  // cbBakDirs would pass whatever the dialog does. It is hidden again before Execute opens it.
  d.show();
  EXPECT_FALSE(Child<QComboBox>(d, "cbBakDirs")->isVisible());
  EXPECT_TRUE(Child<QLabel>(d, "laHint")->text().contains(QStringLiteral("verified")));
  d.hide();

  const TSecSettings before = bak;
  // Execute takes the task before the sync settings, while Load takes it last. The cancelled run
  // changes a sync choice and then compares the backup settings with their copy.
  EXPECT_FALSE(Drive(
      d, [&] { return d.Execute(TAction::taRestore, QStringLiteral("Restore"), bak, task, sync); },
      [](TRestBakDialog& w) {
        Child<QComboBox>(w, "cbSyncFiles")->setCurrentIndex(1);
        Child<QPushButton>(w, "btnCancel")->click();
      }));
  EXPECT_EQ(bak, before);
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(TAction::taRestore, QStringLiteral("Restore"), bak, task, sync); },
      [&task](TRestBakDialog& w) {
        EXPECT_TRUE(Child<QComboBox>(w, "cbBakDirs")->isVisible());
        // Index 1 matches the ssDirs selection set above. Both selections are chosen before the
        // import and must survive it: afterwards bak still has ssDirs and sync has ssFiles.
        EXPECT_EQ(Child<QComboBox>(w, "cbBakDirs")->currentIndex(), 1);
        Child<QComboBox>(w, "cbSyncFiles")->setCurrentIndex(1);
        w.ImportFrom(task);
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_EQ(bak.Selection, TSecSelections{TSecSelection::ssDirs});
  EXPECT_EQ(sync.Selection, TSecSelections{TSecSelection::ssFiles});
  // The import replaces the naming. "old-#3" loses its count and is stored as "old-#". The file
  // holds no sync names, so the sync prefix changes from "Older" to the program's "$Sync", with
  // "del" joined to it.
  EXPECT_EQ(bak.DirPrefix, QStringLiteral("Olderbak"));
  EXPECT_EQ(bak.FileSuffix, QStringLiteral("old-#"));
  EXPECT_EQ(sync.DirPrefix, QStringLiteral("$Syncdel"));
}

// Tab goes through the dialog as it is read: each group's row of folders, then its row
// of files with the buttons beside the suffix, then the buttons at the bottom.
TEST(RestBakDialog, TabFollowsTheReadingOrder) {
  TRestBakDialog d(nullptr, &kProgram);
  TSecSettings bak = BakSec(TSecDirMode::sdNone, "bak", 1),
               sync = BakSec(TSecDirMode::sdNone, "del", 1);
  // Loaded for a restore because a verification hides cbBakDirs, the control the expected order
  // begins with.
  d.Load(TAction::taRestore, QStringLiteral("Restore"), bak, sync, QString());
  // Qt gives keyboard focus only within an active window, so the test stops here if the window
  // cannot be activated.
  ASSERT_TRUE(ActivateWindow(d));
  Child<QComboBox>(d, "cbBakDirs")->setFocus();
  const QStringList expected = {
      "cbBakDirs",    "edBakPrefix",  "cbBakFiles",   "edBakSuffix",  "btnBakFDate", "btnBakBDate",
      "btnBakBTime",  "btnHistory",   "cbSyncDirs",   "edSyncPrefix", "cbSyncFiles", "edSyncSuffix",
      "btnSyncFDate", "btnSyncBDate", "btnSyncBTime", "btnImport",    "btnOk",       "btnCancel"};
  EXPECT_EQ(TabOrder(d), expected);
}

// F1 opens each dialog's page of the help at its anchor with the desktop's viewer.
TEST(SecCopyDialogs, HelpKeyOpensEachDialogsPage) {
  const THelpViewerStub viewer({"kv-options.html", "kv-restore.html"});
  TSuffixDialog backup(nullptr, &kProgram);
  TSyncSuffixDialog sync(nullptr, &kProgram);
  TRestBakDialog restore(nullptr, &kProgram);
  // The backup and sync dialogs share a page and differ in the anchor alone, so the comparison has
  // to cover the whole address.
  const struct {
    QWidget* dialog;
    QString page;
  } cases[] = {{&backup, "kv-options.html#save"},
               {&sync, "kv-options.html#savesync"},
               {&restore, "kv-restore.html#bak"}};
  for (const auto& c : cases) {
    // Names the page in a failure message, since the same expectation runs for each dialog.
    SCOPED_TRACE(c.page.toStdString());
    EXPECT_EQ(viewer.HelpOpenedBy(*c.dialog), viewer.AddressOf(c.page));
  }
}

}  // namespace
