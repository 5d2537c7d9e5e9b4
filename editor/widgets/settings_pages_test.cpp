// The editor's settings pages driven as a user drives them: each control's effect on the
// task file written (read back by an independent reader), what a refused or cancelled
// question leaves, and a task made only through the pages backed up by korvane -force.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>

#include "editor/editor_keys.h"
#include "editor/testing/task_read_back.h"
#include "editor/widgets/dest_panel.h"
#include "editor/widgets/options_panel.h"
#include "editor/widgets/testing/backup_form_fixture.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"

namespace {

// A task of both sources into dst (all their files), written without compression.
class SettingsPagesTest : public TBackupFormFixture {
 public:
  void SetUp() override {
    TBackupFormFixture::SetUp();
    QByteArray text = TaskText(Path("dst"), {{Path("src/a"), true}, {Path("src/b"), true}});
    text.replace("[Global]\n", "[Global]\nCompress=0\n");
    // Each source takes all its types.
    text.replace("Enabled=1\n", "Enabled=1\nBackupMode=1\n");
    ASSERT_TRUE(dir.Write("tasks/t.buj", text));
    Open(Path("tasks/t.buj"));
  }
  void ShowPage(int page) { Child<QTabWidget>("pcMain")->setCurrentIndex(page); }
  void Tick(const char* name) {
    auto* button = Child<QAbstractButton>(name);
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
  }
  void Choose(const char* combo, int index) {
    auto* box = Child<QComboBox>(combo);
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
  }
  void Type(const char* name, const QString& text) {
    auto* edit = Child<QLineEdit>(name);
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  QStringList Saved(const QString& keys) {
    Click("sbSaveTask");
    return ReadBack(Path("tasks/t.buj"), keys).filter(QRegularExpression("^Global\\."));
  }
  // The option list's topic, its page shown.
  void Topic(TOptionTopic topic) {
    ShowPage(kPageOptions);
    Child<QListWidget>("lbOptions")->setCurrentRow(static_cast<int>(topic));
  }
};

TEST_F(SettingsPagesTest, AnEncryptedGzipTaskMadeOnThePageBacksUpAsSet) {
  ShowPage(kPageSettings);
  Tick("cbCompress");
  // "as zip" follows "Compress files"; gzip files are wanted.
  EXPECT_TRUE(Child<QCheckBox>("cbZipCompress")->isChecked());
  Tick("cbZipCompress");
  Tick("cbEncrypt");
  EXPECT_TRUE(Child<QWidget>("paEncOptions")->isVisible());
  Tick("rbEnc256");
  const QString password = "sample secret";
  ui.Expect({"NewPassword",
             "File encryption|0",
             {"btnCryptPassword", TAnchorCorner::TopRight},
             true,
             password});
  Tick("cbFixPwd");
  ASSERT_TRUE(ui.Exhausted());
  EXPECT_TRUE(Child<QPushButton>("btnCryptPassword")->isEnabled());
  const QStringList saved = Saved("compress,encrypt,fixpassword,password");
  ASSERT_EQ(saved.size(), 4) << saved.join(' ').toStdString();
  EXPECT_EQ(saved.mid(0, 3),
            (QStringList{"Global.compress=1", "Global.encrypt=3", "Global.fixpassword=1"}));
  // The password is stored protected, never as typed.
  EXPECT_FALSE(saved[3].contains(password)) << saved[3].toStdString();

  QString errors;
  ASSERT_EQ(RunWithoutDisplay(QStringLiteral(KV_KORVANE), {"-force", Path("tasks/t.buj")}, &errors),
            0)
      << errors.toStdString();
  QStringList names;
  QDirIterator it(Path("dst"), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    if (!file.endsWith(".gze")) continue;
    names << it.fileName();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const TPythonResult plain = RunPythonFile(KV_SOURCE_DIR "/engine/testdata/backup_file_peer.py",
                                              {"gze", password.toUtf8().toHex()}, f.readAll());
    ASSERT_TRUE(plain.ok()) << plain.err.constData();
    EXPECT_EQ(plain.out, it.fileName().chopped(4).section('.', 0, 0).toUtf8())
        << file.toStdString();
  }
  names.sort();
  QStringList all;
  QDirIterator every(Path("dst"), QDir::Files, QDirIterator::Subdirectories);
  while (every.hasNext()) all << every.next();
  EXPECT_EQ(names, (QStringList{"one.txt.gze", "three.txt.gze", "two.txt.gze"}))
      << all.join(' ').toStdString();
}

TEST_F(SettingsPagesTest, TheZipMethodTakesItsLayoutVolumeSizeAndName) {
  ShowPage(kPageSettings);
  Tick("rbZip");
  EXPECT_EQ(Child<QStackedWidget>("pcMethod")->currentIndex(), 1);
  EXPECT_TRUE(Child<QRadioButton>("rbOneZip")->isChecked());
  EXPECT_FALSE(Child<QComboBox>("BuModeCB")->isEnabled());
  Tick("rbZipDir");
  EXPECT_EQ(task.DestMode, 6);
  // 64 KB is below the smallest volume; 64 KiB is the smallest.
  const TUiAnchor size{"cbZipSize", TAnchorCorner::BottomRight};
  ui.Expect({"Message", "Invalid size value!", size});
  Child<QComboBox>("cbZipSize")->setEditText("64 KB");
  Q_EMIT Child<QComboBox>("cbZipSize")->lineEdit()->editingFinished();
  EXPECT_EQ(task.MaxZipSize, 0);
  Child<QComboBox>("cbZipSize")->setEditText("64 KiB");
  Q_EMIT Child<QComboBox>("cbZipSize")->lineEdit()->editingFinished();
  EXPECT_EQ(task.MaxZipSize, 65536);
  // A size that cannot be taken resets the field and the task to "unlimited".
  ui.Expect({"Message", "Invalid size value!", size});
  Child<QComboBox>("cbZipSize")->setFocus();
  Child<QComboBox>("cbZipSize")->setEditText("huge");
  Q_EMIT Child<QComboBox>("cbZipSize")->lineEdit()->editingFinished();
  EXPECT_EQ(task.MaxZipSize, 0);
  EXPECT_EQ(Child<QComboBox>("cbZipSize")->currentText(), "unlimited");
  Child<QComboBox>("cbZipSize")->setEditText("64 KiB");
  Q_EMIT Child<QComboBox>("cbZipSize")->lineEdit()->editingFinished();
  // A placeholder goes in at the cursor of the name.
  auto* name = Child<QLineEdit>("ZipNameEdit");
  name->setFocus();
  name->setCursorPosition(0);
  ui.Expect({"Placeholder", "ptTime", {"PhZipBtn", TAnchorCorner::BottomRight}, true, "%date%"});
  Click("PhZipBtn");
  EXPECT_EQ(name->text(), "%date%KV-Zip-%date%");
  // Per root folder the archive takes the folder's name.
  Tick("rbZipRoot");
  EXPECT_FALSE(name->isEnabled());
  EXPECT_EQ(name->text(), "<root directory>");
  EXPECT_TRUE(ui.Exhausted());
  EXPECT_EQ(Saved("destmode,zipsize"), (QStringList{"Global.destmode=5", "Global.zipsize=65536"}));
  // Back to separate files: the mode list is free again.
  Tick("rbSingle");
  EXPECT_TRUE(Child<QRadioButton>("rbDrives")->isChecked());
  EXPECT_TRUE(Child<QComboBox>("BuModeCB")->isEnabled());
}

TEST_F(SettingsPagesTest, SourceDeletionAndSynchronisationExcludeEachOther) {
  ShowPage(kPageSettings);
  // Refused confirmation: nothing changes.
  ui.Expect({"SourceDeletion", TEditorSession::WindowCaption(), {}, false});
  Tick("cbSourceDelete");
  EXPECT_FALSE(Child<QCheckBox>("cbSourceDelete")->isChecked());
  ui.Expect({"SourceDeletion", TEditorSession::WindowCaption(), {}, true, {}, 1});
  Tick("cbSourceDelete");
  EXPECT_TRUE(Child<QCheckBox>("cbVerify")->isChecked());

  ShowPage(kPageOptions);
  const TUiAnchor sync{"cbSync", TAnchorCorner::BottomLeft};
  // No to giving up source deletion keeps synchronisation off.
  ui.Expect({"Ask", {}, sync, false});
  Choose("cbSync", 1);
  EXPECT_EQ(Child<QComboBox>("cbSync")->currentIndex(), 0);
  EXPECT_FALSE(Child<QRadioButton>("rbSyncAfter")->isEnabled());
  ui.Expect({"Ask", {}, sync, true});  // source deletion goes
  ui.Expect({"Ask", {}, sync, true});  // the warning before files are deleted
  Choose("cbSync", 1);
  EXPECT_TRUE(ui.Exhausted());
  Tick("rbSyncAfter");
  // Another synchronisation mode asks nothing.
  Choose("cbSync", 3);
  EXPECT_EQ(Saved("deletefile,deletedirs,verify,syncmode,syncbefore"),
            (QStringList{"Global.deletedirs=1", "Global.deletefile=0", "Global.syncbefore=0",
                         "Global.syncmode=3", "Global.verify=1"}));
  EXPECT_EQ(session.TaskCaption().Label, "Backup task: t (S)");
}

TEST_F(SettingsPagesTest, ProgramsAndMailFollowTheirDialogs) {
  ShowPage(kPageOptions);
  // A cancelled dialog unticks the box that opened it.
  ui.Expect({"ExternalPrograms", "", {}, false});
  Tick("cbPreC");
  EXPECT_FALSE(Child<QCheckBox>("cbPreC")->isChecked());
  ui.Expect({"ExternalPrograms", "", {}, true, "/bin/true"});
  Tick("cbPreC");
  EXPECT_TRUE(Child<QCheckBox>("cbPreC")->isChecked());
  EXPECT_EQ(Child<QCheckBox>("cbPreC")->toolTip(), "/bin/true");
  ui.Expect({"Mail", {}, {}, false});
  Tick("cbMail");
  EXPECT_FALSE(Child<QCheckBox>("cbMail")->isChecked());
  ui.Expect({"Mail", {}, {}, true, {}, static_cast<int>(TMailMode::mmError)});
  Tick("cbMail");
  EXPECT_TRUE(ui.Exhausted());
  EXPECT_TRUE(Child<QCheckBox>("cbMail")->isChecked());
  EXPECT_EQ(
      Saved("precommand,prewait,sendmail"),
      (QStringList{"Global.precommand=/bin/true", "Global.prewait=8192", "Global.sendmail=2"}));
}

TEST_F(SettingsPagesTest, EachOptionPageReachesTheTaskOnlyThroughApply) {
  session.Env().LogFolder = Path("logs");
  const struct {
    TOptionTopic topic;
    std::function<void(SettingsPagesTest&)> edit;
    QString key, stored;
  } cases[] = {
      {TOptionTopic::otDescription,
       [](SettingsPagesTest& t) {
         auto* desc = t.Child<QPlainTextEdit>("meDesc");
         QTest::keyClicks(desc, "first");
         QTest::keyClick(desc, Qt::Key_Return);
         QTest::keyClicks(desc, "second");
       },
       "note", "first,second"},
      {TOptionTopic::otLogFile,
       [](SettingsPagesTest& t) {
         t.Tick("rbTaskLog");
         t.Type("edLogname", t.Path("elsewhere/daily"));
         t.Tick("cbDelLog");
       },
       "logname", "../elsewhere/daily.log"},
      {TOptionTopic::otFilenames,
       [](SettingsPagesTest& t) {
         t.Tick("rbChgUpper");
         t.Tick("rbRepl");
         t.Type("edReplChar", "_");
       },
       "changenames,replmode,replchar", "2|1|95"},
      {TOptionTopic::otJunctions, [](SettingsPagesTest& t) { t.Tick("cbIgnoreJunctions"); },
       "ignorejunctions", "0"},
      {TOptionTopic::otBuffer,
       [](SettingsPagesTest& t) {
         t.Child<QSpinBox>("reBuffer")->setValue(128);
         t.Tick("cbUseCache");
       },
       "buffersize,nowritecache", "131072|1"},
      {TOptionTopic::otTimeout,
       [](SettingsPagesTest& t) {
         t.Child<QSpinBox>("reTimeout")->setValue(0);
         EXPECT_FALSE(t.Child<QSpinBox>("reTimeoutMax")->isEnabled());
       },
       "timeout", "0"},
      {TOptionTopic::otPriority,
       [](SettingsPagesTest& t) {
         t.Tick("rbPriority4");
         t.Tick("cbReduceLoad");
       },
       "priority,maxload", "5|0"},
      {TOptionTopic::otSpeed,
       [](SettingsPagesTest& t) { t.Child<QSpinBox>("reSpeed")->setValue(900); }, "speed", "900"},
      {TOptionTopic::otTimestamp, [](SettingsPagesTest& t) { t.Tick("cbTimestamp"); },
       "timestampfile", "1"},
      {TOptionTopic::otSkip, [](SettingsPagesTest& t) { t.Tick("cbSkipDir"); }, "skipunavaildir",
       "1"},
      {TOptionTopic::otScanDirs, [](SettingsPagesTest& t) { t.Tick("cbScanDirs"); },
       "scandirectories", "1"},
      {TOptionTopic::otDisplay, [](SettingsPagesTest& t) { t.Tick("cbNoDisplay"); },
       "allowdisplayoff", "1"},
      {TOptionTopic::otMedia, [](SettingsPagesTest& t) { t.Tick("cbNoVolume"); }, "novolumecheck",
       "1"},
  };
  auto* apply = Child<QPushButton>("btnApply");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.toStdString());
    Topic(c.topic);
    EXPECT_FALSE(apply->isEnabled());
    c.edit(*this);
    ASSERT_TRUE(apply->isEnabled());
    // Another topic before Apply: the change is gone, the task file keeps its value.
    const QStringList before = Saved(c.key);
    Topic(TOptionTopic::otSecurity);
    Topic(c.topic);
    c.edit(*this);
    Click("btnApply");
    EXPECT_FALSE(apply->isEnabled());
    QStringList expected;
    const QStringList keys = c.key.split(','), values = c.stored.split('|');
    for (int i = 0; i < keys.size(); ++i) expected << "Global." + keys[i] + "=" + values[i];
    expected.sort();
    EXPECT_NE(before, expected);
    EXPECT_EQ(Saved(c.key), expected);
  }
  EXPECT_TRUE(ui.Exhausted());
  // The log mode lost no bit on the way: delete previous entries stays set.
  EXPECT_NE(task.TaskProtMode & kLogDeletePrevious, 0);
}

