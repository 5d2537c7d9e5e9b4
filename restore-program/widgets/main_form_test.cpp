// kvrestore's window driven as a user would, over backups made by korvane -force and
// archives made by zip and Python: files picked or whole folders come back equal,
// Preview lists what Restore then writes, pause holds a run and Stop ends it with
// nothing partial, and the settings are written back at close.
#include "restore-program/widgets/main_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <initializer_list>

#include "platform/file_name_codec.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "restore-program/restore_settings.h"
#include "restore-program/widgets/directory_page.h"
#include "restore-program/widgets/restore_options_panel.h"
#include "restore-program/widgets/zip_file_model.h"
#include "restore-program/widgets/zip_page.h"
#include "tests/e2e/korvane_run.h"
#include "tests/e2e/restore_tree.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/testing/dialog_driver.h"
#include "ui/widgets/testing/run_script.h"

namespace {

// Presses Enter in a dialog: its default button (Yes, OK, Close).
void PressEnter(QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Return); }

// Types password into the password dialog and confirms it.
TDialogAction TypePassword(const QString& password) {
  return [password](QWidget& d) {
    d.findChild<QLineEdit*>()->setText(password);
    QTest::keyClick(&d, Qt::Key_Return);
  };
}

// The file names the preview lists (headings left out), then closes it.
TDialogAction ReadPreview(QStringList& names) {
  return [&names](QWidget& d) {
    const QAbstractItemModel* model = d.findChild<QTreeView*>()->model();
    for (int row = 0; row < model->rowCount(); ++row)
      if (!model->index(row, 0).data(Qt::UserRole).toBool())
        names << model->index(row, 0).data().toString().trimmed();
    PressEnter(d);
  };
}

// The files below folder, as sorted relative paths (names read by their bytes).
QStringList FilesBelow(const QString& folder) {
  const TPythonResult r = RunPython(R"(
import os, sys
top = os.fsencode(sys.argv[1])
for root, dirs, files in os.walk(top):
    for name in files:
        sys.stdout.buffer.write(os.path.relpath(os.path.join(root, name), top) + b'\n')
)",
                                    {folder});
  QStringList lines;
  for (const QByteArray& line : r.out.split('\n'))
    if (!line.isEmpty()) lines << DecodeFileName(line);
  lines.sort();
  return lines;
}

// The names of the files below folder, sorted, without their folders: what a preview
// lists.
QStringList FileNamesBelow(const QString& folder) {
  QStringList names;
  for (const QString& file : FilesBelow(folder)) names << file.section(u'/', -1);
  names.sort();
  return names;
}

class MainForm : public KorvaneRun {
 protected:
  // The window over folder with the source kind, restoring into target.
  std::unique_ptr<TMainForm> Open(const QString& folder, int kind, const QString& target) {
    TRestoreStart start;
    start.Folders.UserPath = Path("home/");
    start.Folders.IniName = Path("config/KvRestore.ini");
    start.Folders.LogName = Path("config/KvRestore.log");
    QDir().mkpath(Path("tmp"));
    start.Folders.TempDir = Path("tmp/");
    start.Settings.Source = folder;
    start.Settings.Target = target;
    start.Settings.BakDate = start.Settings.RestoreDate = QDate::currentDate();
    start.CommandLine.RMode = kind;
    auto form = std::make_unique<TMainForm>(start);
    form->show();
    QCoreApplication::processEvents();  // the window's first showing
    return form;
  }

  // The file names the preview of button lists, sorted.
  static QStringList Previewed(QWidget& w, const char* button) {
    QStringList names;
    TScript script;
    script.Answer(ReadPreview(names));
    Click(w, button);
    EXPECT_TRUE(script.AllAnswered());
    names.sort();
    return names;
  }

  // Restore, with Enter pressed at each message that follows; questions names them in
  // their order.
  static void RestoreWithEnter(QWidget& w, std::initializer_list<const char*> questions) {
    TScript script;
    for (std::size_t i = 0; i < questions.size(); ++i) script.Answer(PressEnter);
    Click(w, "btRestore");
    EXPECT_TRUE(script.AllAnswered())
        << QStringList(questions.begin(), questions.end()).join(QStringLiteral(", ")).toStdString();
  }

