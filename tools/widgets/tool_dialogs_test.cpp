// The restore, verify and clean-up dialogs driven as a user would: each control's
// effect on the task file written (read back by Python's configparser after iconv),
// load, change, save and load again, the question about a changed task, the start's
// refusals, and the histories kept in the settings file across a restart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>

#include "foundation/program_state.h"
#include "platform/testing/qt_printers.h"
#include "task/protected_text.h"
#include "tests/support/widgets/widget_checks.h"
#include "tools/cleanup_task.h"
#include "tools/restore_task.h"
#include "tools/verify_task.h"
#include "tools/widgets/cleanup_dialog.h"
#include "tools/widgets/restore_dialog.h"
#include "tools/widgets/verify_dialog.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/testing/modal_answers.h"
#include "winsched/task_store.h"
#include "winsched/testing/fake_password_checker.h"
#include "winsched/testing/systemctl_stand_in.h"
#include "winsched/widgets/task_schedule_dialog.h"
#include "winsched/widgets/testing/modal_steps.h"

namespace {

using TKeys = std::map<QString, QString>;

// The keys of section in an INI file of any encoding, as configparser reads them.
TKeys ReadSection(const QString& file, const QString& section) {
  // The parser takes the text as it stands: no "%" interpolation, keys keep their letter case, and
  // a key given twice counts with its last value. A missing section prints nothing, so the caller
  // gets an empty map.
  const char* script =
      "import configparser, sys\n"
      "p = configparser.ConfigParser(interpolation=None, strict=False)\n"
      "p.optionxform = str\n"
      "p.read_string(sys.stdin.read())\n"
      "for k, v in (p[sys.argv[1]].items() if p.has_section(sys.argv[1]) else []):\n"
      "    print(k + '=' + v)\n";
  // The two programs form a pipe, iconv's output being Python's input. The link has to be set
  // before either of them starts.
  QProcess iconv, python;
  iconv.setStandardOutputProcess(&python);
  // The bytes FF FE at the start mark little-endian UTF-16. With the name "UTF-16" iconv reads
  // that mark and drops it, so it does not end up in front of the first section's name. A file
  // that cannot be opened goes down the UTF-8 branch.
  const bool bom = [&] {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(2) == QByteArray("\xFF\xFE", 2);
  }();
  iconv.start("/usr/bin/iconv", {"-f", bom ? "UTF-16" : "UTF-8", "-t", "UTF-8", file});
  python.start("/usr/bin/python3", {"-c", script, section});
  // Python reads to the end of its input, which comes when iconv has finished, hence this order of
  // waiting.
  EXPECT_TRUE(iconv.waitForFinished(30000));
  EXPECT_TRUE(python.waitForFinished(30000));
  TKeys keys;
  for (const QString& line :
       QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    // The first "=" parts key from value, so a value may hold more of them: "Filter=a=b" gives the
    // key "Filter" and the value "a=b".
    const qsizetype eq = line.indexOf('=');
    keys[line.left(eq)] = line.mid(eq + 1);
  }
  return keys;
}

// Looks through the dialog's whole tree of children for one with both this object name and this
// type. A miss records a failure with the name and returns null; the test is not stopped here, and
// the callers use the result unchecked.
template <class W>
W* Find(QWidget& dialog, const char* name) {
  W* w = dialog.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Chooses the entry text of a combo box as a user does (the activated signal).
void Choose(QWidget& dialog, const char* name, const QString& text) {
  // The text has to match an entry exactly, including its case. A failed check leaves this
  // function but not the calling test.
  auto* combo = Find<QComboBox>(dialog, name);
  const int index = combo->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  combo->setCurrentIndex(index);
  // Qt emits activated for a user's choice, not for setCurrentIndex, so a dialog that listens to
  // it would miss the change without this line.
  Q_EMIT combo->activated(index);
}

// Types text into a field (a combo box's edit field) as a user does.
void SetText(QWidget& dialog, const char* name, const QString& text) {
  // The combo box is tried first without a check, since the same helper serves history combos such
  // as "cbSource" and plain fields such as "edSpaceSize". A combo has to be editable, or it has no
  // line edit to type into.
  auto* combo = dialog.findChild<QComboBox*>(QString::fromLatin1(name));
  QLineEdit* edit = combo ? combo->lineEdit() : Find<QLineEdit>(dialog, name);
  edit->setText(text);
  // setText emits textChanged but not textEdited, which Qt keeps for a user's typing. The signal
  // is sent by hand so that code listening for user edits runs.
  Q_EMIT edit->textEdited(text);
}

// Works for push buttons, check boxes and radio buttons alike. A click flips a check box, so the
// result depends on its state before, and a disabled button ignores it.
void Click(QWidget& dialog, const char* name) { Find<QAbstractButton>(dialog, name)->click(); }

// One control's effect: what the user does and the keys it leaves in the task file.
struct TControlCase {
  // Names the case in failure messages and also its file, tasks/<what>.task, so it must be usable
  // as a file name.
  const char* what;
  std::function<void(QWidget&)> act;
  // The keys listed here are compared and the rest of the section is ignored, so a case names just
  // what its action should change.
  TKeys expected;
};

// Gives a test its own temporary folder and a program state whose paths all lie in it. googletest
// builds a new fixture for each test, so no settings, histories or tasks pass from one to the
// next.
class ToolDialogs : public testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion in SetUp keeps the test's body from running, so no test works on folders
    // that could not be made.
    ASSERT_TRUE(m_dir.isValid());
    for (const char* d : {"settings", "tasks", "bk", "out", "docs"})
      ASSERT_TRUE(QDir().mkpath(Path(d)));
    m_state.SettingsFolder = Path("settings/");
    // Only the folder is made here, not the file, so a test that reads the settings starts with
    // none stored.
    m_state.SettingsFileName = Path("settings/Korvane.ini");
    m_state.DocumentsFolder = Path("docs/");
    m_state.TaskFolder = Path("tasks/");
    m_state.TempFolder = m_state.DefaultTempFolder = Path("settings/");
  }
  QString Path(const QString& rel) const { return m_dir.path() + "/" + rel; }
  // Runs the cases on fresh dialogs showing a new task, each saved to its own file.
  template <class D, class T>
  void RunCases(const std::vector<TControlCase>& cases, const T& start, const QString& section) {
    // A new dialog for each case keeps one case's clicks out of the next one's file. A failed
    // ASSERT ends the loop and skips the remaining cases, while a wrong value is reported and the
    // loop goes on.
    for (const TControlCase& c : cases) {
      D dialog(m_state);
      dialog.ShowNewTask(start);
      c.act(dialog);
      const QString file = Path(QString("tasks/%1.task").arg(c.what));
      ASSERT_TRUE(dialog.SaveTaskTo(file)) << c.what;
      const TKeys keys = ReadSection(file, section);
      for (const auto& [key, value] : c.expected) {
        // Looking the key up with find tells a key that was not written from one written with an
        // empty value; operator[] would make the two look alike.
        const auto found = keys.find(key);
        ASSERT_NE(found, keys.end()) << c.what << ": " << key.toStdString();
        EXPECT_EQ(found->second, value) << c.what << ": " << key.toStdString();
      }
    }
  }

