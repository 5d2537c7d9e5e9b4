// The new-task wizard driven as a user drives it, for each kind of destination: the task
// it writes through the editor equals the one the editor writes for the same choices
// (read back by an independent reader), korvane -force backs up the user folders picked,
// and the schedule step takes the first free slot or refuses when all are used.
#include "editor/widgets/wizard_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>

#include "editor/new_task_wizard.h"
#include "editor/testing/task_read_back.h"
#include "editor/widgets/testing/backup_form_fixture.h"
#include "platform/testing/fake_volume_system.h"
#include "platform/user_folders.h"
#include "tests/e2e/ftp_peer.h"

namespace {

class TFakeUserFolders final : public IUserFolders {
 public:
  QString UserDir(const QString& key) const override { return Dirs.value(key); }
  QMap<QString, QString> Dirs;
};

// Files below folder, relative, sorted.
QStringList FilesBelow(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next().mid(folder.size() + 1);
  files.sort();
  return files;
}

class WizardDialogTest : public TBackupFormFixture {
 public:
  void SetUp() override {
    TBackupFormFixture::SetUp();
    // The fake desktop's documents and music are the fixture's two sources.
    folders.Dirs = {{"DOCUMENTS", Path("src/a")}, {"MUSIC", Path("src/b")}};
  }
  // The wizard window on its start page with the proposed destination of in.
  void Start(const TNewTaskAnswers& in = {}) {
    wizard.Prepare(in, 20 * 60 + 15);
    dialog.ShowState();
    dialog.show();
  }
  template <typename T>
  T* In(const char* name) {
    T* child = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(child && child->isVisible()) << name;
    return child;
  }
  void Press(const char* name) {
    auto* button = In<QAbstractButton>(name);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
  }
  int Page() { return dialog.findChild<QStackedWidget*>("pcSteps")->currentIndex(); }
  // On the sources page: only Documents and Music ticked, then added. The folders this
  // desktop lacks have no box.
  void PickDocumentsAndMusic() {
    for (int i = 0; i < kUserFolderCount; ++i) {
      const QByteArray name = QStringLiteral("cbFolder%1").arg(i).toLatin1();
      if (!wizard.UserFolderOffered(i)) {
        EXPECT_FALSE(dialog.findChild<QCheckBox*>(QLatin1String(name))->isVisible()) << i;
        continue;
      }
      auto* box = In<QCheckBox>(name.constData());
      if (box->isChecked() != (i == 0 || i == 2))
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 4));
    }
    Press("btUserDirs");
    const auto* list = In<QListWidget>("lbDirs");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), Path("src/a"));
    EXPECT_EQ(list->item(1)->text(), Path("src/b"));
  }
  // "Done" with the save dialog answering file; the window closes with mrYes.
  void Done(const QString& file) {
    ui.Expect({"SaveFile", "Save current task|" + host.Folder + "|", {}, true, file});
    Press("btNext");
    ASSERT_EQ(dialog.result(), static_cast<int>(TWizardResult::mrYes));
  }
  // The wizard's answers go through the editor's new-task start, as "Done" does.
  void WriteThroughEditor() {
    host.Wizard = {wizard.Answers(), TWizardResult::mrYes};
    ASSERT_EQ(flows.StartNewTask(QString(), false, {}), TWizardResult::mrYes);
  }
  // The editor's own task for the same choices, written to file.
  void EditorTask(const std::function<void(TBackupTask&)>& choices, const QString& file) {
    flows.ResetTaskDisplay();
    choices(task);
    sources.AddDirEntry(Path("src/a"), false);
    sources.AddDirEntry(Path("src/b"), false);
    ASSERT_TRUE(flows.StoreNewTask(file));
  }

  TFakeUserFolders folders;
  TNewTaskWizard wizard{session, folders, [this] { return host.GetFreeAutoTask(); },
                        [this](QString& name) { return flows.SelectSaveName(name); }};
  TWizardDialog dialog{wizard};
};