TEST_F(SettingsPagesTest, ATaskPasswordChangesOnlyWhenTypedTwiceAndConfirmed) {
  Topic(TOptionTopic::otSecurity);
  const TUiAnchor apply{"btnApply", TAnchorCorner::BottomRight};
  Type("edTaskPwd", "first");
  Type("edConfPwd", "frist");
  ui.Expect({"Message", "Passwords do not match!", apply});
  Click("btnApply");
  EXPECT_TRUE(Child<QPushButton>("btnApply")->isEnabled());
  EXPECT_TRUE(task.TaskPwd.isEmpty());
  Type("edConfPwd", "first");
  Click("btnApply");
  EXPECT_EQ(task.TaskPwd, "first");
  // Changing it again needs the current one.
  Type("edTaskPwd", "second");
  Type("edConfPwd", "second");
  ui.Expect({"Password", {}, apply, true, "wrong"});
  ui.Expect({"Message", "Unauthorized attempt to change the password!", apply});
  Click("btnApply");
  EXPECT_EQ(task.TaskPwd, "first");
  EXPECT_TRUE(Child<QPushButton>("btnApply")->isEnabled());
  EXPECT_TRUE(ui.Exhausted());
}

TEST_F(SettingsPagesTest, TheLogPanelAndMenuItemsOpenTheirTopics) {
  QTest::mouseClick(Child<QPushButton>("paTaskLog"), Qt::LeftButton);
  EXPECT_EQ(Child<QTabWidget>("pcMain")->currentIndex(), kPageOptions);
  EXPECT_EQ(Part<TOptionsPanel>()->Topic(), static_cast<int>(TOptionTopic::otLogSettings));
  form.RunCommand("pmiTaskDesc");
  EXPECT_EQ(Part<TOptionsPanel>()->Topic(), static_cast<int>(TOptionTopic::otDescription));
  // Level "Off" hides the options of the log.
  Topic(TOptionTopic::otLogSettings);
  Tick("rbLogLevel0");
  EXPECT_FALSE(Child<QWidget>("gbLogOptions")->isVisible());
  Click("btnApply");
  EXPECT_EQ(task.TaskProtMode & kLogLevelMask, 0);
  EXPECT_EQ(Child<QPushButton>("paTaskLog")->text(), "Log: Off");
}