  QTemporaryDir m_dir;
  TProgramState m_state;
};

TEST_F(ToolDialogs, EachRestoreControlWritesItsKey) {
  TRestoreTask start = DefaultRestoreTask(m_state.ProgramSettings, QDate::currentDate());
  start.Source = Path("bk");
  // Starting from the source directory gives the "selected" and "zip" cases something to change:
  // both expect Origin to become 0.
  start.Origin = true;
  const QString out = Path("out");
  const QString zip = Path("bk/set.zip");
  RunCases<TRestoreDialog>(
      {
          {"source", [&](QWidget& d) { SetText(d, "cbSource", out); }, {{"Source", out}}},
          {"selected",
           [&](QWidget& d) {
             Click(d, "rbSelected");
             SetText(d, "cbDest", out);
           },
           {{"Origin", "0"}, {"DestDir", out}}},
          {"overwrite", [](QWidget& d) { Click(d, "rbOverwriteAll"); }, {{"Overwrite", "0"}}},
          {"age",
           [](QWidget& d) {
             // The age panel hands over a mode, a count and a date, with no separate unit, so the
             // mode covers kind and unit together. "All newer than" with weeks gives Mode 6, and
             // the 3 goes to TimeCount unchanged.
             Choose(d, "cbAgeMode", "All newer than");
             Choose(d, "cbUnit", "weeks");
             Find<QSpinBox>(d, "edCount")->setValue(3);
           },
           {{"Mode", "6"}, {"TimeCount", "3"}}},
          {"zip",
           [&](QWidget& d) {
             // Nothing here clicks "rbSelected", yet Origin is expected to be 0: choosing a single
             // archive moves the target to a selected directory by itself.
             SetText(d, "cbSource", zip);
             Click(d, "rbSingleZip");
           },
           {{"RestoreMode", "2"}, {"Origin", "0"}}},
          {"options",
           [](QWidget& d) {
             // The clicks flip the boxes from their state in a default task. CreationTime comes
             // out as 0 because its box starts ticked, and the unpack box writes 3 rather than 1.
             for (const char* n : {"cbPermissions", "cbEmptyDirs", "cbArchBit", "cbSync",
                                   "cbUnpackZip", "cbNoDecrypt", "cbCreationTime"})
               Click(d, n);
           },
           {{"CopyPermissions", "1"},
            {"EmptyDirs", "1"},
            {"ArchBit", "1"},
            {"SyncMode", "1"},
            {"UnCompress", "3"},
            {"NoDecrypt", "1"},
            {"CreationTime", "0"}}},
          {"security",
           [](QWidget& d) { Find<QGroupBox>(d, "gbSecCopies")->setChecked(true); },
           {{"SecurityCopies", "1"}, {"BakDirs", "0"}, {"BakFiles", "0"}}},
      },
      start, "Restore");
}