TEST_F(WizardDialogTest, ALocalTaskEqualsTheEditorsAndBacksUpThePickedUserFolders) {
  Start();
  EXPECT_EQ(Page(), 0);
  // Starting with no destination opens the folder dialog at once.
  ui.Expect({"Folder", "Select destination directory||", {}, true, Path("dst")});
  Press("btStart");
  EXPECT_EQ(Page(), 1);
  EXPECT_EQ(In<QLineEdit>("edTarget")->text(), Path("dst"));
  Press("btNext");
  ASSERT_EQ(Page(), 2);
  PickDocumentsAndMusic();
  Press("btNext");
  ASSERT_EQ(Page(), 3);
  Press("rbMode1");
  Press("rbGzip");
  Press("cbVerify");
  Press("btNext");
  ASSERT_EQ(Page(), 4);
  // The schedule takes the first free slot, daily at the time proposed.
  host.Slots[0] = "/t/used.buj";
  Press("rbSchedule");
  EXPECT_TRUE(In<QWidget>("cbAutoStart")->isEnabled());
  Done(Path("tasks/wizard.buj"));
  WriteThroughEditor();
  EXPECT_EQ(host.Slots[1], Path("tasks/wizard.buj"));
  EXPECT_EQ(session.ActTaskName, Path("tasks/wizard.buj"));

  EditorTask(
      [&](TBackupTask& t) {
        t.Destination = Path("dst");
        t.DestMode = 1;
        t.Compress = true;
        t.CompressAsZip = false;
        t.Verify = true;
        t.EncKeyLength = TEncKeyLength::ekAuto;
      },
      Path("tasks/editor.buj"));
  const QStringList made = ReadBack(Path("tasks/wizard.buj"), "*");
  EXPECT_GT(made.size(), 10);
  EXPECT_TRUE(made.contains("Global.destmode=1")) << made.join('\n').toStdString();
  EXPECT_EQ(made, ReadBack(Path("tasks/editor.buj"), "*"));

  QString errors;
  ASSERT_EQ(
      RunWithoutDisplay(QStringLiteral(KV_KORVANE), {"-force", Path("tasks/wizard.buj")}, &errors),
      0)
      << errors.toStdString();
  const QStringList files = FilesBelow(Path("dst"));
  for (const char* name : {"one.txt.gz", "two.txt.gz", "three.txt.gz"})
    EXPECT_EQ(files.filter(QLatin1String(name)).size(), 1)
        << name << " in " << files.join(' ').toStdString();
}

TEST_F(WizardDialogTest, ARemovableDestinationKeepsItsVolumeName) {
  TFakeVolumeSystem volumes;
  volumes.Mount("/", "ext4", "/dev/sda1")
      .Mount(Path("stick"), "vfat", "/dev/sdz1")
      .Label("STICK", "sdz1");
  session.Env().Volumes = &volumes;
  ASSERT_TRUE(dir.Write("stick/.keep", ""));
  TNewTaskAnswers in;
  in.TargetDir = Path("stick/backup");
  Start(in);
  Press("btStart");  // a destination was proposed: no folder dialog
  Press("btVolume");
  EXPECT_EQ(In<QLineEdit>("edTarget")->text(), ":STICK:/backup");
  Press("btNext");
  PickDocumentsAndMusic();
  Press("btNext");
  Press("rbZip");
  Press("rbMode6");
  QTest::keyClicks(In<QLineEdit>("edZipName"), "docs");
  Press("btNext");
  ASSERT_EQ(Page(), 4);
  Done(Path("tasks/wizard.buj"));
  WriteThroughEditor();
  EXPECT_EQ(host.Slots, std::vector<QString>(16));  // no schedule chosen

  EditorTask(
      [](TBackupTask& t) {
        t.Destination = ":STICK:/backup";
        t.DestMode = 6;
        t.ZipNameText = "docs";
        t.Compress = false;
        t.EncKeyLength = TEncKeyLength::ekAuto;
      },
      Path("tasks/editor.buj"));
  const QStringList made = ReadBack(Path("tasks/wizard.buj"), "*");
  EXPECT_TRUE(made.contains("Global.destination=:STICK:/backup")) << made.join('\n').toStdString();
  EXPECT_EQ(made, ReadBack(Path("tasks/editor.buj"), "*"));
}