TEST_F(SettingsPagesTest, ClosingWithoutSavingLeavesTheTaskFileAsItWas) {
  const QStringList before = ReadBack(Path("tasks/t.buj"), "compress,destmode,verify");
  ShowPage(kPageSettings);
  Tick("cbCompress");
  Tick("rbZip");
  Tick("cbVerify");
  ui.Expect({"YesNoCancel", {}, {}, true, {}, static_cast<int>(TYesNoCancel::No)});
  Click("bbBack");
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(ReadBack(Path("tasks/t.buj"), "compress,destmode,verify"), before);
}

// The drive identifier's panel shows only for the two layouts that keep drives apart; a
// click or Enter on it edits the identifier, which the task file keeps and by which the
// run names each drive's folder.
TEST_F(SettingsPagesTest, DriveIdentifierPanelNamesTheDriveFolderOfTheRun) {
  ShowPage(kPageSettings);
  auto* panel = Child<QPushButton>("paDriveId");
  const struct {
    const char *page, *layout;
    bool shown;
  } layouts[] = {{"rbZip", "rbZipDir", true},  {nullptr, "rbZipOrg", false},
                 {nullptr, "rbOneZip", false}, {"rbSingle", "rbOrigin", false},
                 {nullptr, "rbDrives", true},  {nullptr, "rbOneDir", false},
                 {nullptr, "rbRoot", false},   {nullptr, "rbDrives", true}};
  for (const auto& l : layouts) {
    if (l.page) Tick(l.page);
    Tick(l.layout);
    EXPECT_EQ(panel->isVisible(), l.shown) << l.layout;
  }
  // The test's program settings give no default identifier.
  EXPECT_EQ(panel->text(), "Drive identifier: ");
  const TUiAnchor at{"paDriveId", TAnchorCorner::BottomRight};
  // By keyboard: an "&" of the identifier is shown, not taken as an accelerator.
  ui.Expect(
      {"EditText", "Drive identifier|Use ? as placeholder for drive letter|", at, true, "A&B?"});
  panel->setFocus();
  QTest::keyClick(panel, Qt::Key_Return);
  EXPECT_EQ(panel->text(), "Drive identifier: A&&B?");
  ui.Expect({"EditText", "Drive identifier|Use ? as placeholder for drive letter|A&B?", at, false});
  QTest::keyClick(panel, Qt::Key_Enter);
  EXPECT_EQ(panel->text(), "Drive identifier: A&&B?");
  // By mouse: an identifier without "?" gets one.
  ui.Expect({"EditText", {}, at, true, "Disk"});
  QTest::mouseClick(panel, Qt::LeftButton);
  ASSERT_TRUE(ui.Exhausted());
  EXPECT_EQ(panel->text(), "Drive identifier: Disk?");
  for (const char* layout : {"rbDrives", "rbZipDir"})
    EXPECT_EQ(Child<QRadioButton>(layout)->toolTip(), "Drive identifier = Disk?") << layout;
  EXPECT_EQ(Saved("destmode,driveid"), (QStringList{"Global.destmode=0", "Global.driveid=Disk?"}));

  QString errors;
  ASSERT_EQ(RunWithoutDisplay(QStringLiteral(KV_KORVANE), {"-force", Path("tasks/t.buj")}, &errors),
            0)
      << errors.toStdString();
  // The "?" stands for the drive letter, which the one root of this system does not have.
  for (const QString file : {"src/a/one.txt", "src/b/deep/three.txt"})
    EXPECT_TRUE(QFileInfo::exists(Path("dst/Disk") + Path(file))) << file.toStdString();
}

