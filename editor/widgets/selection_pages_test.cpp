// The selection pages of the editor driven as a user drives them: folders tagged in the
// subfolder tree by mouse and key, folder patterns applied, a file type moved to the
// excluded side; the task saved and backed up by korvane -force copies exactly the files
// left selected. The tree's model on its own: a level that never arrives shows a busy
// row and can be given up; ten thousand folders in one level.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <future>

#include "editor/editor_keys.h"
#include "editor/editor_session.h"
#include "editor/testing/recording_editor_ui.h"
#include "editor/testing/task_read_back.h"
#include "editor/widgets/subdir_model.h"
#include "editor/widgets/subdir_page.h"
#include "editor/widgets/testing/backup_form_fixture.h"
#include "editor/widgets/testing/folder_gate.h"
#include "editor/widgets/type_list_model.h"
#include "editor/widgets/type_lists_panel.h"
#include "editor/widgets/types_page.h"
#include "foundation/translate.h"
#include "platform/file_name_codec.h"
#include "platform/testing/qt_printers.h"

namespace {

const QByteArray kOddName = "caf\xe9";  // Latin-1, not UTF-8

class SelectionPagesTest : public TBackupFormFixture {
 public:
  void SetUp() override {
    TBackupFormFixture::SetUp();
    for (const char* f : {"src/b/top.txt", "src/b/r.log", "src/b/keep/x.txt", "src/b/skip/y.txt",
                          "src/b/skip/inner/z.txt", "src/b/cache/c.txt"})
      ASSERT_TRUE(dir.Write(f, "data"));
    const QByteArray odd = dir.bytes() + "/src/b/" + kOddName;
    ASSERT_EQ(mkdir(odd.constData(), 0700), 0);
    const int fd = open((odd + "/w.txt").constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    // A link back to the source: never a node, never walked twice.
    ASSERT_EQ(symlink((dir.bytes() + "/src/b").constData(),
                      (dir.bytes() + "/src/b/keep/loop").constData()),
              0);
    QByteArray text = TaskText(Path("dst"), {{Path("src/b"), true}});
    text.replace("[Global]\n", "[Global]\nCompress=0\nAllowJunctions=1\n");
    // Every type found is backed up unless it is moved to the excluded side.
    text.replace("Enabled=1\n", "Enabled=1\nBackupMode=1\n");
    ASSERT_TRUE(dir.Write("tasks/t.buj", text));
    Open(Path("tasks/t.buj"));
    page = Part<TSubDirPage>();
    tree = page->Tree();
    model = page->findChild<TSubDirModel*>();
  }
  // The child of parent named name.
  QModelIndex Node(const QModelIndex& parent, const QString& name) const {
    for (int r = 0; r < model->rowCount(parent); ++r)
      if (model->index(r, 0, parent).data().toString() == name) return model->index(r, 0, parent);
    return {};
  }
  QStringList Names(const QModelIndex& parent) const {
    QStringList names;
    for (int r = 0; r < model->rowCount(parent); ++r)
      names << model->index(r, 0, parent).data().toString();
    return names;
  }
  int Icon(const QModelIndex& index) const { return index.data(Qt::UserRole).toInt(); }
  void ClickIcon(const QModelIndex& index) {
    tree->scrollTo(index);
    const QRect rect = tree->visualRect(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() + 8, rect.center().y()));
  }
  // Files copied below dst, relative to the source folder.
  QStringList Copied() const {
    QStringList copied;
    QDirIterator it(Path("dst"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) copied << it.next().section(QStringLiteral("/src/b/"), 1);
    copied.sort();
    return copied;
  }
  TExtensionList& Entry() { return *task.Dirs[0]; }

  TSubDirPage* page = nullptr;
  QTreeView* tree = nullptr;
  TSubDirModel* model = nullptr;
};

}  // namespace

TEST_F(SelectionPagesTest, TaggedFoldersPatternsAndTypesAreWhatKorvaneCopies) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTRY_VERIFY(!model->Busy());
  const QModelIndex root = model->index(0, 0);
  const QString odd = DecodeFileName(kOddName);
  EXPECT_EQ(Names(root), (QStringList{"cache", odd, "deep", "keep", "skip"}));
  // The loop is no node of the opened folder "keep".
  tree->expand(Node(root, "keep"));
  QTRY_VERIFY(!model->Busy());
  EXPECT_TRUE(Names(Node(root, "keep")).isEmpty());