// Works like the restore cases, on the section "Verify". The kind of backup is stored here under
// VerifyMode, where the restore task uses RestoreMode.
TEST_F(ToolDialogs, EachVerifyControlWritesItsKey) {
  TVerifyTask start = DefaultVerifyTask(m_state.ProgramSettings, QDate::currentDate(), 1);
  start.Source = Path("bk");
  const QString ref = Path("out");
  RunCases<TVerifyDialog>(
      {
          {"location", [&](QWidget& d) { SetText(d, "cbSource", ref); }, {{"Source", ref}}},
          {"reference",
           [&](QWidget& d) {
             Click(d, "rbSelected");
             SetText(d, "cbDest", ref);
           },
           {{"Origin", "0"}, {"DestDir", ref}}},
          {"age", [](QWidget& d) { Choose(d, "cbAgeMode", "Only this date"); }, {{"Mode", "11"}}},
          {"older",
           [](QWidget& d) {
             // Only the kind and the unit are chosen, so TimeCount 1 is the count the new task
             // came with. Years with "All older than" give Mode 9.
             Choose(d, "cbAgeMode", "All older than");
             Choose(d, "cbUnit", "years");
           },
           {{"Mode", "9"}, {"TimeCount", "1"}}},
          {"options",
           [](QWidget& d) {
             // This box starts ticked, so the click writes UnCompress 0.
             Click(d, "cbUnCompress");
             Click(d, "cbNoDecrypt");
           },
           {{"UnCompress", "0"}, {"NoDecrypt", "1"}}},
          {"zip",
           [&](QWidget& d) {
             // As with the restore dialog's single archive, choosing zip archives per directory is
             // expected to leave Origin at 0 without a click on "rbSelected".
             SetText(d, "cbSource", Path("bk/a.zip"));
             Click(d, "rbZipPerDir");
           },
           {{"VerifyMode", "1"}, {"Origin", "0"}}},
      },
      start, "Verify");
}

TEST_F(ToolDialogs, EachCleanupControlWritesItsKey) {
  TCleanupTask start = DefaultCleanupTask(m_state.ProgramSettings, QDate::currentDate());
  start.Directory = Path("bk");
  // Takes the place of the file type dialog: it fills in the list and returns true, as OK would,
  // so the click in the "types" case needs no window to be answered.
  const auto types = [](QString& list) {
    list = "tmp,bak";
    return true;
  };
  RunCases<TCleanUpDialog>(
      {
          {"folder",
           [&](QWidget& d) { SetText(d, "cbSource", Path("out")); },
           {{"Directory", Path("out")}}},
          {"subject", [](QWidget& d) { Click(d, "rbRootDirs"); }, {{"Subject", "1"}}},
          {"age",
           [](QWidget& d) {
             // The clean-up numbers its modes differently from restore and verify. "All older
             // than" with months is 3 here, and 6 means "All since", whereas in a restore task 6
             // is "All newer than" with weeks. A mode must not be carried from one kind of task to
             // another.
             Choose(d, "cbAgeMode", "All older than");
             Choose(d, "cbUnit", "months");
             Find<QSpinBox>(d, "edCount")->setValue(6);
           },
           {{"Mode", "3"}, {"TimeCount", "6"}}},
          {"since", [](QWidget& d) { Choose(d, "cbAgeMode", "All since"); }, {{"Mode", "6"}}},
          {"types",
           [&](QWidget& d) {
             // The cast holds because RunCases is called with TCleanUpDialog, so the widget handed
             // to the action is of that type. EditTypes has to be set before the click that calls
             // it.
             static_cast<TCleanUpDialog&>(d).EditTypes = types;
             Click(d, "rbTypesExcept");
           },
           {{"Types", "2"}, {"TypeList", "tmp,bak"}}},
          {"examine",
           [](QWidget& d) {
             Click(d, "cbCompressed");
             Click(d, "cbIgnoreEnc");
           },
           {{"Compressed", "0"}, {"IgnoreEnc", "0"}}},
          {"space",
           [](QWidget& d) {
             // The typed size is expected in the file digit for digit. Sync is checked as well, to
             // show that the free space choice leaves no synchronisation set.
             Click(d, "cbFreeSpace");
             SetText(d, "edSpaceSize", "2097152");
           },
           {{"FreeSpace", "1"}, {"SpaceSize", "2097152"}, {"Sync", "0"}}},
          {"sync",
           [&](QWidget& d) {
             Click(d, "rbSyncFolder");
             SetText(d, "cbSyncDir", Path("out"));
           },
           {{"Sync", "2"}, {"SyncDir", Path("out")}}},
          {"secage",
           [](QWidget& d) {
             // The tick, the unit and the count are packed into one number: 0x10000 + 0x2000 + 2 =
             // 73730, written in decimal. The count 2 is the lowest part.
             Click(d, "rbSecCopies");
             Click(d, "cbSecAge");
             Find<QSpinBox>(d, "edSecAge")->setValue(2);
             Choose(d, "cbSecAgeUnit", "years");
           },
           {{"Subject", "2"}, {"SecOptions", QString::number(0x10000 | 0x2000 | 2)}}},
          // Retaining empty folders retains the root too.
          {"retain",
           [](QWidget& d) {
             // The box and the keys have opposite senses: ticking "retain" writes 0 to EmptyDirs
             // and EmptyRoot.
             Click(d, "cbRetainEmpty");
             Click(d, "cbRecycle");
           },
           {{"EmptyDirs", "0"}, {"EmptyRoot", "0"}, {"UseRecycler", "1"}}},
      },
      start, "Cleanup");
}

