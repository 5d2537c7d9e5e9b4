#include "ui/widgets/shell_dir_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "platform/testing/file_fixture.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/scoped_env.h"
#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/history_combo.h"

namespace {

// Answers the dialog's questions from a script and records its messages.
struct TScriptedPrompts final : IShellDirPrompts {
  // An empty name plays the part of a cancelled question.
  QString newName;
  int deleteChoice = -1;
  // Questions about deleting and the messages land here in order, each with a prefix for its kind,
  // so one comparison checks wording, order and that nothing else was said. Asking for a new
  // folder's name leaves no entry.
  QStringList messages;
  bool AskNewFolder(QWidget*, const QString&, QString& name) override {
    name = newName;
    return !name.isEmpty();
  }
  int AskDelete(QWidget*, const QString& path) override {
    messages.append(QStringLiteral("ask ") + path);
    return deleteChoice;
  }
  void ShowError(QWidget*, const QString& text) override {
    messages.append(QStringLiteral("error ") + text);
  }
  void ShowInfo(QWidget*, const QString& text) override {
    messages.append(QStringLiteral("info ") + text);
  }
};

// Lets the event loop run until done() holds or about ten seconds have passed.
template <typename Pred>
bool Eventually(Pred done) {
  for (int i = 0; i < 200 && !done(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // Asks once more, so a condition that became true in the last round still counts.
  return done();
}

// The dialog is a member, so it is constructed before SetUp makes the folders; tests therefore
// reach them through a later Prepare or ShowDir. Each test gets its own fixture and so its own
// dialog, with an empty history.
class ShellDirDialog : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    MkDir("/home");
    MkDir("/home/Desktop");
    MkDir("/home/Documents");
    MkDir("/work");
    MkDir("/work/sub");
  }
  // Searches the dialog's whole widget tree by object name and gives null when no child has both
  // that name and type T, so renaming a control in the dialog breaks the callers here.
  template <typename T>
  T* Child(const char* name) {
    return dialog.findChild<T*>(QLatin1String(name));
  }
  QPushButton* Ok() { return Child<QPushButton>("btbOK"); }
  THistoryCombo* Combo() { return Child<THistoryCombo>("cbxSelectedDir"); }
  // Selecting everything first makes the first key replace the old text. The keys arrive one by
  // one, so the dialog handles each partial path on the way, not just the final one.
  void Type(const QString& text) {
    Combo()->lineEdit()->selectAll();
    QTest::keyClicks(Combo()->lineEdit(), text);
  }

  // Must stay above the dialog: members are constructed in this order, so HOME already points into
  // the fixture when the dialog is built. Destruction runs backwards, so the dialog goes before
  // the prompts it refers to.
  TScopedEnv m_home{"HOME", Raw("/home")};  // the desktop and documents folders below it
  TScriptedPrompts prompts;
  TShellDirDialog dialog{nullptr, prompts};
};

TEST_F(ShellDirDialog, StartsWhereTheFolderSays) {
  // The rows cover no folder at all (desktop root, nothing selected, OK off), an empty folder that
  // falls back to the default one, a trailing slash that is dropped, and a missing folder that
  // ends at the documents folder.
  const struct {
    QString dir, home;
    TDirRoot root;
    QString selected;
    bool ok;
  } cases[] = {
      {QString(), QString(), TDirRoot::drDesktop, QString(), false},
      {QString(), Path("/work"), TDirRoot::drComputer, Path("/work"), true},
      {Path("/work/sub/"), Path("/work"), TDirRoot::drComputer, Path("/work/sub"), true},
      {Path("/gone"), QString(), TDirRoot::drComputer, Path("/home/Documents"), true},
  };
  // One dialog serves all rows, so each Prepare must also undo the row before it: the last row has
  // to hide the home button that the third one showed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir.toStdString());
    dialog.Prepare(QStringLiteral("Pick"), false, false, true, c.home, c.dir);
    EXPECT_EQ(dialog.Root(), c.root);
    EXPECT_EQ(dialog.SelectedFolder(), c.selected);
    EXPECT_EQ(Combo()->currentText(), c.selected);
    EXPECT_EQ(Ok()->isEnabled(), c.ok);
    // The dialog is never shown here, so isVisible would be false in every row; isVisibleTo tells
    // whether the button would appear along with the dialog.
    EXPECT_EQ(Child<QToolButton>("spbHome")->isVisibleTo(&dialog), !c.home.isEmpty());
  }
}