  static QPushButton* Button(QWidget& w, const char* name) {
    return w.findChild<QPushButton*>(QString::fromLatin1(name));
  }
  static void Click(QWidget& w, const char* name) {
    auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
  }
};

TEST_F(MainForm, WholeFoldersOfEverySingleFileFormComeBackAsPreviewed) {
  MakeSourceTree(Path("src"));
  for (const TSingleFileForm& form : SingleFileForms("pass word")) {
    SCOPED_TRACE(form.folder);
    const QString backup = Path("bk/") + form.folder;
    ASSERT_EQ(Korvane(Task(QStringList{"Destination=" + backup, "DestMode=2"} + form.keys,
                           {Path("src")})),
              0)
        << m_output.toStdString();
    const QString out = Path("out/") + form.folder;
    auto w = Open(backup, kSourceWholeDir, out);
    auto* zip = w->findChild<QCheckBox*>("ZipUnpackCB");
    if (zip->isChecked() != (QString::fromLatin1(form.ext) == ".zip")) zip->click();
    // A folder of gzip files is unpacked without being asked.
    EXPECT_EQ(w->findChild<QCheckBox*>("GzUnPackCB")->isChecked(),
              QString::fromLatin1(form.ext).startsWith(".gz"));
    const bool encrypted =
        QString::fromLatin1(form.ext).endsWith('e') || QString::fromLatin1(form.ext) == ".enc";

    const QStringList previewed = Previewed(*w, "bbPreviewDir");
    TScript script;
    script.Answer(PressEnter);  // create the destination
    if (encrypted) script.Answer(TypePassword("pass word"));
    script.Answer(PressEnter);  // the summary
    Click(*w, "btRestore");
    EXPECT_TRUE(script.AllAnswered());
    EXPECT_EQ(TreeDifferences(Path("src"), out), "");
    EXPECT_EQ(previewed, FileNamesBelow(out));
  }
}

// A click on the kind already chosen keeps a folder typed and not yet confirmed (a
// letter's click comes a moment late, when the user may be typing); a click on another
// kind shows the page's folder again.
TEST_F(MainForm, AClickOnTheChosenKindKeepsATypedFolder) {
  MakeSourceTree(Path("src"));
  auto w = Open(Path("src"), kSourceWholeDir, Path("out"));
  auto* folder = w->findChild<QComboBox*>("edFolder");
  ASSERT_NE(folder, nullptr);
  folder->setEditText(Path("typed"));
  Click(*w, "rbDirs");
  EXPECT_EQ(folder->currentText(), Path("typed"));
  Click(*w, "rbFiles");
  EXPECT_NE(folder->currentText(), Path("typed"));
}

// Picked files of a folder come back; a file of the command line is picked already.
TEST_F(MainForm, PickedFilesComeBackAndOthersStay) {
  MakeSourceTree(Path("src"));
  ASSERT_EQ(Korvane(Task({"Destination=" + Path("bk"), "DestMode=2", "Compress=1"}, {Path("src")})),
            0)
      << m_output.toStdString();
  auto w = Open(Path("bk/sub/deep"), kSourceSelectedFiles, Path("out"));
  w->findChild<TDirectoryPage*>()->SelectFiles({"b.bin.gz"});
  QDir().mkpath(Path("out"));
  RestoreWithEnter(*w, {"1 of 1 files restored"});
  EXPECT_EQ(FilesBelow(Path("out")), QStringList{"b.bin"});
  EXPECT_TRUE(RunTool("cmp", {Path("src/sub/deep/b.bin"), Path("out/b.bin")}).ok());
}

