/*
 * Drives the external-programs dialog through its own controls and checks what comes back: the two
 * records, the encryption choice and the stored command histories. Drive opens the dialog with its
 * first callback and works the open window with the second, which finds controls by object name.
 * The settings file in the fixture's scratch folder links the dialog to the history functions, so
 * the last test can fill it beforehand and read it afterwards.
 */
#include "editor/widgets/add_programs_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "foundation/stored_history.h"
#include "platform/testing/scratch_dir.h"
#include "ui/widgets/testing/dialog_driver.h"
#include "ui/widgets/testing/message_closer.h"

namespace {

// GoogleTest builds a new fixture object for each test, so histories saved by one test do not show
// up in another.
class AddProgramsDialogTest : public ::testing::Test {
 protected:
  QString Ini() const { return m_dir.Path(QStringLiteral("Korvane.ini")); }
  TScratchDir m_dir;
};

TEST_F(AddProgramsDialogTest, StoredBitsSurviveOkAndTheConditionsAddUp) {
  TAddProgramsDialog d(nullptr, Ini(), m_dir.path());
  // The braces fill Command, ErrorLevel and Wait in that order. The 5 in 0x2005 is the limit
  // edSeconds1 shows below; 0x2000 carries no limit, so the second group waits for the end.
  TExternalProg pre{QStringLiteral("/usr/bin/mount-backup"), 3, 0x2005};
  TExternalProg post{QStringLiteral("/usr/bin/report"), 0, 0x2000};
  int encrypt = 1;
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(pre, post, encrypt); },
      [](TAddProgramsDialog& w) {
        EXPECT_TRUE(Child<QGroupBox>(w, "gbPre")->isChecked());
        EXPECT_TRUE(Child<QRadioButton>(w, "rbWaitLimited1")->isChecked());
        EXPECT_EQ(Child<QSpinBox>(w, "edSeconds1")->value(), 5);
        EXPECT_TRUE(Child<QRadioButton>(w, "rbWaitEnd2")->isChecked());
        EXPECT_FALSE(Child<QSpinBox>(w, "edSeconds2")->isEnabled());
        EXPECT_EQ(Child<QSpinBox>(w, "edSeconds2")->value(), 5);
        EXPECT_EQ(Child<QSpinBox>(w, "edErrorLevel")->value(), 3);
        EXPECT_TRUE(Child<QCheckBox>(w, "cbEncrypt")->isChecked());
        Child<QCheckBox>(w, "cbCondition1")->click();  // "the backup had errors"
        Child<QCheckBox>(w, "cbCondition3")->click();  // "Accept any exit code of the program"
        Child<QCheckBox>(w, "cbEncrypt")->click();
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_EQ(pre, (TExternalProg{QStringLiteral("/usr/bin/mount-backup"), 3, 0x2005}));
  EXPECT_EQ(post.Wait, 0x2000u);
  // Conditions 1 and 3 turn the initial 0 into 10, which is 2 + 8 or (1 << 1) + (1 << 3).
  EXPECT_EQ(post.ErrorLevel, 10);
  EXPECT_EQ(encrypt, 0);
}

TEST_F(AddProgramsDialogTest, AnEmptyCommandIsSwitchedOffAndAPipeInAFileNameIsRefused) {
  TAddProgramsDialog d(nullptr, Ini(), m_dir.path());
  TExternalProg pre{QString(), 1, 0x2000};
  TExternalProg post{QString(), 0, 0};
  int encrypt = -1;
  TMessageCloser messages;
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(pre, post, encrypt); },
      [](TAddProgramsDialog& w) {
        EXPECT_FALSE(Child<QCheckBox>(w, "cbEncrypt")->isVisible());
        EXPECT_FALSE(w.TakeProgramFile(true, QStringLiteral("/opt/a|b.sh")));
        EXPECT_TRUE(w.TakeProgramFile(true, QStringLiteral("/opt/my tools/report.sh")));
        // The record came in with Wait 0, so the group is switched on here; that gives the 0x2000
        // expected below.
        Child<QGroupBox>(w, "gbPost")->setChecked(true);
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_TRUE(messages.saw(QStringLiteral("\"|\"")));
  EXPECT_EQ(pre.Wait, 0u);  // checked, but nothing to run
  EXPECT_EQ(post.Command, QStringLiteral("\"/opt/my tools/report.sh\""));
  EXPECT_EQ(post.Wait, 0x2000u);
  EXPECT_EQ(encrypt, -1);
}

TEST_F(AddProgramsDialogTest, TheHistoriesKeepTheirLengthsAndCancelChangesNothing) {
  QStringList stored;
  // With the new command on top there are 21 candidates, enough to show that each list is cut to
  // its own maximum.
  for (int i = 0; i < 20; ++i) stored << QStringLiteral("/bin/prog%1").arg(i);
  SaveHistoryFile(Ini(), QStringLiteral("PreCommands"), QStringLiteral("History"), true, 20, stored,
                  true);
  SaveHistoryFile(Ini(), QStringLiteral("PostCommands"), QStringLiteral("History"), true, 20,
                  stored, true);
  TExternalProg pre{QStringLiteral("/bin/new-before"), 1, 0x2000};
  TExternalProg post{QStringLiteral("\"/opt/my tools/after\""), 0, 0x2000};
  int encrypt = 0;
  {
    TAddProgramsDialog d(nullptr, Ini(), m_dir.path());
    EXPECT_TRUE(Drive(
        d, [&] { return d.Execute(pre, post, encrypt); },
        [](TAddProgramsDialog& w) { Child<QPushButton>(w, "btnOk")->click(); }));
  }
  QStringList before, after;
  // Reading with a limit of 50 leaves the cutting to the dialog: a list stored too long would be
  // seen here.
  LoadHistoryFile(Ini(), QStringLiteral("PreCommands"), QStringLiteral("History"), true, 50,
                  before);
  LoadHistoryFile(Ini(), QStringLiteral("PostCommands"), QStringLiteral("History"), true, 50,
                  after);
  EXPECT_EQ(before.size(), kPreHistoryMax);
  EXPECT_EQ(before.value(0), QStringLiteral("/bin/new-before"));
  EXPECT_EQ(after.size(), kPostHistoryMax);
  EXPECT_EQ(after.value(0), QStringLiteral("/opt/my tools/after"));  // without its quotes

  // Copied after the first OK, so the comparison covers the cancelled run alone.
  const TExternalProg kept = post;
  TAddProgramsDialog d(nullptr, Ini(), m_dir.path());
  EXPECT_FALSE(Drive(
      d, [&] { return d.Execute(pre, post, encrypt); },
      [](TAddProgramsDialog& w) {
        Child<QComboBox>(w, "cbPostCommand")->setEditText(QStringLiteral("/bin/other"));
        Child<QPushButton>(w, "btnCancel")->click();
      }));
  EXPECT_EQ(post, kept);
}

}  // namespace