// Checks the round trip by comparing whole sections, so a key that a dialog drops, resets or fails
// to read shows up without being named here. The restore dialog is taken through a change as well;
// the other two are loaded and saved once.
TEST_F(ToolDialogs, ATaskLoadedChangedSavedAndLoadedAgainKeepsEveryKey) {
  // A fixed date in the past makes a dialog that put today's date in its place show up as a
  // difference.
  TRestoreTask task = DefaultRestoreTask(m_state.ProgramSettings, QDate(2025, 2, 3));
  task.Source = Path("bk");
  task.DestDir = Path("out");
  task.Overwrite = kOverwriteAll;
  task.AgeMode = 7;
  task.TimeCount = 4;
  task.DefPwd = "secret";
  task.UserAccount = "me";
  task.UserPwd = "pw";
  task.Regular = true;
  task.FilterMode = TFilterMode::fmInclude;
  task.Filter = "^a.*";
  task.DeltaTime = 9;
  const QString first = Path("tasks/first.rsj");
  SaveRestoreTask(first, task);

  TRestoreDialog dialog(m_state);
  dialog.LoadTaskFrom(first);
  // Filling the controls from a file must not count as a change by the user.
  EXPECT_EQ(dialog.EditStatusForTests(), TEditStatus::esSaved);
  const QString second = Path("tasks/second.rsj");
  ASSERT_TRUE(dialog.SaveTaskTo(second));
  // Stored passwords are protected anew at every save: compared unprotected.
  const auto unprotected = [](TKeys keys) {
    // The map is taken by value, so the caller's copy stays as read. A section without the key
    // gets an empty one, which happens on both sides of a comparison and so does not upset it.
    keys["Password"] = UnprotectPassword(keys["Password"]);
    return keys;
  };
  // a is unprotected at once, but b is kept as read for the next check, which needs the stored
  // form to show that the password is not written in plain text.
  TKeys a = unprotected(ReadSection(first, "Restore")), b = ReadSection(second, "Restore");
  EXPECT_NE(b["Password"], "secret");
  b = unprotected(b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(b["Password"], "secret");
  EXPECT_EQ(unprotected(ReadSection(first, "User")), unprotected(ReadSection(second, "User")));

  // One click has to do two things: mark the task changed and enable the save button.
  Click(dialog, "cbEmptyDirs");
  EXPECT_EQ(dialog.EditStatusForTests(), TEditStatus::esChanged);
  EXPECT_TRUE(Find<QPushButton>(dialog, "bbSave")->isEnabled());
  // SaveTaskTo made second the dialog's own file, so saving without a name goes there, as the
  // dialog loaded from it below confirms.
  ASSERT_TRUE(dialog.SaveTask());  // the named task
  EXPECT_FALSE(Find<QPushButton>(dialog, "bbSave")->isEnabled());
  TRestoreDialog again(m_state);
  again.LoadTaskFrom(second);
  EXPECT_TRUE(Find<QCheckBox>(again, "cbEmptyDirs")->isChecked());
  b = unprotected(ReadSection(second, "Restore"));
  // EmptyDirs is the one key meant to differ after the click. With it taken out of both maps, the
  // rest must still equal the first file.
  b.erase("EmptyDirs");
  a.erase("EmptyDirs");
  EXPECT_EQ(a, b);

  // The verify and clean-up dialogs keep their keys alike.
  TVerifyTask verify = DefaultVerifyTask(m_state.ProgramSettings, QDate(2025, 2, 3), 3);
  verify.Source = Path("bk");
  verify.Origin = false;
  verify.DestDir = Path("out");
  // In the verify cases above 11 is "Only this date", which needs no count. The 2 in TimeCount
  // must survive all the same, although the chosen kind does not use it.
  verify.AgeMode = 11;
  verify.TimeCount = 2;
  QString error;
  ASSERT_TRUE(SaveVerifyTask(Path("tasks/v1.vfj"), verify, error));
  TVerifyDialog verifyDialog(m_state);
  verifyDialog.LoadTaskFrom(Path("tasks/v1.vfj"));
  ASSERT_TRUE(verifyDialog.SaveTaskTo(Path("tasks/v2.vfj")));
  EXPECT_EQ(ReadSection(Path("tasks/v1.vfj"), "Verify"),
            ReadSection(Path("tasks/v2.vfj"), "Verify"));
  TCleanupTask clean = DefaultCleanupTask(m_state.ProgramSettings, QDate(2025, 2, 3));
  clean.Directory = Path("bk");
  clean.Subject = kCleanSecurityCopies;
  // Packs the three values into the single number kept under SecOptions; the dialog has to take it
  // apart for its controls and put the same number together again.
  clean.SecOptions = EncodeSecOptions({3, 2, true});
  clean.SyncMode = kCleanSyncOrigin;
  ASSERT_TRUE(SaveCleanupTask(Path("tasks/c1.cuj"), clean, error));
  TCleanUpDialog cleanDialog(m_state);
  cleanDialog.LoadTaskFrom(Path("tasks/c1.cuj"));
  ASSERT_TRUE(cleanDialog.SaveTaskTo(Path("tasks/c2.cuj")));
  EXPECT_EQ(ReadSection(Path("tasks/c1.cuj"), "Cleanup"),
            ReadSection(Path("tasks/c2.cuj"), "Cleanup"));
}

// A saved task is written whole beside the old file and renamed over it: another name of
// the old file still shows the old task, and no partial file is left behind.
TEST_F(ToolDialogs, ASavedTaskReplacesTheOldFileWhole) {
  // Both names lead to the same file at first. Writing into that file would change what both show,
  // so the test tells replacing from overwriting by the source folder found under "old-name".
  TRestoreTask task = DefaultRestoreTask(m_state.ProgramSettings, QDate::currentDate());
  task.Source = Path("bk");
  const QString file = Path("tasks/t.rsj");
  SaveRestoreTask(file, task);
  // A second (hard) link to the old file.
  ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                   QFile::encodeName(Path("tasks/old-name")).constData()),
            0);
  TRestoreDialog dialog(m_state);
  dialog.LoadTaskFrom(file);
  SetText(dialog, "cbSource", Path("out"));
  ASSERT_TRUE(dialog.SaveTask());
  EXPECT_EQ(ReadSection(file, "Restore")["Source"], Path("out"));
  EXPECT_EQ(ReadSection(Path("tasks/old-name"), "Restore")["Source"], Path("bk"));
  // The list comes sorted by name, which fixes the order of the two expected entries.
  EXPECT_EQ(QDir(Path("tasks")).entryList(QDir::Files), QStringList({"old-name", "t.rsj"}));
}