// The zip page lists archives of zip and of Python's zipfile; the entries ticked come
// back equal and nothing else is written.
TEST_F(MainForm, TickedEntriesOfForeignArchivesComeBackEqual) {
  MakeSourceTree(Path("src"));
  ASSERT_TRUE(
      RunTool("sh", {"-c", "cd \"$1\" && zip -qr \"$2\" .", "sh", Path("src"), Path("by-zip.zip")})
          .ok());
  // Zip64 from Python: more entries than the classic directory can count.
  ASSERT_TRUE(RunPython(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', allowZip64=True) as z:
    for i in range(70000):
        z.writestr('many/f%05d.txt' % i, 'entry %d\n' % i)
    z.write(sys.argv[2], 'sub/deep/b.bin')
)",
                        {Path("by-python.zip"), Path("src/sub/deep/b.bin")})
                  .ok());
  for (const char* archive : {"by-zip.zip", "by-python.zip"}) {
    SCOPED_TRACE(archive);
    const QString out = Path("out/") + QString::fromLatin1(archive);
    auto w = Open(Path("src"), kSourceWholeDir, out);
    auto* page = w->findChild<TZipPage*>();
    ASSERT_NE(page, nullptr);
    page->ArchiveBox()->setCurrentText(Path(archive));
    w->ShowZipPage(true);  // lists the archive named in the box
    ASSERT_GT(page->Listing().List.Count(), 0);
    page->SelectAll(false);
    // The folder "sub/deep" and its one file ticked.
    auto* tree = page->findChild<QTreeWidget*>("tvZipDirs");
    QTreeWidgetItem* deep =
        tree->findItems("deep", Qt::MatchStartsWith | Qt::MatchRecursive).value(0);
    ASSERT_NE(deep, nullptr);
    tree->setCurrentItem(deep);
    ASSERT_EQ(page->FileModel()->rowCount(), 1);
    page->FileModel()->setData(page->FileModel()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(page->findChild<QLabel*>("laSelCount")->text().left(15), "1 file selected");
    RestoreWithEnter(*w, {"1 file copied"});
    EXPECT_EQ(FilesBelow(out), QStringList{"sub/deep/b.bin"});
    EXPECT_TRUE(RunTool("cmp", {Path("src/sub/deep/b.bin"), out + "/sub/deep/b.bin"}).ok());
  }
}

// Archives per folder that korvane -force wrote: the zip page lists the tree from its
// top folder's archive, and every file comes back equal.
TEST_F(MainForm, ArchivesPerFolderOfKorvaneComeBackEqual) {
  MakeSourceTree(Path("src"));
  // Zip keeps times to two seconds: even ones come back exactly.
  ASSERT_TRUE(RunTool("sh", {"-c", "find \"$1\" -type f -exec touch -d @1767225606 {} +", "sh",
                             Path("src")})
                  .ok());
  ASSERT_EQ(Korvane(Task({"Destination=" + Path("bk"), "DestMode=7", "Compress=1",
                          "ZipDefault=Unused", "ZipName=Run"},
                         {Path("src")})),
            0)
      << m_output.toStdString();
  const QString top = Path("bk") + Path("src") + "/Run.zip";
  ASSERT_TRUE(QFileInfo::exists(top)) << FilesBelow(Path("bk")).join(' ').toStdString();
  auto w = Open(Path("src"), kSourceWholeDir, Path("out"));
  auto* page = w->findChild<TZipPage*>();
  page->ArchiveBox()->setCurrentText(top);
  page->SetPerDir(true);
  w->ShowZipPage(true);
  Click(*w, "btZipReload");
  ASSERT_GT(page->findChild<QTreeWidget*>("tvZipDirs")->topLevelItemCount(), 0);
  page->SelectAll(true);
  RestoreWithEnter(*w, {"5 files copied"});
  EXPECT_EQ(TreeDifferences(Path("src"), Path("out")), "");
}