TEST_F(WizardDialogTest, AnFtpTaskEqualsTheEditorsAndIsUploadedByKorvane) {
  ASSERT_TRUE(QDir().mkpath(Path("server")));
  ASSERT_TRUE(QDir().mkpath(Path("peer")));
  TFtpPeerOptions options;
  options.root = Path("server");
  TFtpPeer server(options, Path("peer"));
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  TNewTaskAnswers in;
  in.FtpTarget = true;
  in.FtpSettings.Host = "127.0.0.1";
  in.FtpSettings.Port = server.port();
  in.FtpSettings.Username = "user";
  in.FtpSettings.Password = "secret";
  Start(in);
  Press("btStart");
  EXPECT_TRUE(In<QRadioButton>("rbFtp")->isChecked());
  // The FTP dialog confirms the server; the folder stays "Backup".
  ui.Expect({"Ftp", "127.0.0.1", {}, true, "127.0.0.1|user"});
  Press("btFtp");
  EXPECT_TRUE(In<QLineEdit>("edFtp")->text().contains("127.0.0.1"));
  Press("btNext");
  PickDocumentsAndMusic();
  Press("btNext");
  Press("rbMode0");
  Press("rbCopy");
  Press("btNext");
  Done(Path("tasks/wizard.buj"));
  WriteThroughEditor();

  EditorTask(
      [&](TBackupTask& t) {
        t.BuFtp = true;
        session.FtpPageActive = true;
        t.FtpPar = wizard.Answers().FtpSettings;
        t.TaskBufferSize = session.State().ProgramSettings.CopySettings.FTPBufferSize;
        t.DestMode = 0;
        t.Compress = false;
        t.EncKeyLength = TEncKeyLength::ekAuto;
      },
      Path("tasks/editor.buj"));
  // Stored passwords differ by their random salt; everything else is equal.
  const auto withoutPasswords = [](const QStringList& lines) {
    return lines.filter(QRegularExpression("^(?![^=]*password=)"));
  };
  const QStringList made = ReadBack(Path("tasks/wizard.buj"), "*");
  EXPECT_TRUE(made.contains("Global.ftpbackup=1")) << made.join('\n').toStdString();
  EXPECT_EQ(withoutPasswords(made), withoutPasswords(ReadBack(Path("tasks/editor.buj"), "*")));

  QString errors;
  ASSERT_EQ(
      RunWithoutDisplay(QStringLiteral(KV_KORVANE), {"-force", Path("tasks/wizard.buj")}, &errors),
      0)
      << errors.toStdString();
  const QStringList uploaded = FilesBelow(Path("server/Backup"));
  for (const char* name : {"one.txt", "two.txt", "three.txt"})
    EXPECT_EQ(uploaded.filter(QLatin1String(name)).size(), 1)
        << name << " in " << uploaded.join(' ').toStdString();
}

// A step's own dialog (a folder, the password) runs a nested loop that still delivers
// the keys typed as it closes, before the step has taken its answer: the new page shows
// before that dialog opens, and a Return ("Next") typed meanwhile waits for the answer,
// so that it is checked with it and carried out on the page it was typed for.
TEST_F(WizardDialogTest, ANextTypedAsAStepsDialogClosesWaitsForItsAnswer) {
  Start();
  const auto typeNext = [this] { QTest::keyClick(&dialog, Qt::Key_Return); };
  TUiStep destination{"Folder", "Select destination directory||", {}, true, Path("dst")};
  destination.During = [&] {
    EXPECT_EQ(Page(), 1);
    typeNext();
  };
  ui.Expect(destination);
  Press("btStart");
  ASSERT_EQ(Page(), 2);
  EXPECT_EQ(wizard.State.TargetDir, Path("dst"));

  TUiStep source{"Folders", {}, {}, true, Path("src/a")};
  source.During = typeNext;
  ui.Expect(source);
  Press("btAddDir");
  ASSERT_EQ(Page(), 3);
  EXPECT_EQ(wizard.State.Dirs, QStringList{Path("src/a")});

  Press("cbEncrypt");
  TUiStep password{"NewPassword", {}, {}, true, "Secret-pw-1"};
  password.During = [&] { EXPECT_EQ(Page(), 4); };
  ui.Expect(password);
  Press("btNext");
  EXPECT_EQ(Page(), 4);
  EXPECT_EQ(wizard.State.Pwd, "Secret-pw-1");
}

TEST_F(WizardDialogTest, SixteenUsedSchedulesKeepNoSchedule) {
  for (int i = 0; i < 16; ++i)
    host.Slots[static_cast<size_t>(i)] = QStringLiteral("/t/%1.buj").arg(i);
  Start({});
  wizard.State.Step = TWizardStep::wsSchedule;
  dialog.ShowState();
  ui.Expect({"Message",
             "The maximum number of 16 backup schedules is exceeded!",
             {"rbSchedule", TAnchorCorner::BottomLeft}});
  Press("rbSchedule");
  EXPECT_TRUE(In<QRadioButton>("rbNoSchedule")->isChecked());
  EXPECT_FALSE(In<QWidget>("cbAutoStart")->isEnabled());
  // Done with the save dialog cancelled keeps the wizard open on this step.
  ui.Expect({"SaveFile", "", {}, false});
  Press("btNext");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Page(), 4);
}

}  // namespace
