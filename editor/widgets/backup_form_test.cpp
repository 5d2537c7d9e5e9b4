#include "editor/widgets/backup_form.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDirIterator>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>

#include "editor/editor_keys.h"
#include "editor/source_entries.h"
#include "editor/testing/recording_editor_host.h"
#include "editor/testing/recording_editor_ui.h"
#include "editor/testing/task_read_back.h"
#include "editor/widgets/dest_panel.h"
#include "editor/widgets/editor_menus.h"
#include "editor/widgets/folder_tree_panel.h"
#include "editor/widgets/source_list_model.h"
#include "editor/widgets/testing/backup_form_fixture.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "task/testing/fake_task_services.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/show_text_dialog.h"

namespace {

using BackupFormTest = TBackupFormFixture;

TEST_F(BackupFormTest, ATaskOpensWithItsSourcesDestinationAndCaption) {
  ASSERT_TRUE(dir.Write("tasks/daily.buj",
                        TaskText(Path("dst"), {{Path("src/a"), true}, {Path("gone"), false}})));
  Open(Path("tasks/daily.buj"));
  EXPECT_EQ(session.TaskCaption().Label, "Backup task: daily");
  EXPECT_EQ(Rows(), (QStringList{Path("src/a"), Path("gone")}));
  const QModelIndex gone = form.SourceModel()->index(1);
  EXPECT_FALSE(gone.flags() & Qt::ItemIsEnabled);
  EXPECT_TRUE(gone.data().toString().endsWith(" (not available)"))
      << gone.data().toString().toStdString();
  EXPECT_EQ(gone.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(form.Destination()->FolderText(), Path("dst"));
  EXPECT_TRUE(form.Destination()->WinButton()->isChecked());
  EXPECT_FALSE(Child<QPushButton>("sbSaveTask")->isEnabled());
  EXPECT_EQ(form.SelectedEntry(), 0);
}

TEST_F(BackupFormTest, FoldersAddedByTreeAndDropAreSavedInListOrderAndBackedUp) {
  Open(QString());
  form.Destination()->Combo()->setEditText(Path("dst"));
  EXPECT_EQ(task.Destination, Path("dst"));

  // The tree's folder goes through "Add directories to task".
  EXPECT_EQ(Child<QPushButton>("AddBtn")->text(), "&Add directories\nto task");
  form.FolderTree()->ShowPath(Path("src/b"));
  Click("AddBtn");
  // Another one arrives as a drop of a file URL on the list.
  auto* mime = new QMimeData;
  mime->setUrls({QUrl::fromLocalFile(Path("src/a"))});
  QWidget* target = form.SourceList()->viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  delete mime;
  EXPECT_EQ(Rows(), (QStringList{Path("src/b"), Path("src/a")}));

  // Up with the second selected puts it first.
  form.SelectEntry(1);
  Click("UpBtn");
  EXPECT_EQ(Rows(), (QStringList{Path("src/a"), Path("src/b")}));
  EXPECT_EQ(form.SelectedEntry(), 0);
  EXPECT_TRUE(Child<QPushButton>("sbSaveTask")->isEnabled());

  const QString file = Path("tasks/new.buj");
  ui.Expect({"SaveFile", {}, {}, true, file});
  Click("sbSaveTask");
  ASSERT_TRUE(ui.Exhausted());
  EXPECT_EQ(ReadBack(file, "destination,source"),
            (QStringList{"Dir000.source=" + Path("src/a"), "Dir001.source=" + Path("src/b"),
                         "Global.destination=" + Path("dst")}));
  EXPECT_FALSE(Child<QPushButton>("sbSaveTask")->isEnabled());
  EXPECT_EQ(session.TaskCaption().Label, "Backup task: new");

  // The saved task runs as the list showed it.
  QString errors;
  EXPECT_EQ(RunWithoutDisplay(QStringLiteral(KV_KORVANE), {"-force", file}, &errors), 0)
      << errors.toStdString();
  QStringList copied;
  QDirIterator it(Path("dst"), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) copied << it.next().section(u'/', -1);
  copied.sort();
  EXPECT_EQ(copied, (QStringList{"one.txt", "three.txt", "two.txt"}));
}

// A task of two sources in dst's own layout, saved, and opened in the window.
class OpenTaskTest : public BackupFormTest {
 protected:
  void SetUp() override {
    BackupFormTest::SetUp();
    ASSERT_TRUE(dir.Write("tasks/t.buj",
                          TaskText(Path("dst"), {{Path("src/a"), true}, {Path("src/b"), true}})));
    Open(Path("tasks/t.buj"));
  }
};

TEST_F(OpenTaskTest, RemovingAsksAndKeepsTheEntryOnCancel) {
  const struct {
    TRemoveAnswer answer;
    QStringList rows;
    bool changed;
  } cases[] = {{TRemoveAnswer::Cancel, {Path("src/a"), Path("src/b")}, false},
               {TRemoveAnswer::Remove, {Path("src/a")}, true}};
  for (const auto& c : cases) {
    form.SelectEntry(1);
    ui.Expect({"RemoveDir",
               {},
               {"RemBtn", TAnchorCorner::TopLeft},
               true,
               {},
               static_cast<int>(c.answer)});
    Click("RemBtn");
    EXPECT_TRUE(ui.Exhausted());
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(session.EditStatus() == TEditStatus::esChanged, c.changed);
  }
  // The source stays where it was: only the task forgot it.
  EXPECT_TRUE(QFile::exists(Path("src/b/two.txt")));
}

TEST_F(OpenTaskTest, ClosingAChangedTaskAsksToSaveAndCancelKeepsTheWindowOpen) {
  form.SelectEntry(0);
  Click("DownBtn");
  ASSERT_EQ(Rows(), (QStringList{Path("src/b"), Path("src/a")}));
  const QString question = "Save changed task to \"t.buj\"?";
  ui.Expect({"YesNoCancel", question, {}, true, {}, static_cast<int>(TYesNoCancel::Cancel)});
  Click("bbBack");
  EXPECT_TRUE(form.isVisible());
  ui.Expect({"YesNoCancel", question, {}, true, {}, static_cast<int>(TYesNoCancel::Yes)});
  Click("bbBack");
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(ui.Exhausted());
  EXPECT_EQ(ReadBack(Path("tasks/t.buj"), "source"),
            (QStringList{"Dir000.source=" + Path("src/b"), "Dir001.source=" + Path("src/a")}));
}

TEST_F(OpenTaskTest, EveryKeyReachesItsPagesAndAction) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  auto* main = Child<QTabWidget>("pcMain");
  auto* selection = Child<QTabWidget>("pcSelection");
  auto* tools = Child<QTabWidget>("pcTools");
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int main, selection, tool;
    TUiStep step;  // the call the key leads to ("" for none)
  } cases[] = {
      {Qt::Key_S, Qt::ControlModifier, kPageSettings, -1, -1, {""}},
      {Qt::Key_O, Qt::ControlModifier, kPageOptions, -1, -1, {""}},
      {Qt::Key_B, Qt::ControlModifier, kPageDirectories, kSelSubdirs, -1, {""}},
      {Qt::Key_F, Qt::ControlModifier, kPageDirectories, kSelFiles, -1, {""}},
      {Qt::Key_Y, Qt::ControlModifier, kPageDirectories, kSelTypes, kToolTypes, {""}},
      {Qt::Key_D,
       Qt::ControlModifier,
       kPageDirectories,
       kSelSubdirs,
       kToolDirs,
       {"Folder", {}, {}, false}},
      {Qt::Key_T, Qt::ControlModifier, kPageDirectories, -1, kToolDirs, {"Folder", {}, {}, false}},
      {Qt::Key_U, Qt::ControlModifier, kPageDirectories, kSelSubdirs, -1, {""}},
      {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, kPageDirectories, kSelSubdirs, -1, {""}},
      {Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, kPageDirectories, kSelSubdirs, -1, {""}},
      {Qt::Key_D,
       Qt::ControlModifier | Qt::ShiftModifier,
       kPageDirectories,
       kSelSubdirs,
       -1,
       {"List",
        "Patterns for directory selection",
        {"RemDirFilterBtn", TAnchorCorner::TopRight},
        false}},
      {Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, kPageDirectories, kSelFiles, -1, {""}},
      {Qt::Key_Y,
       Qt::ControlModifier | Qt::ShiftModifier,
       kPageDirectories,
       kSelTypes,
       kToolTypes,
       {""}},
      {Qt::Key_F5, Qt::NoModifier, kPageDirectories, -1, -1, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
    main->setCurrentIndex(kPageOptions == c.main ? kPageSettings : kPageOptions);
    if (!c.step.Call.isEmpty()) ui.Expect(c.step);
    // The previews and the filter dialogs open windows of their own, which the test
    // closes again as they come.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    closer.start();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, c.key,
                    c.mods);
    closer.stop();
    EXPECT_TRUE(ui.Exhausted());
    EXPECT_EQ(main->currentIndex(), c.main);
    if (c.selection >= 0) {
      EXPECT_EQ(selection->currentIndex(), c.selection);
    }
    if (c.tool >= 0) {
      EXPECT_EQ(tools->currentIndex(), c.tool);
    }
  }
  // Ctrl+B leaves the focus on the source list.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), form.SourceList());
}