// What the zip page could not list is named after the listing, beside what it could: an
// archive cut short alone, and in a tree of archives per folder the one of a subfolder.
TEST_F(MainForm, TheZipPageNamesWhatItCouldNotList) {
  WriteFile(Path("src/a.txt"), "alpha");
  QDir().mkpath(Path("tree/sub"));
  ASSERT_TRUE(RunTool("sh", {"-c", "cd \"$1\" && zip -q \"$2\" a.txt", "sh", Path("src"),
                             Path("tree/backup.zip")})
                  .ok());
  const QByteArray whole = ReadFile(Path("tree/backup.zip"));
  WriteFile(Path("tree/sub/backup.zip"), whole.left(whole.size() / 2));
  struct TCase {
    bool perDir;
    const char* archive;
    const char* summary;
    int listed;
  };
  for (const TCase& c : {TCase{false, "tree/sub/backup.zip", "Found: No files - 1 error", 0},
                         TCase{true, "tree/backup.zip", "Found: 1 file - 1 error", 1}}) {
    SCOPED_TRACE(c.archive);
    auto w = Open(Path("src"), kSourceWholeDir, Path("out"));
    auto* page = w->findChild<TZipPage*>();
    page->ArchiveBox()->setCurrentText(Path(c.archive));
    page->SetPerDir(true);  // the page shows without listing
    w->ShowZipPage(true);
    page->SetPerDir(c.perDir);
    QString summary;
    QStringList lines;
    TScript script;
    script.Answer([&](QWidget& d) {
      summary = d.findChild<QLabel*>("laInfo")->text();
      auto* list = d.findChild<QListWidget*>("lbDetails");
      for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
      PressEnter(d);
    });
    Click(*w, "btZipReload");
    EXPECT_TRUE(script.AllAnswered());
    EXPECT_EQ(summary, c.summary);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(Path("tree/sub/backup.zip"))) << lines[0].toStdString();
    int listed = 0;
    const TFileTransferList& list = page->Listing().List;
    for (int i = 0; i < list.Count(); ++i) listed += IsFileEntry(list.GetFileType(i)) ? 1 : 0;
    EXPECT_EQ(listed, c.listed);
  }
}

// An archive that another program sealed with AES-256 (names readable, contents not):
// the zip page lists it, and Restore asks once for the password and brings every file
// back equal.
TEST_F(MainForm, AnAes256ArchiveOfAnotherWriterComesBackWithItsPassword) {
  QByteArray large;
  for (unsigned i = 0; i < (3u << 20); ++i) large.append(char((i * 7919u) >> 5));
  WriteFile(Path("src/a.txt"), "alpha");
  WriteFile(Path("src/empty"), "");
  WriteFile(Path("src/sub/deep/large.bin"), large);
  ASSERT_TRUE(
      RunTool("sh", {"-c", "cd \"$1\" && 7zz a -tzip -mem=AES256 -p\"$3\" \"$2\" . >/dev/null",
                     "sh", Path("src"), Path("aes.zip"), "pass word"})
          .ok());
  auto w = Open(Path("src"), kSourceWholeDir, Path("out"));
  auto* page = w->findChild<TZipPage*>();
  ASSERT_NE(page, nullptr);
  page->ArchiveBox()->setCurrentText(Path("aes.zip"));
  w->ShowZipPage(true);
  ASSERT_GT(page->Listing().List.Count(), 0);
  page->SelectAll(true);
  TScript script;
  script.Answer(TypePassword("pass word"));
  int barAtEnd = -1;
  script.Answer([&](QWidget& d) {  // "3 files copied", with every byte done
    barAtEnd = w->findChild<QProgressBar*>("pbRestore")->value();
    PressEnter(d);
  });
  Click(*w, "btRestore");
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_EQ(barAtEnd, 100);
  const QStringList files = FilesBelow(Path("src"));
  EXPECT_EQ(FilesBelow(Path("out")), files);
  for (const QString& file : files)
    EXPECT_TRUE(RunTool("cmp", {Path("src/") + file, Path("out/") + file}).ok())
        << file.toStdString();
}