TEST_F(ShellDirDialog, OkAndEnterOnlyForAnExistingFolder) {
  dialog.show();
  QString dir = Path("/work");
  // Queued before Execute, which blocks; the steps run inside its modal loop.
  QTimer::singleShot(0, &dialog, [&] {
    Type(Path("/nowhere"));
    EXPECT_FALSE(Ok()->isEnabled());
    EXPECT_EQ(Combo()->currentText(), Path("/nowhere"));  // the tree does not overwrite the text
    // Return goes to the field and Enter to the dialog itself, as the two keys take different
    // routes; neither may close it while the path does not exist.
    QTest::keyClick(Combo()->lineEdit(), Qt::Key_Return);
    QTest::keyClick(&dialog, Qt::Key_Enter);
    EXPECT_TRUE(dialog.isVisible());
    Type(Path("/work/sub"));
    EXPECT_TRUE(Ok()->isEnabled());
    EXPECT_EQ(dialog.SelectedFolder(), Path("/work/sub"));
    // With an existing folder the same key accepts, which ends the modal loop and lets Execute
    // return.
    QTest::keyClick(Combo()->lineEdit(), Qt::Key_Return);
  });
  EXPECT_TRUE(dialog.Execute(QStringLiteral("Pick"), false, false, true, QString(), dir));
  EXPECT_EQ(dir, Path("/work/sub/"));
  // The history holds the path without the trailing slash that the returned folder carries.
  EXPECT_EQ(dialog.History(), QStringList{Path("/work/sub")});

  QTimer::singleShot(0, &dialog, [&] { Child<QPushButton>("btbCancel")->click(); });
  EXPECT_FALSE(dialog.Execute(QStringLiteral("Pick"), false, false, true, QString(), dir));
  // Cancelling leaves the caller's string as the earlier OK set it.
  EXPECT_EQ(dir, Path("/work/sub/"));
}