// At the window's design size the settings page and the file filter page scroll only
// downwards, their groups in one column where two do not fit; a wide window puts the
// groups side by side.
TEST_F(SettingsPagesTest, PagesFitTheDesignWidthAndSpreadWhenWide) {
  form.SelectEntry(0);
  const struct {
    int page, selection;
    const char *scroll, *left, *right;
  } pages[] = {{kPageSettings, -1, "scSettings", "gbMethod", "gbMode"},
               {kPageDirectories, kSelFiles, "scFiles", "gbNameFilter", "gbSize"}};
  for (const bool wide : {false, true}) {
    form.resize(wide ? QSize(1700, 800) : QSize(876, 591));
    for (const auto& p : pages) {
      SCOPED_TRACE(std::string(p.scroll) + (wide ? " wide" : " narrow"));
      ShowPage(p.page);
      if (p.selection >= 0) Child<QTabWidget>("pcSelection")->setCurrentIndex(p.selection);
      for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
      }
      auto* scroll = Child<QScrollArea>(p.scroll);
      EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
      auto* rightGroup = Child<QWidget>(p.right);
      const QPoint left = Child<QWidget>(p.left)->mapTo(scroll->viewport(), QPoint());
      const QPoint right = rightGroup->mapTo(scroll->viewport(), QPoint());
      EXPECT_LE(right.x() + rightGroup->width(), scroll->viewport()->width());
      if (wide) {
        EXPECT_EQ(right.y(), left.y());
        EXPECT_GT(right.x(), left.x());
      }
    }
  }
}

// The fifteen option topics are all in view at every window size, whether the list
// stands beside the topic's page or above it: the list never scrolls inside the page,
// which scrolls as a whole.
TEST_F(SettingsPagesTest, EveryOptionTopicShowsWithoutAScrollOfItsOwn) {
  auto* list = Child<QListWidget>("lbOptions");
  for (const QSize size : {QSize(1700, 800), QSize(876, 591), QSize(640, 480)}) {
    form.resize(size);
    for (int topic = 0; topic < list->count(); ++topic) {
      SCOPED_TRACE(QStringLiteral("%1x%2, topic %3")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(topic)
                       .toStdString());
      Topic(static_cast<TOptionTopic>(topic));
      for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
      }
      EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
      const QRect last = list->visualItemRect(list->item(list->count() - 1));
      EXPECT_LE(last.bottom(), list->viewport()->height());
    }
  }
}

}  // namespace