// While a zip restore goes, what it reads cannot change: the pages and the options are
// disabled, and F5 lists nothing anew under it (which would tick the member left out
// again); the ticked members come back.
TEST_F(MainForm, ARunningZipRestoreKeepsItsListing) {
  for (int i = 0; i < 20; ++i)
    WriteFile(Path("src/f%1.txt").arg(i, 2, 10, QChar(u'0')), QByteArray(100000, char('a' + i)));
  ASSERT_TRUE(
      RunTool("sh", {"-c", "cd \"$1\" && zip -qr \"$2\" .", "sh", Path("src"), Path("all.zip")})
          .ok());
  auto w = Open(Path("src"), kSourceWholeDir, Path("out"));
  auto* page = w->findChild<TZipPage*>();
  page->ArchiveBox()->setCurrentText(Path("all.zip"));
  w->ShowZipPage(true);
  page->SelectAll(true);
  ASSERT_EQ(page->FileModel()->rowCount(), 20);
  const QString left = page->FileModel()->index(19, 0).data().toString();
  page->FileModel()->setData(page->FileModel()->index(19, 0), Qt::Unchecked, Qt::CheckStateRole);
  QShortcut* reload = nullptr;
  for (QShortcut* s : w->findChildren<QShortcut*>())
    if (s->key() == QKeySequence(Qt::Key_F5)) reload = s;
  ASSERT_NE(reload, nullptr);
  auto* pause = w->findChild<QAbstractButton*>("btPause");
  bool seen = false, pageEnabled = true, optionsEnabled = true;
  TScript script;
  script.onRound = [&] {
    if (!pause->isEnabled() || seen) return;
    seen = true;
    pageEnabled = page->isEnabled();
    optionsEnabled = w->findChild<TRestoreOptionsPanel*>()->isEnabled();
    Q_EMIT reload->activated();
  };
  script.Answer(PressEnter);  // "19 files copied"
  Click(*w, "btRestore");
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_TRUE(seen);
  EXPECT_FALSE(pageEnabled);
  EXPECT_FALSE(optionsEnabled);
  QStringList ticked = FilesBelow(Path("src"));
  ASSERT_TRUE(ticked.removeOne(left)) << left.toStdString();
  EXPECT_EQ(FilesBelow(Path("out")), ticked);
  EXPECT_TRUE(page->isEnabled());
}

// Many small files: a paused run restores nothing more until it goes on, and Stop
// ends it with every file either whole under its name or not there at all.
TEST_F(MainForm, PauseHoldsTheRunAndStopLeavesNothingPartial) {
  for (int i = 0; i < 200; ++i)
    WriteFile(Path("bk/f%1.txt").arg(i, 3, 10, QChar(u'0')), QByteArray(20000, char('a' + i % 26)));
  WriteFile(Path("bk/big.bin"), QByteArray(64 << 20, 'z'));
  auto w = Open(Path("bk"), kSourceWholeDir, Path("out"));
  auto* count = w->findChild<QLabel*>("laCount");
  // The pause button is enabled while a run goes, and reads "Continue" while it waits.
  auto* pause = w->findChild<QAbstractButton*>("btPause");
  ASSERT_NE(pause, nullptr);
  const auto paused = [pause] { return pause->text() == QLatin1String("Continue"); };
  QString heldAt;
  int rounds = 0;
  bool stopped = false;
  TScript script;
  script.Answer(PressEnter);  // create the destination
  script.onRound = [&] {
    if (!pause->isEnabled() || stopped) return;
    if (!paused() && heldAt.isEmpty() && !count->text().isEmpty()) {
      Click(*w, "btPause");
      heldAt = count->text();
      return;
    }
    if (paused()) {
      EXPECT_EQ(count->text(), heldAt);  // nothing restored while paused
      if (++rounds == 50) Click(*w, "btPause");
      return;
    }
    if (count->text() != heldAt) {
      stopped = true;
      Click(*w, "btRestore");  // "Stop"
    }
  };
  script.Answer(PressEnter);  // the summary
  Click(*w, "btRestore");
  EXPECT_EQ(rounds, 50);
  EXPECT_TRUE(stopped);
  const QStringList written = QDir(Path("out")).entryList(QDir::Files | QDir::Hidden);
  EXPECT_LT(written.size(), 201);
  for (const QString& name : written)
    EXPECT_TRUE(RunTool("cmp", {Path("bk/") + name, Path("out/") + name}).ok())
        << name.toStdString();
}