TEST_F(ShellDirDialog, HistoryKeepsTheLastFifteenAndLivesInItsSection) {
  QStringList chosen;
  // Sixteen choices, one more than the history holds: d15 ends up first and d0 drops out.
  for (int i = 0; i < 16; ++i) {
    const QByteArray rel = "/work/d" + QByteArray::number(i);
    MkDir(rel);
    dialog.Prepare(QStringLiteral("Pick"), false, false, true, QString(), Path(rel));
    Ok()->click();
    chosen.prepend(Path(rel));
  }
  // Choosing d9 again must move it to the front, not list it twice. The expected order is d9, d15
  // to d10, then d8 to d1, which makes 15.
  dialog.Prepare(QStringLiteral("Pick"), false, false, true, QString(), Path("/work/d9"));
  Ok()->click();
  chosen.removeAll(Path("/work/d9"));
  chosen.prepend(Path("/work/d9"));
  EXPECT_EQ(dialog.History(), chosen.mid(0, 15));

  // The settings file as the program keeps it: UTF-16LE, here with a folder name
  // beyond ASCII.
  const QByteArray books =
      "/work/B\xc3\xbc"
      "cher";
  // This folder exists while /gone does not, which decides below which entry survives.
  MkDir(books);
  // The empty History1 checks that a gap is skipped and reading goes on to History2. The [Other]
  // section is there to show that saving leaves foreign sections alone.
  const QString text = "[Directories]\r\nHistory0=" + Path(books) +
                       "\r\nHistory1=\r\nHistory2=" + Path("/gone") +
                       "\r\nTop=0\r\nFileview=1\r\nDirWidth=600\r\n[Other]\r\nKeep=1\r\n";
  // The two bytes in front are the UTF-16LE byte order mark. The length is doubled because size()
  // counts 16-bit units, not bytes.
  Write("/settings.ini",
        "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
  {
    // Lives in its own block because the destructor writes the settings; they must be on disk
    // before Python reads them.
    TShellDirDialog loaded(nullptr, prompts);
    loaded.LoadFromIni(Path("/settings.ini"), QStringLiteral("Directories"));
    EXPECT_EQ(loaded.History(), (QStringList{Path(books), Path("/gone")}));
    loaded.Prepare(QStringLiteral("Pick"), false, true, true, Path("/gone"), Path("/work"));
    EXPECT_TRUE(loaded.findChild<QCheckBox*>(QStringLiteral("cbxFiles"))->isChecked());
    loaded.findChild<QToolButton*>(QStringLiteral("spbHome"))->click();  // a home that is gone
    // Failing to reach the default folder also takes it out of the history, leaving one entry.
    EXPECT_EQ(loaded.History(), QStringList{Path(books)});
  }
  EXPECT_EQ(prompts.messages,
            QStringList{QStringLiteral("error Directory not found:\n") + Path("/gone") + u'!'});
  // A separate reader checks the saved file, so a mistake shared by the program's own reading and
  // writing would show. Setting optionxform to str keeps the case of the keys, which configparser
  // would otherwise turn to lower case.
  const TPythonResult r = RunPython(QStringLiteral(R"(
import configparser, sys
sys.stdout.reconfigure(encoding='utf-8')
cp = configparser.ConfigParser(interpolation=None)
cp.optionxform = str
with open(sys.argv[1], 'rb') as f:
    raw = f.read()
assert raw[:2] == b'\xff\xfe'
cp.read_string(raw.decode('utf-16'))
d = cp['Directories']
print(d['History0'], 'History1' in d, d['Fileview'], int(d['DirWidth']) > 0, cp['Other']['Keep'])
)"),
                                    {Path("/settings.ini")});
  ASSERT_TRUE(r.ok()) << r.err.constData();
  // With one entry left, the old History1 and History2 are gone or empty slots are not written,
  // hence False; Fileview is still 1, the width is positive and the foreign key is kept.
  EXPECT_EQ(r.out.trimmed(), Raw(books) + " False 1 True 1");
}

// The program's folder dialogs are made for each choice: what one keeps in the settings
// file named at start, the next one reads; with no file named nothing is kept.
TEST_F(ShellDirDialog, EachChoiceKeepsItsHistoryInTheProgramsSettingsFile) {
  // The dialog is created inside the call under test, so the timer finds it as the active modal
  // widget and presses OK. The check for null sits in the inner lambda because ASSERT_TRUE needs a
  // function that returns nothing.
  const auto choose = [](const QString& start) {
    QTimer::singleShot(0, [] {
      auto* shown = qobject_cast<TShellDirDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(shown);
      shown->findChild<QPushButton*>(QStringLiteral("btbOK"))->click();
    });
    QString dir = start;
    EXPECT_TRUE(ShowShellDirDialogEx(QStringLiteral("Pick"), false, false, true, QString(), dir));
    return dir;
  };
  const QString ini = Path("/Korvane.ini");
  SetShellDirDialogIni(ini, QStringLiteral("DirDialog"));
  choose(Path("/work"));
  choose(Path("/work/sub"));
  // A third dialog reads the file back: the second choice took over the first one's history and
  // put its own folder in front.
  TShellDirDialog again(nullptr, prompts);
  again.LoadFromIni(ini, QStringLiteral("DirDialog"));
  EXPECT_EQ(again.History(), (QStringList{Path("/work/sub"), Path("/work")}));

  // The setting is shared by the whole program, so clearing it also keeps later tests from writing
  // to this file.
  SetShellDirDialogIni(QString(), QString());
  QFile::remove(ini);
  choose(Path("/home"));
  // The dialog named again is still alive at this point, so its own saving, done on destruction,
  // cannot recreate the file before this check.
  EXPECT_FALSE(QFile::exists(ini));
}

TEST_F(ShellDirDialog, TheSelectedFolderComesIntoViewOnceShown) {
  // Enough siblings that the chosen folder is unlikely to be in view without scrolling.
  for (int i = 0; i < 60; ++i) MkDir("/work/d" + QByteArray::number(i));
  dialog.Prepare(QStringLiteral("Pick"), false, false, true, QString(), Path("/work/d59"));
  ASSERT_TRUE(ActivateWindow(dialog));
  auto* tree = Child<QTreeView>("ShellTreeView");
  // Rows keep arriving after the window appears and move the item, so its place is polled.
  // visualRect is in viewport coordinates and empty for an item that is not laid out, hence the
  // test for empty.
  EXPECT_TRUE(Eventually([tree] {
    const QRect item = tree->visualRect(tree->currentIndex());
    return !item.isEmpty() && tree->viewport()->rect().contains(item);
  }));
  EXPECT_TRUE(Eventually([tree] { return tree->hasFocus(); }));
}

TEST_F(ShellDirDialog, HomeNeverChangesTheCurrentFolder) {
  const QString before = QDir::currentPath();
  // The default folder differs from the one shown, so the click has to move the selection.
  dialog.Prepare(QStringLiteral("Pick"), false, false, true, Path("/work/sub"), Path("/home"));
  Child<QToolButton>("spbHome")->click();
  EXPECT_EQ(dialog.SelectedFolder(), Path("/work/sub"));
  EXPECT_EQ(QDir::currentPath(), before);
  Child<QToolButton>("spbUp")->click();
  EXPECT_EQ(dialog.SelectedFolder(), Path("/work"));
}

TEST_F(ShellDirDialog, FilesShowBesideTheTreeZipArchivesAmongThem) {
  Write("/work/a.txt", "a");
  Write("/work/b.zip", "b");
  // Reads the rows below the view's root index, as the model holds more than the folder listed,
  // and sorts them because the order of arrival is not fixed.
  const auto listed = [this] {
    auto* list = Child<QTreeView>("ShellListView");
    QStringList names;
    const QModelIndex root = list->rootIndex();
    for (int r = 0; r < list->model()->rowCount(root); ++r)
      names.append(list->model()->index(r, 0, root).data().toString());
    names.sort();
    return names;
  };
  // Shown first, since isVisible is false for children of a hidden dialog.
  dialog.show();
  dialog.Prepare(QStringLiteral("Pick"), false, false, true, QString(), Path("/work"));
  EXPECT_FALSE(Child<QCheckBox>("cbxFiles")->isVisible());
  EXPECT_FALSE(Child<QWidget>("PanelRight")->isVisible());
  const int narrow = dialog.width();

  dialog.Prepare(QStringLiteral("Pick"), false, true, true, QString(), Path("/work"));
  Child<QCheckBox>("cbxFiles")->click();
  EXPECT_TRUE(Child<QWidget>("PanelRight")->isVisible());
  // Opening the file panel has to widen the window rather than squeeze the tree.
  EXPECT_GT(dialog.width(), narrow + 100);
  EXPECT_TRUE(Eventually([&] { return listed().size() == 2; }));
  EXPECT_EQ(listed(), (QStringList{"a.txt", "b.zip"}));

  // With zip archives not treated as files, b.zip has to leave the list and a.txt remains.
  dialog.Prepare(QStringLiteral("Pick"), false, true, false, QString(), Path("/work"));
  EXPECT_TRUE(Eventually([&] { return listed().size() == 1; }));
  EXPECT_EQ(listed(), QStringList{"a.txt"});
}

// The list's texts are the program's own, and sorting goes by the values, not the texts.
TEST_F(ShellDirDialog, FileListShowsOwnTextsAndSortsByValue) {
  // The sizes are picked so that text order and value order differ: as texts, "1.50 KiB" (1536 /
  // 1024) comes before "10 B" and "2 B", while by value the order is 2, 10, 1536.
  Write("/work/ten.bin", QByteArray(10, 'x'));
  Write("/work/two", QByteArray(2, 'x'));
  Write("/work/big.txt", QByteArray(1536, 'x'));
  dialog.show();
  dialog.Prepare(QStringLiteral("Pick"), false, true, true, QString(), Path("/work"));
  // A click toggles the box, so it is pressed only when the files are not already shown.
  if (!Child<QCheckBox>("cbxFiles")->isChecked()) Child<QCheckBox>("cbxFiles")->click();
  auto* list = Child<QTreeView>("ShellListView");
  QAbstractItemModel* model = list->model();
  const auto column = [&](int c) {
    QStringList texts;
    for (int r = 0; r < model->rowCount(list->rootIndex()); ++r)
      texts.append(model->index(r, c, list->rootIndex()).data().toString());
    return texts;
  };
  ASSERT_TRUE(Eventually([&] { return column(0).size() == 3; }));
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
  EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Modified"));
  list->sortByColumn(1, Qt::AscendingOrder);
  EXPECT_EQ(column(0), (QStringList{"two", "ten.bin", "big.txt"}));
  EXPECT_EQ(column(1), (QStringList{"2 B", "10 B", "1.50 KiB"}));
  EXPECT_EQ(column(2), (QStringList{"File", "BIN file", "TXT file"}));
  // The plain byte count is kept under UserRole, beside the formatted text.
  EXPECT_EQ(model->index(0, 1, list->rootIndex()).data(Qt::UserRole).toLongLong(), 2);
  // By type, descending: "TXT file", "File", "BIN file".
  list->sortByColumn(2, Qt::DescendingOrder);
  EXPECT_EQ(column(0), (QStringList{"big.txt", "two", "ten.bin"}));
}

TEST_F(ShellDirDialog, AShortcutFolderChoosesItsTarget) {
  MkDir("/work/place");
  // The link entry makes the folder a shortcut: the tree stays on the folder itself while the
  // field offers the target.
  Write("/work/place/target.desktop",
        "[Desktop Entry]\nType=Link\nName=Sub\nURL=file://" + Raw("/work/sub") + "\n");
  dialog.Prepare(QStringLiteral("Pick"), false, false, true, QString(), Path("/work/place"));
  EXPECT_EQ(dialog.SelectedFolder(), Path("/work/place"));
  EXPECT_EQ(Combo()->currentText(), Path("/work/sub"));
  EXPECT_TRUE(Ok()->isEnabled());
  // Moving on to a plain folder must put that folder's own path in the field, with nothing left of
  // the target.
  dialog.ShowDir(Path("/work"));
  EXPECT_EQ(Combo()->currentText(), Path("/work"));
}

// F5 and "Update" read the folders anew, also where no change is reported.
TEST_F(ShellDirDialog, UpdateReadsTheFoldersAnew) {
  dialog.Prepare(QStringLiteral("Pick"), false, false, true, QString(), Path("/work"));
  auto* tree = Child<QTreeView>("ShellTreeView");
  for (int c = 1; c < 4; ++c) EXPECT_TRUE(tree->isColumnHidden(c)) << "the tree shows names only";
  // Asks the tree for its model and current index on each call, so nothing obtained before an
  // update is used after it. The model loads children on demand, which is why fetchMore comes
  // first.
  const auto children = [tree] {
    QStringList names;
    const QModelIndex current = tree->currentIndex();
    tree->model()->fetchMore(current);
    for (int r = 0; r < tree->model()->rowCount(current); ++r)
      names.append(tree->model()->index(r, 0, current).data().toString());
    names.sort();
    return names;
  };
  // Turns off change notices, so a new folder can appear only through the update being tested. It
  // runs in each round, which also covers models an update has made.
  const auto unwatched = [this] {
    for (auto* model : dialog.findChildren<QFileSystemModel*>())
      model->setOption(QFileSystemModel::DontWatchForChanges);
  };
  const auto update = [this] {
    for (QAction* a : dialog.findChild<QMenu*>()->actions())
      if (a->text() == QStringLiteral("Update")) a->trigger();
  };
  const std::function<void()> ways[] = {[this] { QTest::keyClick(&dialog, Qt::Key_F5); }, update};
  for (std::size_t i = 0; i < std::size(ways); ++i) {
    SCOPED_TRACE(i);
    // The first reading must be finished before the new folder is made; otherwise that reading
    // could pick it up and the update would prove nothing.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return children().contains(QStringLiteral("sub")); }));  // read once
    unwatched();
    MkDir("/work/new" + QByteArray::number(i));
    ways[i]();
    EXPECT_EQ(dialog.SelectedFolder(), Path("/work"));
    EXPECT_EQ(Combo()->currentText(), Path("/work"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return children().contains(QStringLiteral("new") + QString::number(i)); }));
  }
  // Updating must not bring back the columns hidden at the start.
  for (int c = 1; c < 4; ++c) EXPECT_TRUE(tree->isColumnHidden(c)) << "the tree shows names only";
}