TEST_F(OpenTaskTest, TheDestinationSwitchesToAnFtpServerAndBack) {
  TUiStep ftp{"Ftp"};
  ftp.Ok = true;
  ui.Expect(ftp);
  QTest::mouseClick(form.Destination()->FtpButton(), Qt::LeftButton);
  EXPECT_TRUE(ui.Exhausted());
  EXPECT_TRUE(task.BuFtp);
  EXPECT_TRUE(form.Destination()->FtpButton()->isChecked());
  EXPECT_TRUE(Child<QWidget>("edtFtp")->isVisible());
  EXPECT_FALSE(form.Menus()->Find("btnDir")->isVisible());
  EXPECT_TRUE(form.Menus()->Find("navFtpConnection")->isVisible());
  QTest::mouseClick(form.Destination()->WinButton(), Qt::LeftButton);
  EXPECT_FALSE(task.BuFtp);
  EXPECT_TRUE(Child<QWidget>("BuZiel")->isVisible());
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
}

// The destination field's edit menu: the text commands mark the task changed as the
// field changes; "Clear whole list" asks first and keeps only the text in the field.
TEST_F(OpenTaskTest, TheDestinationMenuEditsTheTextAndClearsTheList) {
  auto* menu = form.Destination()->findChild<QMenu*>(QStringLiteral("pmComboBox"));
  ASSERT_TRUE(menu);
  const auto item = [menu](const char* text) {
    for (QAction* a : menu->actions())
      if (a->text() == QLatin1String(text)) return a;
    ADD_FAILURE() << text;
    return static_cast<QAction*>(nullptr);
  };
  const auto enabled = [&](const char* text) {
    Q_EMIT menu->aboutToShow();
    return item(text)->isEnabled();
  };
  THistoryCombo* combo = form.Destination()->Combo();
  settings.Destinations = {Path("old1"), Path("old2")};
  form.ShowSession();
  QLineEdit* edit = combo->lineEdit();
  edit->setSelection(0, 0);
  EXPECT_FALSE(enabled("Cut selected text"));
  EXPECT_TRUE(enabled("Clear whole list"));

  // "dst" cut from the end of the field goes to the clipboard and comes back by paste.
  edit->setSelection(static_cast<int>(Path("dst").size()) - 3, 3);
  ASSERT_TRUE(enabled("Cut selected text"));
  item("Cut selected text")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "dst");
  EXPECT_EQ(task.Destination, Path("dst").chopped(3));
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
  ASSERT_TRUE(enabled("Paste from clipboard"));
  item("Paste from clipboard")->trigger();
  EXPECT_EQ(task.Destination, Path("dst"));

  const int items = combo->count();
  ui.Expect({"Ask", "Remove all items from list?", {"BuZiel", TAnchorCorner::BottomLeft}, false});
  item("Clear whole list")->trigger();
  EXPECT_EQ(combo->count(), items);
  ui.Expect({"Ask", "Remove all items from list?", {"BuZiel", TAnchorCorner::BottomLeft}, true});
  item("Clear whole list")->trigger();
  EXPECT_TRUE(ui.Exhausted());
  EXPECT_EQ(combo->currentText(), Path("dst"));
  EXPECT_EQ(settings.Destinations, QStringList{Path("dst")});
  EXPECT_FALSE(enabled("Clear whole list"));
}