// Goes through the three answers to the question: Cancel keeps the window open, No closes it and
// leaves the file alone, Yes saves first. The last part does the same for a task that has no file
// yet.
TEST_F(ToolDialogs, AChangedTaskIsOfferedForSavingBeforeTheWindowCloses) {
  TRestoreTask task = DefaultRestoreTask(m_state.ProgramSettings, QDate::currentDate());
  task.Source = Path("bk");
  const QString file = Path("tasks/t.rsj");
  SaveRestoreTask(file, task);
  TRestoreDialog dialog(m_state);
  dialog.LoadTaskFrom(file);
  dialog.show();
  // The history taking the field's text in (as when it loses the focus) changes nothing.
  Find<THistoryCombo>(dialog, "cbSource")->AddItem(Path("bk"));
  // The history sets the field's text itself, and the dialog must not take that for an edit, or a
  // loaded task would be asked about although the user did nothing.
  EXPECT_EQ(dialog.EditStatusForTests(), TEditStatus::esSaved);
  Click(dialog, "cbArchBit");
  {
    // The answers have to be in place before the click, because the question blocks until it is
    // answered. The block ends their life, so the next one starts with its own answers and an
    // empty list of texts.
    TModalAnswers answers({"Cancel"});
    Click(dialog, "bbClose");
    EXPECT_EQ(answers.texts, QStringList({"Save changed task to \"" + file + "\"?"}));
    EXPECT_TRUE(dialog.isVisible());
  }
  {
    TModalAnswers answers({"No"});
    Click(dialog, "bbClose");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(ReadSection(file, "Restore")["ArchBit"], "0");
  }
  // Loading brings ArchBit 0 back from the file, so the next click turns the box on and Yes has a
  // 1 to write.
  dialog.LoadTaskFrom(file);
  dialog.show();
  Click(dialog, "cbArchBit");
  {
    TModalAnswers answers({"Yes"});
    Click(dialog, "bbClose");
    EXPECT_EQ(answers.texts.size(), 1);
    EXPECT_EQ(ReadSection(file, "Restore")["ArchBit"], "1");
  }
  // An unnamed task is asked about by the tool's save title; Yes asks for a name.
  TCleanUpDialog clean(m_state);
  clean.ShowNewTask(DefaultCleanupTask(m_state.ProgramSettings, QDate::currentDate()));
  clean.show();
  Click(clean, "cbRecycle");
  const QString named = Path("tasks/named");
  // Stands in for the file dialog and checks that it is opened for saving, under the tool's own
  // title.
  clean.ChooseFile = [&](const QString& title, const QString&, const QString&, bool save) {
    EXPECT_EQ(title, "Save cleanup task");
    EXPECT_TRUE(save);
    return named;
  };
  TModalAnswers answers({"Yes"});
  Click(clean, "bbClose");
  EXPECT_EQ(answers.texts, QStringList({"Save cleanup task?"}));
  // The chosen name had no extension, so the dialog added its own: "tasks/named" became
  // "tasks/named.cuj".
  EXPECT_EQ(ReadSection(named + ".cuj", "Cleanup")["UseRecycler"], "1");
}

// Separates the two ways in: OpenTask and SaveTaskAs, which the user starts in the dialog, report
// the file through TaskListed, while LoadTaskFrom does not.
TEST_F(ToolDialogs, ATaskLoadedOrSavedByTheUserJoinsTheMainWindowsList) {
  TVerifyTask task = DefaultVerifyTask(m_state.ProgramSettings, QDate::currentDate(), 0);
  QString error;
  ASSERT_TRUE(SaveVerifyTask(Path("tasks/old.vfj"), task, error)) << error.toStdString();
  TVerifyDialog dialog(m_state);
  QStringList listed;
  dialog.TaskListed = [&](const QString& file) { listed << file; };
  QString chosen = Path("tasks/old.vfj");
  // chosen is captured by reference, so the same function gives the old file for opening and,
  // after the assignment below, the new name for saving.
  dialog.ChooseFile = [&](const QString&, const QString&, const QString&, bool) { return chosen; };
  ASSERT_TRUE(dialog.OpenTask());
  chosen = Path("tasks/new");
  ASSERT_TRUE(dialog.SaveTaskAs());
  // A task the main window opened itself is on its list already.
  dialog.LoadTaskFrom(Path("tasks/old.vfj"));
  // Comparing the whole list also checks the order and that nothing was reported twice.
  // "tasks/new" is listed with the extension added, as the file is named on disk.
  EXPECT_EQ(listed, QStringList({Path("tasks/old.vfj"), Path("tasks/new.vfj")}));
}