TEST_F(ShellDirDialog, CreatesAndDeletesFoldersThroughItsQuestions) {
  dialog.Prepare(QStringLiteral("Pick"), false, false, true, QString(), Path("/work"));
  // A name with a slash creates both levels, and the deepest one becomes selected.
  prompts.newName = QStringLiteral("new/deeper");
  Child<QToolButton>("spbNew")->click();
  EXPECT_TRUE(Exists("/work/new/deeper"));
  EXPECT_EQ(dialog.SelectedFolder(), Path("/work/new/deeper"));
  Write("/work/file", "x");
  dialog.ShowDir(Path("/work"));
  // A plain file stands where the parent folder would have to be, so creation has to fail.
  prompts.newName = QStringLiteral("file/below");
  Child<QToolButton>("spbNew")->click();
  EXPECT_EQ(prompts.messages.value(0), QStringLiteral("error Could not create directory:\n") +
                                           Path("/work/file/below") + u'!');
  prompts.messages.clear();

  MkDir("/outside");
  Write("/outside/keep", "keep");
  // The target is relative to the link's own folder: two levels up from /work/new is the fixture's
  // root. Deleting must remove the link and not follow it.
  Link("../../outside", "/work/new/to-outside");
  const auto deleteFolder = [this] {
    auto* menu = dialog.findChild<QMenu*>();
    for (QAction* a : menu->actions())
      if (a->text() == QStringLiteral("Delete folder")) a->trigger();
  };
  dialog.ShowDir(Path("/work/new"));
  prompts.deleteChoice = -1;
  deleteFolder();
  EXPECT_TRUE(Exists("/work/new"));
  prompts.deleteChoice = 0;
  deleteFolder();
  EXPECT_FALSE(Exists("/work/new"));
  EXPECT_EQ(Read("/outside/keep"), "keep");
  // Once the folder is gone, the selection moves to its parent.
  EXPECT_EQ(dialog.SelectedFolder(), Path("/work"));
  // Both attempts asked, the refused one too. The count is new and deeper as two directories, and
  // the link as one file.
  EXPECT_EQ(prompts.messages,
            (QStringList{QStringLiteral("ask ") + Path("/work/new"),
                         QStringLiteral("ask ") + Path("/work/new"),
                         QStringLiteral("info 2 directories with 1 files deleted!")}));
}

}  // namespace