  ClickIcon(Node(root, "skip"));
  ClickIcon(Node(root, odd));
  // Space tags and untags the current folder.
  tree->setFocus();
  tree->setCurrentIndex(Node(root, "deep"));
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_EQ(Icon(Node(root, "deep")), niExcluded);
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_EQ(Icon(Node(root, "deep")), niUntagged);
  EXPECT_EQ(Icon(root), niPartExcluded);
  EXPECT_EQ(Icon(Node(root, "skip")), niExcluded);
  // The odd name is tagged by its bytes.
  ASSERT_EQ(Entry().SubDirList.size(), 2);
  EXPECT_EQ(EncodeFileName(Entry().SubDirList.at(0).Path), dir.bytes() + "/src/b/" + kOddName);
  EXPECT_EQ(Entry().SubDirList.at(1).Path, Path("src/b/skip"));

  // A pattern list with one pattern that is no valid expression: it is named and skipped.
  ui.Expect({"List", "Patterns for directory selection", {}, true, "cach*,#(open"});
  Click("EditDirFilterBtn");
  EXPECT_EQ(Child<QListWidget>("DirFilterList")->count(), 2);
  ui.Expect(
      {"Message", "\"#(open\" is not a valid pattern for directory selection and is skipped."});
  Click("ApplyDirFilterBtn");
  QTRY_VERIFY(!page->ApplyingForTests());
  EXPECT_TRUE(ui.Exhausted());
  QTRY_VERIFY(!model->Busy());
  EXPECT_EQ(Icon(Node(model->index(0, 0), "cache")), niExcluded);
  EXPECT_EQ(Entry().DirMask, (QStringList{"cach*", "#(open"}));