// The newest version of each file across a schedule's step folders, as of the day.
TEST_F(MainForm, ScheduleStepsGiveTheNewestVersionsAsPreviewed) {
  WriteFile(Path("sched/full/docs/a.txt"), "old a");
  WriteFile(Path("sched/full/b.txt"), "b");
  WriteFile(Path("sched/incr/docs/a.txt"), "new a");
  const QDateTime old = QDateTime::currentDateTime().addDays(-3);
  for (const char* f : {"sched/full/docs/a.txt", "sched/full/b.txt"}) {
    QFile file(Path(f));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(old, QFileDevice::FileModificationTime);
  }
  auto w = Open(Path("sched"), kSourceSchedule, Path("out"));
  EXPECT_EQ(Previewed(*w, "bbPreviewSched"), (QStringList{"a.txt", "b.txt"}));
  RestoreWithEnter(*w, {"create the destination", "2 files found - start restore?", "the summary"});
  EXPECT_EQ(FilesBelow(Path("out")), (QStringList{"b.txt", "docs/a.txt"}));
  EXPECT_EQ(ReadFile(Path("out/docs/a.txt")), "new a");
}

// The step folders that korvane -force wrote for a schedule (gzip files of a full step,
// then of an incremental one after a change): Preview lists what Restore writes, the
// newest version of each file, unpacked.
TEST_F(MainForm, StepFoldersOfKorvaneGiveTheNewestVersionsAsPreviewed) {
  MakeSourceTree(Path("src"));
  {
    QFile a(Path("src/a.txt"));
    ASSERT_TRUE(a.open(QIODevice::ReadWrite));
    a.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
  }
  const QString task = Task({"Destination=" + Path("sched"), "DestMode=2"}, {Path("src")});
  ASSERT_EQ(Korvane(task, {"-mode:full", "-backupdir:BW01F"}), 0) << m_output.toStdString();
  WriteFile(Path("src/a.txt"), "alpha, changed");
  ASSERT_EQ(Korvane(task, {"-mode:incremental", "-backupdir:BW02I"}), 0) << m_output.toStdString();
  ASSERT_EQ(FilesBelow(Path("sched/BW02I")), (QStringList{"$TimeStamp.kvu", "a.txt.gz"}));
  auto w = Open(Path("sched"), kSourceSchedule, Path("out"));
  auto* gz = w->findChild<QCheckBox*>("GzUnPackCB");
  if (!gz->isChecked()) gz->click();
  const QStringList previewed = Previewed(*w, "bbPreviewSched");
  RestoreWithEnter(*w, {"create the destination", "5 files found - start restore?", "the summary"});
  EXPECT_EQ(TreeDifferences(Path("src"), Path("out")), "");
  EXPECT_EQ(previewed, FileNamesBelow(Path("out")));
}

// What the window shows is written back when it closes.
TEST_F(MainForm, SettingsAreWrittenBackAtClose) {
  QDir().mkpath(Path("bk"));
  auto w = Open(Path("bk"), kSourceSelectedFiles, Path("out"));
  Click(*w, "rbSched");
  w->findChild<TRestoreOptionsPanel*>()->TargetBox()->setCurrentText(Path("elsewhere"));
  w->findChild<TZipPage*>()->SetPerDir(true);
  w->close();
  const TRestoreSettings s = ReadRestoreSettingsFile(Path("config/KvRestore.ini"), QString(),
                                                     Path("home"), QDate::currentDate());
  EXPECT_EQ(s.Mode, kSourceSchedule);
  EXPECT_EQ(s.Source, Path("bk"));
  EXPECT_EQ(s.Target, Path("elsewhere"));
  EXPECT_TRUE(s.ZipDir);
  EXPECT_EQ(s.Width, w->width());
  EXPECT_TRUE(s.Split.endsWith(QChar(0x2030))) << s.Split.toStdString();
}