TEST_F(ToolDialogs, AStartWithoutWhatItNeedsIsRefusedWithItsMessage) {
  TRestoreDialog restore(m_state);
  restore.ShowNewTask(DefaultRestoreTask(m_state.ProgramSettings, QDate::currentDate()));
  TVerifyDialog verify(m_state);
  verify.ShowNewTask(DefaultVerifyTask(m_state.ProgramSettings, QDate::currentDate(), 0));
  TCleanUpDialog clean(m_state);
  clean.ShowNewTask(DefaultCleanupTask(m_state.ProgramSettings, QDate::currentDate()));
  // No answers are prepared, but the object has to exist before the first start: it deals with the
  // message boxes and keeps their texts in order.
  TModalAnswers answers;
  int afterRun = 0;
  // The first round starts three new tasks with nothing filled in, which gives the first three
  // messages in the order of this list.
  for (TToolTaskDialog* d : std::initializer_list<TToolTaskDialog*>{&restore, &verify, &clean}) {
    d->AfterRun = [&](TBuResult) { ++afterRun; };
    Click(*d, "bbtStart");
  }
  // The second round supplies the source but leaves the selected directory empty, so the check
  // that follows the one for the source is reached. The clean-up has no second round.
  SetText(restore, "cbSource", Path("bk"));
  Click(restore, "rbSelected");
  Click(restore, "bbtStart");
  SetText(verify, "cbSource", Path("bk"));
  Click(verify, "rbSelected");
  Click(verify, "bbtStart");
  EXPECT_EQ(answers.texts,
            QStringList({"Please select the location from which to restore files!",
                         "Please specify the directory to be verified!", "No directory specified!",
                         "Please specify the directory you want to restore",
                         "Please specify the directory used for verification!"}));
  // A refusal comes before the run, so AfterRun must not have been called by any of the five
  // starts.
  EXPECT_EQ(afterRun, 0);
  // A start marks a new task changed.
  EXPECT_EQ(clean.EditStatusForTests(), TEditStatus::esChanged);
}

// Starts with a task whose source is a server, switches to local and back, and checks what is
// enabled or hidden on the way. The dialog must be shown first, since isVisible is false for the
// children of a hidden window.
TEST_F(ToolDialogs, AServerSourceSwitchesTheControlsAndNeedsItsSettings) {
  TRestoreTask task = DefaultRestoreTask(m_state.ProgramSettings, QDate::currentDate());
  task.FtpBackup = true;
  task.FtpPar.Host = "ftp.example.test";
  SaveRestoreTask(Path("tasks/f.rsj"), task);
  TRestoreDialog dialog(m_state);
  dialog.LoadTaskFrom(Path("tasks/f.rsj"));
  dialog.show();
  EXPECT_TRUE(Find<QRadioButton>(dialog, "rbFtp")->isChecked());
  EXPECT_TRUE(Find<QLineEdit>(dialog, "edFtp")->isVisible());
  EXPECT_FALSE(Find<QRadioButton>(dialog, "rbSingleZip")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>(dialog, "cbSync")->isVisible());
  EXPECT_FALSE(Find<QGroupBox>(dialog, "gbSecCopies")->isVisible());
  Click(dialog, "rbLocal");
  EXPECT_TRUE(Find<QRadioButton>(dialog, "rbSingleZip")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>(dialog, "cbSync")->isVisible());
  // Without confirmed server settings the source stays local.
  int asked = 0;
  // The first call returns 1 > 1, false, as if the settings were cancelled; the second returns 2 >
  // 1, true. The first click on "rbFtp" must therefore fall back to "rbLocal", and the second one
  // holds.
  dialog.EditFtp = [&](TFtpParams&) { return ++asked > 1; };
  Click(dialog, "rbFtp");
  EXPECT_TRUE(Find<QRadioButton>(dialog, "rbLocal")->isChecked());
  Click(dialog, "rbFtp");
  EXPECT_TRUE(Find<QRadioButton>(dialog, "rbFtp")->isChecked());
  // Nothing in this test clicked the box, which is off in a default task; with a server as the
  // source it is ticked without the user.
  EXPECT_TRUE(Find<QCheckBox>(dialog, "cbArchBit")->isChecked());
  dialog.SaveTaskTo(Path("tasks/g.rsj"));
  EXPECT_EQ(ReadSection(Path("tasks/g.rsj"), "Restore")["FtpBackup"], "1");
  TModalAnswers closeWithoutAsking;
  dialog.reject();
}