  // The log files leave the backup.
  Child<QTabWidget>("pcSelection")->setCurrentIndex(kSelTypes);
  QTRY_VERIFY(!Part<TTypesPage>()->ScanningForTests());
  QTreeView* include = Child<QTreeView>("lvInclude");
  auto* types = static_cast<TTypeListModel*>(include->model());
  int logRow = -1;
  for (int r = 0; r < types->rowCount(); ++r)
    if (types->index(r, 0).data().toString() == "LOG") logRow = r;
  ASSERT_GE(logRow, 0);
  EXPECT_EQ(Entry().ICount, 5);  // top, two, r.log, keep/x, deep/three
  include->selectionModel()->select(
      types->index(logRow, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  Click("AusBtn");
  QTRY_VERIFY(!Part<TTypesPage>()->ScanningForTests());
  EXPECT_EQ(Entry().Exclude.Names(), QStringList{"LOG"});
  EXPECT_EQ(Entry().ICount, 4);

  Click("sbSaveTask");
  EXPECT_TRUE(ui.Exhausted());
  QString errors;
  ASSERT_EQ(RunWithoutDisplay(QStringLiteral(KV_KORVANE), {"-force", Path("tasks/t.buj")}, &errors),
            0)
      << errors.toStdString();
  EXPECT_EQ(Copied(), (QStringList{"deep/three.txt", "keep/x.txt", "top.txt", "two.txt"}));
}

TEST_F(SelectionPagesTest, TaggedOnlyBacksUpTheTaggedFolders) {
  QTRY_VERIFY(!model->Busy());
  // On the button's mark: a radio button takes clicks on its mark and text only.
  QTest::mouseClick(Child<QRadioButton>("rbIncludeDirs"), Qt::LeftButton, {}, QPoint(8, 10));
  EXPECT_TRUE(Entry().IncludeDirs);
  QTRY_VERIFY(!model->Busy());
  const QModelIndex root = model->index(0, 0);
  ClickIcon(Node(root, "keep"));
  EXPECT_EQ(Icon(Node(root, "keep")), niIncluded);
  EXPECT_EQ(Icon(root), niPartIncluded);
  QTRY_VERIFY(!Part<TTypesPage>()->ScanningForTests());
  Click("sbSaveTask");
  EXPECT_EQ(ReadBack(Path("tasks/t.buj"), "subcount,subdir000,includedirs"),
            (QStringList{"Dir000.includedirs=1", "Dir000.subcount=1", "Dir000.subdir000=keep"}));
  QString errors;
  ASSERT_EQ(RunWithoutDisplay(QStringLiteral(KV_KORVANE), {"-force", Path("tasks/t.buj")}, &errors),
            0)
      << errors.toStdString();
  EXPECT_EQ(Copied(), QStringList{"keep/x.txt"});
}

TEST(SubDirModelTest, AHungLevelShowsABusyRowAndCanBeGivenUp) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  TSubDirModel model(
      nullptr,
      [gate](const QString& folder) {
        std::vector<TListedFolder> listing;
        if (folder == "/r") {
          for (int i = 0; i < 10000; ++i)
            listing.push_back({QStringLiteral("d%1").arg(i, 5, 10, QChar('0'))});
        } else {
          gate.wait();  // a mount that does not answer
          listing.push_back({"late"});
        }
        return listing;
      },
      [](const QString&) { return true; });
  TSubDirList tags;
  model.Build("/r", &tags, TSubDirMode::sdmNormal, false, false);
  const QModelIndex root = model.index(0, 0);
  QTRY_COMPARE(model.rowCount(root), 10000);
  EXPECT_EQ(model.index(9999, 0, root).data().toString(), "d09999");

  const QModelIndex slow = model.index(0, 0, root);
  model.Expand(slow);
  EXPECT_TRUE(model.Busy());
  EXPECT_EQ(model.BusyFolder(), "/r/d00000");
  EXPECT_EQ(model.index(0, 0, slow).data().toString(), "Reading ...");
  // The root's icon still tags every folder of the level while the other one waits.
  EXPECT_TRUE(model.Toggle(root));
  EXPECT_EQ(tags.size(), 10000);
  model.CancelListing();
  EXPECT_FALSE(model.Busy());
  EXPECT_EQ(model.index(0, 0, slow).data().toString(), "Not read (cancelled)");
  // Opening the folder again reads it anew; the listing given up is not taken as well.
  release.set_value();
  model.Expand(slow);
  QTRY_VERIFY(!model.Busy());
  ASSERT_EQ(model.rowCount(slow), 1);
  EXPECT_EQ(model.index(0, 0, slow).data(Qt::UserRole).toInt(), niExcluded);
}

TEST_F(SelectionPagesTest, TypeListsAreMadeAppliedSavedLoadedAndDeleted) {
  Child<QTabWidget>("pcSelection")->setCurrentIndex(kSelTypes);
  form.RunCommand(QStringLiteral("btnUpdate"));
  QTRY_VERIFY(!Part<TTypesPage>()->ScanningForTests());
  QTreeView* include = Child<QTreeView>("lvInclude");
  auto* types = static_cast<TTypeListModel*>(include->model());
  for (int r = 0; r < types->rowCount(); ++r)
    if (types->index(r, 0).data().toString() == "LOG")
      include->selectionModel()->select(types->index(r, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  Click("AusBtn");
  ASSERT_EQ(Entry().Exclude.Names(), QStringList{"LOG"});

  auto* lists = Part<TTypeListsPanel>();
  ui.Expect({"EditText", {}, {"NeuFilterBtn", TAnchorCorner::BottomLeft}, true, "Logs"});
  Click("NeuFilterBtn");
  ASSERT_EQ(settings.TypeLists.size(), 1);
  EXPECT_EQ(lists->Choice()->currentText(), "Logs");
  EXPECT_EQ(Child<QListWidget>("TypenListe")->item(0)->text(), "LOG");
  EXPECT_EQ(Child<QLabel>("FilterTyp")->text(), "all except these file types");

  // Every type back, then the list gives the entry its choice again.
  Click("AlleAnBtn");
  EXPECT_TRUE(Entry().Exclude.isEmpty());
  Click("UseFilterBtn");
  EXPECT_EQ(Entry().Exclude.Names(), QStringList{"LOG"});
  EXPECT_EQ(Entry().InclMode, TIncludeMode::buExclude);
  QTRY_VERIFY(!Part<TTypesPage>()->ScanningForTests());

  ui.Expect({"SaveFile", {}, {}, true, Path("tasks/logs.but")});
  Click("SaveFilterBtn");
  EXPECT_TRUE(QFileInfo::exists(Path("tasks/logs.but")));
  // A file that is no type list is refused and changes nothing.
  ASSERT_TRUE(dir.Write("tasks/other.but", "[Types]\nName=Logs\nMode=0\nInclude=TXT\n"));
  ui.Expect({"OpenFile", {}, {}, true, Path("tasks/other.but")});
  ui.Expect({"Message"});
  Click("LoadFilterBtn");
  // The same name again: "No" keeps the list.
  ui.Expect({"OpenFile", {}, {}, true, Path("tasks/logs.but")});
  ui.Expect({"Ask", "Overwrite existing type list?", {}, false});
  Click("LoadFilterBtn");
  EXPECT_TRUE(ui.Exhausted());
  ASSERT_EQ(settings.TypeLists.size(), 1);
  EXPECT_EQ(settings.TypeLists[0].Exclude, QStringList{"LOG"});

  ui.Expect(
      {"Ask", "Delete file type list:\r\n\"Logs\"?", {"DelFilterBtn", TAnchorCorner::BottomLeft}});
  Click("DelFilterBtn");
  EXPECT_TRUE(settings.TypeLists.isEmpty());
  EXPECT_EQ(Child<QListWidget>("TypenListe")->count(), 0);
  EXPECT_EQ(lists->Choice()->currentIndex(), -1);
}

// Whether the entry's folder is there is asked on a worker: while its mount hangs the
// window runs on and the tree shows the folder; a folder that is not there empties the
// tree once the answer comes, and an answer for a tree built anew since does not count.
TEST(SubDirModelTest, TheEntrysFolderIsLookedForOnAWorker) {
  auto gate = std::make_shared<TFolderGate>();
  TSubDirModel model(
      nullptr, [](const QString&) { return std::vector<TListedFolder>{{"a"}}; },
      [gate](const QString& folder) {
        gate->Pass();
        return folder == "/there";
      });
  TSubDirList tags;
  model.Build("/gone", &tags, TSubDirMode::sdmNormal, false, false);
  bool ticked = false;
  QTimer::singleShot(0, [&ticked] { ticked = true; });
  QTRY_VERIFY(ticked);
  EXPECT_EQ(model.rowCount(), 1);
  gate->Set(true);
  QTRY_COMPARE(model.rowCount(), 0);

  gate->Set(false);
  model.Build("/gone", &tags, TSubDirMode::sdmNormal, false, false);
  model.Build("/there", &tags, TSubDirMode::sdmNormal, false, false);
  gate->Set(true);
  QTRY_COMPARE(gate->Answered(), 3);
  QTRY_COMPARE(model.rowCount(model.index(0, 0)), 1);
  QTest::qWait(100);  // time for the stale answer to arrive, were it taken
  EXPECT_EQ(model.index(0, 0).data().toString(), "/there");
}

// The folder patterns are applied on a worker: while a folder of the walk hangs the
// event loop runs on (a timer fires) and the page says what it reads, the tags arrive
// once the folder answers, and a pattern that is not valid is named. A walk given up
// leaves the entry as it was, also when its folder answers later.
TEST(SubDirPageTest, PatternsAreAppliedOnAWorkerThatCanBeGivenUp) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString top = root.path();
  auto gate = std::make_shared<TFolderGate>();
  TSubDirPage page(nullptr, [top, gate](const QString& folder) {
    std::vector<TListedFolder> listing;
    if (folder == top) {
      listing = {{"keep"}, {"skip1"}, {"loop", true, top}};
    } else if (folder == top + "/keep") {
      gate->Pass();
      listing = {{"skip2"}};
    }
    return listing;
  });
  TBackupTask task(45000);
  TRecordingEditorUi ui;
  TQuietTaskServices services;
  TEditorSession session(task, ui, services);
  task.MaskExprs = QStringList{"skip*", "[bad"};
  TExtensionList& entry =
      task.AddDir(std::make_unique<TExtensionList>(task.NewPeriod, TSubDirMode::sdmNormal));
  entry.SPath = top;
  entry.DirMask = task.MaskExprs;
  page.SetSession(&session);
  const auto status = [&page] { return page.findChild<QLabel*>("laTreeStatus")->text(); };

  ui.Expect({"Message", "\"[bad\" is not a valid pattern for directory selection and is skipped."});
  page.ShowEntry(&entry);
  ASSERT_TRUE(page.ApplyingForTests());
  bool ticked = false;
  QTimer::singleShot(0, [&ticked] { ticked = true; });
  QTRY_VERIFY(ticked);
  QTRY_VERIFY2(status().endsWith(top + "/keep"), qPrintable(status()));
  EXPECT_TRUE(entry.SubDirList.isEmpty());
  gate->Set(true);
  QTRY_VERIFY(!page.ApplyingForTests());
  EXPECT_EQ(entry.SubDirList.Paths(), (QStringList{top + "/keep/skip2", top + "/skip1"}));
  EXPECT_TRUE(entry.SubDirList.at(0).ByMask);
  EXPECT_TRUE(ui.Exhausted());

  QTRY_VERIFY(!page.findChild<TSubDirModel*>()->Busy());
  gate->Set(false);
  auto* patterns = page.findChild<QListWidget*>("DirFilterList");
  patterns->clearSelection();
  patterns->item(0)->setSelected(true);
  page.findChild<QPushButton*>("RemDirFilterBtn")->click();
  ASSERT_TRUE(page.ApplyingForTests());
  page.findChild<QPushButton*>("btnCancelTree")->click();
  EXPECT_FALSE(page.ApplyingForTests());
  EXPECT_TRUE(status().isEmpty());
  gate->Set(true);
  QTRY_COMPARE(gate->Answered(), 2);
  QTest::qWait(0);
  EXPECT_EQ(entry.SubDirList.size(), 2);
  EXPECT_EQ(entry.DirMask, (QStringList{"skip*", "[bad"}));
}

// Files without extension make the type "<none>", shown in German as "<ohne>" in both
// type lists and in the preconfigured list made from them, and kept by that name.
TEST_F(SelectionPagesTest, TheTypeWithoutExtensionShowsInGerman) {
  ASSERT_TRUE(dir.Write("src/b/README", "read me"));
  const QString catalogue = Path("locale/de/LC_MESSAGES");
  ASSERT_TRUE(QDir().mkpath(catalogue));
  ASSERT_EQ(QProcess::execute("msgfmt", {"-o", catalogue + "/korvane.mo",
                                         QStringLiteral(KV_SOURCE_DIR "/locale/de.po")}),
            0);
  BindTextDomain(kv::kTextDomain, Path("locale"));
  UseLanguage("de");
  ASSERT_EQ(Tr("<none>"), "<ohne>");

  Child<QTabWidget>("pcSelection")->setCurrentIndex(kSelTypes);
  form.RunCommand(QStringLiteral("btnUpdate"));
  QTRY_VERIFY(!Part<TTypesPage>()->ScanningForTests());
  const auto captions = [](QTreeView* view) {
    QStringList shown;
    for (int r = 0; r < view->model()->rowCount(); ++r)
      shown << view->model()->index(r, 0).data().toString();
    return shown;
  };
  QTreeView* include = Child<QTreeView>("lvInclude");
  const qsizetype none = captions(include).indexOf("<ohne>");
  ASSERT_GE(none, 0) << captions(include).join(u' ').toStdString();
  include->selectionModel()->select(include->model()->index(static_cast<int>(none), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  Click("AusBtn");
  EXPECT_EQ(captions(Child<QTreeView>("lvExclude")), QStringList{"<ohne>"});
  ui.Expect({"EditText", {}, {"NeuFilterBtn", TAnchorCorner::BottomLeft}, true, "Plain"});
  Click("NeuFilterBtn");
  ASSERT_EQ(Child<QListWidget>("TypenListe")->count(), 1);
  EXPECT_EQ(Child<QListWidget>("TypenListe")->item(0)->text(), "<ohne>");

  // The type keeps its stored name whatever the language shows.
  UseLanguage("en");
  EXPECT_EQ(captions(Child<QTreeView>("lvExclude")), QStringList{"<none>"});
  EXPECT_EQ(Entry().Exclude.Names(), QStringList{"<ohne>"});
  EXPECT_EQ(settings.TypeLists[0].Exclude, QStringList{"<ohne>"});
}