TEST_F(MainForm, FilterMasksJoinTheHistoryKeptInTheSettingsFile) {
  QDir().mkpath(Path("bk"));
  auto w = Open(Path("bk"), kSourceWholeDir, Path("out"));
  QPushButton* settings = nullptr;
  for (QPushButton* b : w->findChildren<QPushButton*>(QStringLiteral("btFilter")))
    if (b->isVisible()) settings = b;
  ASSERT_NE(settings, nullptr);
  {
    const TAnswerWhen answer("FilterDialog", [](QWidget& d) {
      d.findChild<QRadioButton*>(QStringLiteral("IncMaskBtn"))->click();
      d.findChild<QComboBox*>(QStringLiteral("cbFilter"))->setEditText(QStringLiteral("*.odt"));
      d.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    settings->click();
    ASSERT_TRUE(answer.answered);
  }
  w->close();  // the window's own settings leave the history alone
  const TPythonResult read = RunPython(
      "import configparser, sys\n"
      "c = configparser.ConfigParser(interpolation=None); c.optionxform = str\n"
      "raw = open(sys.argv[1], 'rb').read()\n"
      "text = raw.decode('utf-16') if raw[:2] in (b'\\xff\\xfe', b'\\xfe\\xff') else raw.decode()\n"
      "c.read_string(text.lstrip('\\ufeff'))\n"
      "print('|'.join(c['FileFilter'].values()))\n",
      {Path("config/KvRestore.ini")});
  ASSERT_TRUE(read.ok()) << read.err.toStdString();
  EXPECT_TRUE(read.out.contains("*.odt")) << read.out.toStdString();

  // The next start offers it in the dialog's list.
  auto again = Open(Path("bk"), kSourceWholeDir, Path("out"));
  QStringList offered;
  const TAnswerWhen answer("FilterDialog", [&offered](QWidget& d) {
    auto* masks = d.findChild<QComboBox*>(QStringLiteral("cbFilter"));
    for (int i = 0; i < masks->count(); ++i) offered << masks->itemText(i);
    d.close();
  });
  for (QPushButton* b : again->findChildren<QPushButton*>(QStringLiteral("btFilter")))
    if (b->isVisible()) b->click();
  EXPECT_TRUE(offered.contains(QStringLiteral("*.odt"))) << offered.join('|').toStdString();
}

}  // namespace

// The time settings open the suite's comparison dialog in its short form: OK stores the
// tolerance and the one-hour choice, Cancel leaves both as they were.
TEST_F(MainForm, TimeSettingsUseTheShortComparisonDialog) {
  QDir().mkpath(Path("bk"));
  auto w = Open(Path("bk"), kSourceWholeDir, Path("out"));
  Click(*w, "rbOverwriteOlder");  // the comparison matters only then
  TRestoreControls& c = w->ControllerForTests().Controls;
  c.DeltaTime = 2;
  c.DstIgnore = false;
  bool modeShown = true;
  {
    const TAnswerWhen answer("TimeCompareDialog", [&modeShown](QWidget& d) {
      modeShown = d.findChild<QWidget*>(QStringLiteral("rgCompareMode"))->isVisible();
      d.findChild<QSpinBox*>(QStringLiteral("edTimeDiff"))->setValue(30);
      d.findChild<QCheckBox*>(QStringLiteral("cbDlSt"))->setChecked(true);
      d.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    Click(*w, "btTimeSettings");
    ASSERT_TRUE(answer.answered);
  }
  EXPECT_FALSE(modeShown);
  EXPECT_EQ(c.DeltaTime, 30);
  EXPECT_TRUE(c.DstIgnore);
  {
    const TAnswerWhen answer("TimeCompareDialog", [](QWidget& d) {
      d.findChild<QSpinBox*>(QStringLiteral("edTimeDiff"))->setValue(99);
      d.findChild<QCheckBox*>(QStringLiteral("cbDlSt"))->setChecked(false);
      d.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    });
    Click(*w, "btTimeSettings");
    ASSERT_TRUE(answer.answered);
  }
  EXPECT_EQ(c.DeltaTime, 30);
  EXPECT_TRUE(c.DstIgnore);
}