// Follows what a dialog keeps between two lives: its histories in sections of their own, such as
// "RSource", and its last settings in a section named after the tool. The settings are written on
// destruction, so the dialogs live in blocks and the file is read after these end.
TEST_F(ToolDialogs, TheHistoriesAndSettingsOfADialogOutliveIt) {
  const QString ini = m_state.SettingsFileName;
  // Changes made without a task file are not kept as one.
  TModalAnswers answers({"No", "No", "No"});
  {
    TRestoreDialog dialog(m_state);
    dialog.Init(ini);
    SetText(dialog, "cbSource", Path("bk"));
    Click(dialog, "rbSelected");
    SetText(dialog, "cbDest", Path("out"));
    dialog.reject();
  }  // destroyed: writes its settings
  EXPECT_EQ(ReadSection(ini, "RSource")["History0"], Path("bk"));
  EXPECT_EQ(ReadSection(ini, "RDestination")["History0"], Path("out"));
  // The shown settings go into the settings file under the same section name that a task file
  // uses.
  EXPECT_EQ(ReadSection(ini, "Restore")["Source"], Path("bk"));
  TRestoreDialog again(m_state);
  again.Init(ini);
  EXPECT_EQ(Find<QComboBox>(again, "cbSource")->currentText(), Path("bk"));
  EXPECT_TRUE(Find<THistoryCombo>(again, "cbDest")->HistoryList().Entries().contains(Path("out")));
  EXPECT_TRUE(Find<QRadioButton>(again, "rbOverwriteOlder")->isChecked());

  // A loaded task does not become the dialog's own settings.
  TCleanupTask task = DefaultCleanupTask(m_state.ProgramSettings, QDate::currentDate());
  task.Directory = Path("bk");
  task.Subject = kCleanRootDirs;
  QString error;
  ASSERT_TRUE(SaveCleanupTask(Path("tasks/c.cuj"), task, error));
  {
    TCleanUpDialog clean(m_state);
    clean.Init(ini);
    clean.LoadTaskFrom(Path("tasks/c.cuj"));
    EXPECT_TRUE(Find<QRadioButton>(clean, "rbRootDirs")->isChecked());
    clean.reject();
    // Closing puts the dialog's own settings back in place of the loaded task, which had
    // "rbRootDirs" chosen. The edit after this line therefore belongs to the dialog, not to the
    // task.
    EXPECT_TRUE(Find<QRadioButton>(clean, "rbFiles")->isChecked());
    SetText(clean, "cbSyncDir", Path("out"));
    clean.reject();
  }
  // The loaded task had the root directories, Subject 1. The 0 stored here shows that it did not
  // get into the settings.
  EXPECT_EQ(ReadSection(ini, "Cleanup")["Subject"], "0");
  EXPECT_EQ(ReadSection(ini, "CSyncDir")["History0"], Path("out"));
  {
    TVerifyDialog verify(m_state);
    verify.Init(ini);
    SetText(verify, "cbSource", Path("bk"));
    verify.reject();
  }
  EXPECT_EQ(ReadSection(ini, "VSource")["History0"], Path("bk"));
}

// A clean-up of the security copies set up by keys alone, as in a window with nothing
// but the keyboard: the folder typed into the field after its kind, the kind of what is
// deleted by its letter, the age from the field after that kind ("All", the first).
TEST_F(ToolDialogs, ACleanupIsSetUpByKeysAlone) {
  TCleanUpDialog dialog(m_state);
  dialog.ShowNewTask(DefaultCleanupTask(m_state.ProgramSettings, QDate::currentDate()));
  // Keys go to the widget with the focus, and without an active window there is none to send them
  // to.
  ASSERT_TRUE(ActivateWindow(dialog));
  // Two controls with the same letter would make Qt move the focus between them without a click,
  // so the Alt keys below rely on this.
  EXPECT_EQ(ClashingAccelerators(dialog), QStringList());
  // The focus is looked up anew at each press, so a key goes wherever the one before it led.
  const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  };
  // A letter gives its control the focus at once and clicks it a moment later.
  const auto checked = [&](const char* name) {
    auto* radio = Find<QRadioButton>(dialog, name);
    // Waits in steps of 10 ms, at most 500 of them or about 5 seconds, and stops as soon as the
    // button is checked. qWait keeps the event loop running, without which the delayed click would
    // not arrive.
    for (int round = 0; round < 500 && !radio->isChecked(); ++round) QTest::qWait(10);
    return radio->isChecked();
  };
  press(Qt::Key_L, Qt::AltModifier);
  ASSERT_TRUE(checked("rbLocal"));
  press(Qt::Key_Tab);
  // Selects what the folder field holds, so that the typed path replaces it instead of being added
  // to it.
  press(Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), Path("bk"));
  // Two kinds are chosen one after the other; the saved Subject 2 shows that the later one counts.
  press(Qt::Key_R, Qt::AltModifier);
  ASSERT_TRUE(checked("rbRootDirs"));
  press(Qt::Key_B, Qt::AltModifier);
  ASSERT_TRUE(checked("rbSecCopies"));
  press(Qt::Key_Tab);
  // Home selects the first entry of the age list, "All", which is saved as Mode 0.
  press(Qt::Key_Home);
  const QString file = Path("tasks/keys.cuj");
  ASSERT_TRUE(dialog.SaveTaskTo(file));
  const TKeys keys = ReadSection(file, "Cleanup");
  EXPECT_EQ(keys.at("Directory"), Path("bk"));
  EXPECT_EQ(keys.at("Subject"), "2");
  EXPECT_EQ(keys.at("Mode"), "0");
}