// F10 and F12 open the main and the navigation menu; F11 on the source list tells
// whether the selected entry is backed up.
TEST_F(OpenTaskTest, FunctionKeysOpenTheMenusAndTheEntryHint) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const struct {
    Qt::Key key;
    QMenu* menu;
  } menus[] = {{Qt::Key_F10, form.Menus()->Main()}, {Qt::Key_F12, form.Menus()->Navigation()}};
  for (const auto& m : menus) {
    form.SourceList()->setFocus();
    QTest::keyClick(form.SourceList(), m.key);
    EXPECT_EQ(QApplication::activePopupWidget(), m.menu) << m.key;
    m.menu->close();
  }
  form.SelectEntry(1);
  form.SourceList()->setFocus();
  QTest::keyClick(form.SourceList(), Qt::Key_F11);
  EXPECT_EQ(QToolTip::text(), "Backup of directory enabled");
  QToolTip::hideText();
}

// The navigation menu's items reach the controls they name on the page they show: the
// subfolder mode is switched as by its radio buttons, and "Show log" opens the task's
// log, or says that it is missing.
TEST_F(BackupFormTest, NavigationItemsAndShowLogReachTheirControls) {
  const QString log = Path("logs/t.log");
  QByteArray text = TaskText(Path("dst"), {{Path("src/a"), true}});
  text.replace("[Global]\n", "[Global]\nLogName=" + log.toUtf8() + "\n");
  ASSERT_TRUE(dir.Write("tasks/t.buj", text));
  Open(Path("tasks/t.buj"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.SelectEntry(0);
  const struct {
    const char* item;
    bool included;
  } modes[] = {{"Tagged only", true}, {"All except tagged", false}, {"Tagged only", true}};
  QMenu* navigation = form.Menus()->Navigation();
  for (const auto& m : modes) {
    SCOPED_TRACE(m.item);
    QAction* item = nullptr;
    for (QAction* a : navigation->findChildren<QAction*>())
      if (a->text() == QLatin1String(m.item)) item = a;
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_EQ(Child<QRadioButton>("rbIncludeDirs")->isChecked(), m.included);
    EXPECT_EQ(session.Draft().Dirs[0]->IncludeDirs, m.included);
  }

  ui.Expect({"Message", "File\r\n\"" + log + "\"\r\nnot found!"});
  form.RunCommand(QStringLiteral("ProtBtn"));
  ASSERT_TRUE(dir.Write("logs/t.log", "Korvane - run\n"));
  const QWidgetList before = QApplication::topLevelWidgets();
  form.RunCommand(QStringLiteral("ProtBtn"));  // no message expected: the viewer shows
  QWidget* viewer = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!before.contains(w) && w->isVisible()) viewer = w;
  ASSERT_TRUE(viewer);
  viewer->close();
}

// A log shown from the editor closes with it.
TEST_F(BackupFormTest, ClosingTheEditorClosesItsLogViewer) {
  QByteArray text = TaskText(Path("dst"), {{Path("src/a"), true}});
  text.replace("[Global]\n", "[Global]\nLogName=" + Path("logs/t.log").toUtf8() + "\n");
  ASSERT_TRUE(dir.Write("tasks/t.buj", text));
  ASSERT_TRUE(dir.Write("logs/t.log", "Korvane - run\n"));
  Open(Path("tasks/t.buj"));
  form.RunCommand(QStringLiteral("ProtBtn"));
  TShowTextDialog* viewer = TextViewer();
  ASSERT_TRUE(viewer && viewer->isVisible());
  Click("bbBack");
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(viewer->isVisible());
}

}  // namespace