// "Scheduled tasks", the same in the dialog wherever it was opened from: the shown
// settings are saved first when the user keeps them (a new task through Save as), or
// another task is loaded; the scheduled task made then runs that file. Where scheduled
// tasks are not available the button is off and says so.
TEST_F(ToolDialogs, ScheduledTasksScheduleTheSavedOrLoadedTask) {
  TSystemCtlStandIn systemctl;
  TFakePasswordChecker checker;
  TTaskStore store({Path("store"), Path("units"), QStringLiteral("/bin/true")}, checker);
  TWinTaskScheduler scheduler(store);
  ASSERT_EQ(scheduler.Init(), 0);
  // The schedule dialog is reached through a function and outlives this test, while the scheduler
  // is a local object. The pointer is therefore taken back with nullptr further down.
  TaskScheduleDialog().InitTaskScheduler(&scheduler);
  TVerifyTask other = DefaultVerifyTask(m_state.ProgramSettings, QDate::currentDate(), 0);
  QString error;
  ASSERT_TRUE(SaveVerifyTask(Path("tasks/other.vfj"), other, error)) << error.toStdString();
  struct Case {
    const char* answer;
    const char* chosen;     // what the file dialog gives
    const char* scheduled;  // the task file the scheduled task runs
  } const cases[] = {{"Yes", "tasks/shown", "shown.vfj"}, {"No", "tasks/other.vfj", "other.vfj"}};
  for (const Case& c : cases) {
    TVerifyDialog dialog(m_state);
    dialog.TaskFolder = Path("tasks/");
    TVerifyTask shown = DefaultVerifyTask(m_state.ProgramSettings, QDate::currentDate(), 0);
    shown.Source = Path("bk");
    dialog.ShowNewTask(shown);
    dialog.ChooseFile = [&](const QString&, const QString&, const QString&, bool) {
      return Path(c.chosen);
    };
    {
      // The steps are used up in the order in which the windows open: the question about the
      // current settings, a window closed with OK, then the wizard that makes the scheduled task.
      TModalSteps modal({TModalSteps::Press(QString::fromLatin1(c.answer)),
                         TModalSteps::Press(QStringLiteral("OK")), TModalSteps::FinishWizard()});
      Find<QPushButton>(dialog, "bbSchedule")->click();
      ASSERT_FALSE(modal.seen.isEmpty()) << c.answer;
      EXPECT_TRUE(modal.seen[0].contains("Use current settings?")) << modal.seen[0].toStdString();
    }
    // The extension is added just when it is missing: "tasks/shown" becomes "tasks/shown.vfj", and
    // "tasks/other.vfj" stays as it is.
    EXPECT_EQ(dialog.TaskFile(),
              Path(c.chosen).endsWith(".vfj") ? Path(c.chosen) : Path(c.chosen) + ".vfj");
    ASSERT_EQ(scheduler.TaskFolder()->TaskCount(), 1) << c.answer;
    const QString arguments = scheduler.TaskFolder()->Tasks(0).Definition().Actions(0).Arguments();
    EXPECT_TRUE(arguments.contains(QStringLiteral("-verify"))) << arguments.toStdString();
    EXPECT_TRUE(arguments.contains(QString::fromLatin1(c.scheduled))) << arguments.toStdString();
    // Removes the scheduled task again, so that the count of 1 also holds in the next round and
    // the 0 expected after the loop is meaningful.
    EXPECT_TRUE(scheduler.TaskFolder()->DeleteTask(scheduler.TaskFolder()->Tasks(0).TaskName()));
  }
  // The user closes the question: nothing is saved, nothing scheduled.
  {
    TVerifyDialog dialog(m_state);
    // A usable name is on offer, so the missing file below shows that the dialog did not go on to
    // save once the question was closed.
    dialog.ChooseFile = [&](const QString&, const QString&, const QString&, bool) {
      return Path("tasks/never");
    };
    TModalSteps modal;
    Find<QPushButton>(dialog, "bbSchedule")->click();
    EXPECT_FALSE(QFile::exists(Path("tasks/never.vfj")));
    EXPECT_EQ(scheduler.TaskFolder()->TaskCount(), 0);
  }
  TaskScheduleDialog().InitTaskScheduler(nullptr);

  TVerifyDialog dialog(m_state);
  dialog.SchedulingAvailable = [] { return false; };
  // Starts as true and the hint as empty, so the checks below fail if the step in the window does
  // not run.
  bool enabled = true;
  QString hint;
  TModalSteps modal({[&](QWidget& w) {
    enabled = Find<QPushButton>(w, "bbSchedule")->isEnabled();
    hint = Find<QPushButton>(w, "bbSchedule")->toolTip();
    w.close();
  }});
  // Shows the dialog and returns after it is closed, so the button has to be looked at from the
  // step above, which also closes the window.
  dialog.VerifyTask(Path("tasks/other.vfj"));
  EXPECT_FALSE(enabled);
  EXPECT_EQ(hint, QStringLiteral("Scheduled tasks are not available on this computer!"));
}

}  // namespace
