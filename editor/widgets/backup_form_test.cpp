#include "editor/widgets/backup_form.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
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
#include <functional>

#include "editor/editor_keys.h"
#include "editor/editor_settings.h"
#include "editor/option_pages.h"
#include "editor/source_entries.h"
#include "editor/testing/recording_editor_host.h"
#include "editor/testing/recording_editor_ui.h"
#include "editor/testing/task_read_back.h"
#include "editor/widgets/dest_panel.h"
#include "editor/widgets/editor_menus.h"
#include "editor/widgets/folder_tree_panel.h"
#include "editor/widgets/source_list_model.h"
#include "editor/widgets/testing/backup_form_fixture.h"
#include "foundation/program_environment.h"
#include "platform/mount_changes.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"
#include "task/testing/fake_task_services.h"
#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/progress_window.h"
#include "ui/widgets/show_text_dialog.h"
#include "ui/widgets/testing/run_script.h"

namespace {

using BackupFormTest = TBackupFormFixture;

TEST_F(BackupFormTest, ATaskOpensWithItsSourcesDestinationAndCaption) {
  ASSERT_TRUE(dir.Write("tasks/daily.buj",
                        TaskText(Path("dst"), {{Path("src/a"), true}, {Path("gone"), false}})));
  Open(Path("tasks/daily.buj"));
  EXPECT_EQ(session.TaskCaption().Label, "Backup task: daily");
  EXPECT_EQ(Rows(), (QStringList{Path("src/a"), Path("gone")}));
  const QModelIndex gone = Part<TSourceListModel>()->index(1);
  EXPECT_FALSE(gone.flags() & Qt::ItemIsEnabled);
  EXPECT_TRUE(gone.data().toString().endsWith(" (not available)"))
      << gone.data().toString().toStdString();
  EXPECT_EQ(gone.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(Part<TDestPanel>()->FolderText(), Path("dst"));
  EXPECT_TRUE(Child<QRadioButton>("rbWin")->isChecked());
  EXPECT_FALSE(Child<QPushButton>("sbSaveTask")->isEnabled());
  EXPECT_EQ(form.SelectedEntry(), 0);
}

// A source that appears with a mount (a stick plugged in) becomes available in the list
// when the mount table changes, without the user asking for an update.
TEST_F(BackupFormTest, AMountChangeChecksTheSourcesAgain) {
  ASSERT_TRUE(dir.Write("tasks/daily.buj",
                        TaskText(Path("dst"), {{Path("src/a"), true}, {Path("stick"), true}})));
  Open(Path("tasks/daily.buj"));
  const auto stick = [&] { return Part<TSourceListModel>()->index(1); };
  ASSERT_FALSE(stick().flags() & Qt::ItemIsEnabled);
  ASSERT_TRUE(dir.Write("stick/file.txt", "on the stick"));
  auto* mounts = form.findChild<TMountChanges*>();
  ASSERT_NE(mounts, nullptr);
  Q_EMIT mounts->Changed();
  EXPECT_TRUE(stick().flags() & Qt::ItemIsEnabled);
  EXPECT_FALSE(stick().data().toString().endsWith(" (not available)"))
      << stick().data().toString().toStdString();
}

TEST_F(BackupFormTest, FoldersAddedByTreeAndDropAreSavedInListOrderAndBackedUp) {
  Open(QString());
  Part<TDestPanel>()->Combo()->setEditText(Path("dst"));
  EXPECT_EQ(task.Destination, Path("dst"));

  // The tree's folder goes through "Add directories to task".
  EXPECT_EQ(Child<QPushButton>("AddBtn")->text(), "&Add directories\nto task");
  Part<TFolderTreePanel>()->ShowPath(Path("src/b"));
  Click("AddBtn");
  // Another one arrives as a drop of a file URL on the list.
  auto* mime = new QMimeData;
  mime->setUrls({QUrl::fromLocalFile(Path("src/a"))});
  QWidget* target = Child<QListView>("SelectedDirBox")->viewport();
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

// The time of the last run shows in the form of the window's language, whatever form
// the task file holds it in.
// A tree shown below a folder of its own (as a sample window shows it) lists that
// folder's subfolders, and goes there, not to the machine's root, when it has no folder
// to show: on opening and on "Update" alike.
TEST_F(BackupFormTest, TheFolderTreeBelowAFolderStaysThere) {
  Open(QString());
  ASSERT_TRUE(dir.Write("home/Music/.keep", "") && dir.Write("home/Pictures/.keep", ""));
  auto* panel = Part<TFolderTreePanel>();
  panel->SetTopForTests(Path("home"));
  QTreeView* tree = panel->Tree();
  const auto topRows = [tree] {
    QStringList rows;
    // The folders are read on a worker.
    if (!QTest::qWaitFor([tree] { return tree->model()->rowCount(tree->rootIndex()) == 2; }, 20000))
      return rows;
    for (int row = 0; row < tree->model()->rowCount(tree->rootIndex()); ++row)
      rows << tree->model()->index(row, 0, tree->rootIndex()).data().toString();
    rows.sort();
    return rows;
  };
  EXPECT_EQ(topRows(), (QStringList{"Music", "Pictures"}));
  EXPECT_EQ(panel->FolderText(), Path("home"));
  panel->ShowPath(QString());
  EXPECT_EQ(panel->FolderText(), Path("home"));
  panel->ClearSelection();
  tree->setCurrentIndex(QModelIndex());
  panel->Refresh();
  EXPECT_EQ(panel->FolderText(), Path("home"));
  EXPECT_EQ(topRows(), (QStringList{"Music", "Pictures"}));
}

TEST_F(BackupFormTest, TheLastRunShowsInTheFormOfTheWindowsLanguage) {
  QByteArray text = TaskText(Path("dst"), {{Path("src/a"), true}});
  text.replace("[Global]\n", "[Global]\nLastBackup=2026-12-14 18:02:00\n");
  ASSERT_TRUE(dir.Write("tasks/t.buj", text));
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Open(Path("tasks/t.buj"));
  QLocale::setDefault(saved);
  EXPECT_EQ(Child<QLabel>("LastBuTime")->text(), "14.12.2026 18:02:00");
  EXPECT_TRUE(Child<QLabel>("lblLastSave")->isVisible());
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

// The control of the editor that has the keyboard focus, once the editor is the active
// window again: a dialog that a key opened and the test closed may hand the activation
// back late on a loaded machine. Null when the editor does not become active.
QWidget* FocusInEditor(TBackupForm& form) {
  if (!form.isActiveWindow()) form.activateWindow();
  if (!QTest::qWaitForWindowActive(&form)) return nullptr;
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus->window() != &form)
    form.findChild<QListView*>(QStringLiteral("SelectedDirBox"))->setFocus();
  const bool inEditor = QTest::qWaitFor([&form] {
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == &form;
  });
  return inEditor ? QApplication::focusWidget() : nullptr;
}

TEST_F(OpenTaskTest, EveryKeyReachesItsPagesAndAction) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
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
    QWidget* focus = FocusInEditor(form);
    ASSERT_TRUE(focus) << "the editor did not become the active window";
    closer.start();
    QTest::keyClick(focus, c.key, c.mods);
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
  QWidget* focus = FocusInEditor(form);
  ASSERT_TRUE(focus);
  QTest::keyClick(focus, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), Child<QListView>("SelectedDirBox"));
}

TEST_F(OpenTaskTest, TheAccountButtonAsksForTheAccountOfTheDestinationFolder) {
  const QString hint = "User account for connection to\r\n" + Path("dst");
  auto* account = Child<QPushButton>("btnAccount");
  ui.Expect({"Account", hint, {}, false});
  QTest::mouseClick(account, Qt::LeftButton);
  EXPECT_TRUE(ui.Exhausted());
  EXPECT_EQ(task.UserAccount, QString());
  EXPECT_EQ(session.EditStatus(), TEditStatus::esSaved);
  ui.Expect({"Account", hint, {}, true, "backup"});
  QTest::mouseClick(account, Qt::LeftButton);
  EXPECT_TRUE(ui.Exhausted());
  EXPECT_EQ(task.UserAccount, "backup");
  EXPECT_EQ(task.UserPwd, "account-secret");
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
}

TEST_F(OpenTaskTest, TheDestinationSwitchesToAnFtpServerAndBack) {
  TUiStep ftp{"Ftp"};
  ftp.Ok = true;
  ui.Expect(ftp);
  QTest::mouseClick(Child<QRadioButton>("rbFtp"), Qt::LeftButton);
  EXPECT_TRUE(ui.Exhausted());
  EXPECT_TRUE(task.BuFtp);
  EXPECT_TRUE(Child<QRadioButton>("rbFtp")->isChecked());
  EXPECT_TRUE(Child<QWidget>("edtFtp")->isVisible());
  EXPECT_FALSE(Part<TEditorMenus>()->Find("btnDir")->isVisible());
  EXPECT_TRUE(Part<TEditorMenus>()->Find("navFtpConnection")->isVisible());
  QTest::mouseClick(Child<QRadioButton>("rbWin"), Qt::LeftButton);
  EXPECT_FALSE(task.BuFtp);
  EXPECT_TRUE(Child<QWidget>("BuZiel")->isVisible());
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
}

// The destination field's edit menu: the text commands mark the task changed as the
// field changes; "Clear whole list" asks first and keeps only the text in the field.
TEST_F(OpenTaskTest, TheDestinationMenuEditsTheTextAndClearsTheList) {
  auto* menu = Part<TDestPanel>()->findChild<QMenu*>(QStringLiteral("pmComboBox"));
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
  THistoryCombo* combo = Part<TDestPanel>()->Combo();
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

// "Edit list ..." opens the list editor below the field on the destination history:
// removing allowed, editing not. OK keeps what is left as the history and in the
// settings; Cancel keeps the list as it was.
TEST_F(OpenTaskTest, TheDestinationListIsEditedInTheListEditor) {
  auto* menu = Part<TDestPanel>()->findChild<QMenu*>(QStringLiteral("pmComboBox"));
  ASSERT_TRUE(menu);
  QAction* edit = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == QLatin1String("Edit list ...")) edit = a;
  ASSERT_TRUE(edit);
  settings.Destinations = {Path("old1"), Path("old2"), Path("old3")};
  form.ShowSession();
  THistoryCombo* combo = Part<TDestPanel>()->Combo();
  const QPoint below = combo->mapToGlobal(QPoint(0, combo->height()));
  const QStringList before = combo->HistoryList().Entries();
  ASSERT_GE(before.size(), 3);
  QStringList removed = before;
  removed.removeAt(1);
  const QStringList stored = settings.Destinations;
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    QString desc;
    bool editable = true;
    QPoint at;
    const TModalAnswer answer([&](QWidget& d) {
      desc = d.findChild<QLabel*>("lbDesc")->text();
      editable = d.findChild<QPushButton*>("btnEdit")->isVisible();
      at = d.pos();
      auto* list = d.findChild<QListWidget*>("lbxStringList");
      list->setCurrentRow(1);
      d.findChild<QPushButton*>("btnDelete")->click();
      d.findChild<QPushButton*>(ok ? "OKBtn" : "CancelBtn")->click();
    });
    edit->trigger();
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(desc, "Recent used directories");
    EXPECT_FALSE(editable);
    EXPECT_NEAR(at.y(), below.y(), 40) << "placed below the field";
    EXPECT_EQ(combo->HistoryList().Entries(), ok ? removed : before);
    EXPECT_EQ(settings.Destinations, ok ? removed : stored);
  }
  EXPECT_EQ(combo->currentText(), Path("dst")) << "the field keeps its text";
}

// F2 opens the overview page of the help in the desktop's viewer, "Data backups" the
// page of the control in use; without a help file the editor says that help is not
// available.
TEST_F(OpenTaskTest, HelpOpensItsPagesInTheDesktopViewer) {
  struct TProgramDirScope {
    QString saved = ProgramDir;
    ~TProgramDirScope() { ProgramDir = saved; }
  } programDir;
  ProgramDir = Path("program/");
  ASSERT_TRUE(dir.Write("program/kve-help.chm", "help"));
  for (const char* page : {"kv-task.html", "kv-selections.html"})
    ASSERT_TRUE(dir.Write(QStringLiteral("program/kve-help/") + page, "<html>"));
  // The desktop's viewer: it notes what it was asked to open.
  const QByteArray note = QFile::encodeName(Path("opened"));
  ASSERT_TRUE(dir.Write("bin/xdg-open", "#!/bin/sh\necho \"$1\" > '" + note + ".tmp' && /bin/mv '" +
                                            note + ".tmp' '" + note + "'\n"));
  QFile::setPermissions(Path("bin/xdg-open"), QFile::ReadOwner | QFile::ExeOwner);
  const TScopedEnv path("PATH", QFile::encodeName(Path("bin")));
  const auto opened = [&](const std::function<void()>& ask) {
    QFile::remove(Path("opened"));
    ask();
    if (!QTest::qWaitFor([&] { return QFile::exists(Path("opened")); }, 20000)) return QByteArray();
    QFile file(Path("opened"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
  };
  const QByteArray pages = QUrl::fromLocalFile(Path("program/kve-help/")).toEncoded();

  EXPECT_EQ(opened([&] {
              QWidget* focus = FocusInEditor(form);
              ASSERT_TRUE(focus);
              QTest::keyClick(focus, Qt::Key_F2);
            }),
            pages + "kv-task.html");
  auto* selection = Child<QTabWidget>("pcSelection");
  const struct {
    QWidget* focus;
    const char* page;
  } contexts[] = {{selection->tabBar(), "kv-selections.html#types"},
                  {Part<TDestPanel>()->Combo(), "kv-task.html#budialog"}};
  for (const auto& c : contexts) {
    Child<QTabWidget>("pcMain")->setCurrentIndex(kPageDirectories);
    selection->setCurrentIndex(kSelTypes);
    ASSERT_TRUE(FocusInEditor(form));
    c.focus->setFocus();
    EXPECT_EQ(opened([&] { form.RunCommand(QStringLiteral("itmHelpBackup")); }), pages + c.page);
  }
  EXPECT_TRUE(ui.Exhausted());

  ASSERT_TRUE(QDir(Path("program")).removeRecursively());
  ui.Expect({"Message", "Help is not available on this system!"});
  QWidget* focus = FocusInEditor(form);
  ASSERT_TRUE(focus);
  QTest::keyClick(focus, Qt::Key_F2);
  EXPECT_TRUE(ui.Exhausted());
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
  } menus[] = {{Qt::Key_F10, Part<TEditorMenus>()->Main()},
               {Qt::Key_F12, Part<TEditorMenus>()->Navigation()}};
  for (const auto& m : menus) {
    Child<QListView>("SelectedDirBox")->setFocus();
    QTest::keyClick(Child<QListView>("SelectedDirBox"), m.key);
    EXPECT_EQ(QApplication::activePopupWidget(), m.menu) << m.key;
    m.menu->close();
  }
  form.SelectEntry(1);
  Child<QListView>("SelectedDirBox")->setFocus();
  QTest::keyClick(Child<QListView>("SelectedDirBox"), Qt::Key_F11);
  EXPECT_EQ(QToolTip::text(), "Backup of directory enabled");
  QToolTip::hideText();
}

// The navigation menu's items reach the controls they name on the page they show: the
// subfolder mode is switched as by its radio buttons, and "Show log" opens the task's
// log, or says that it is missing.
TEST_F(BackupFormTest, NavigationItemsAndShowLogReachTheirControls) {
  const QString log = Path("logs/t.log");
  QByteArray text = TaskText(Path("dst"), {{Path("src/a"), true}});
  text.replace("[Global]\n", "[Global]\nLogFile=2\nLogName=" + log.toUtf8() + "\n");
  ASSERT_TRUE(dir.Write("tasks/t.buj", text));
  Open(Path("tasks/t.buj"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.SelectEntry(0);
  const struct {
    const char* item;
    bool included;
  } modes[] = {{"Tagged only", true}, {"All except tagged", false}, {"Tagged only", true}};
  QMenu* navigation = Part<TEditorMenus>()->Navigation();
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

  // A missing log offers another one; the program's log, missing too, shows nothing.
  const QString programLog = std::exchange(ProgramState().ProgramLogName, Path("logs/Korvane.log"));
  ui.Expect({"Choose",
             "Show log|Log file not found: \n" + log + "\nShow other log file?|Select,Default",
             {"ProtBtn"},
             true,
             {},
             1});
  ui.Expect({"Message", "No log available!", {"ProtBtn"}});
  form.RunCommand(QStringLiteral("ProtBtn"));
  ProgramState().ProgramLogName = programLog;
  ASSERT_TRUE(dir.Write("logs/t.log", "Korvane - run\n"));
  // The log viewer is one window for the whole program and outlives a test that showed
  // it: what counts is that it shows now, not that it is new.
  const auto shown = [] { return TextViewer() != nullptr && TextViewer()->isVisible(); };
  ASSERT_FALSE(shown());
  form.RunCommand(QStringLiteral("ProtBtn"));  // no message expected: the viewer shows
  ASSERT_TRUE(shown());
  TextViewer()->close();
}

// "Show log" of a task that logs nothing offers to switch logging on; the log menu shows
// another log and deletes the task's.
TEST_F(BackupFormTest, ShowLogOffersLoggingAndTheLogMenuShowsOthersAndDeletes) {
  const QString log = Path("logs/t.log");
  ASSERT_TRUE(dir.Write("logs/t.log", "Korvane - run\n"));
  QByteArray text = TaskText(Path("dst"), {{Path("src/a"), true}});
  text.replace("[Global]\n", "[Global]\nLogFile=0\nLogName=" + log.toUtf8() + "\n");
  ASSERT_TRUE(dir.Write("tasks/t.buj", text));
  Open(Path("tasks/t.buj"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const auto closeViewer = [] {
    ASSERT_TRUE(TextViewer() && TextViewer()->isVisible());
    TextViewer()->close();
  };
  const TUiStep offer("Ask", "Logging is disabled for opened task!\r\nChange settings?",
                      {"ProtBtn"}, false);

  // Declined: the log shows all the same, the task unchanged.
  ui.Expect(offer);
  form.RunCommand(QStringLiteral("ProtBtn"));
  closeViewer();
  EXPECT_EQ(session.Draft().TaskProtMode & kLogLevelMask, 0);

  // Accepted: the log settings dialog opens at the level "Short".
  TUiStep accept = offer;
  accept.Ok = true;
  ui.Expect(accept);
  TScript script;
  script.Answer([](QWidget& d) { Press(d, QStringLiteral("OK")); });
  form.RunCommand(QStringLiteral("ProtBtn"));
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_EQ(session.Draft().TaskProtMode & kLogLevelMask, 1);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
  closeViewer();

  // "Show other ...": a log picked in a file dialog.
  ui.Expect({"OpenFile", {}, {}, true, log});
  Part<TEditorMenus>()->Main()->findChild<QAction*>(QStringLiteral("ViewLogFileItem"))->trigger();
  closeViewer();
  // "Delete ...": the task's log goes after the question.
  ui.Expect({"Ask", "Delete log file \"t.log\"?", {"ProtBtn"}, true});
  Part<TEditorMenus>()->Main()->findChild<QAction*>(QStringLiteral("ProtDelItem"))->trigger();
  EXPECT_FALSE(QFile::exists(log));
  EXPECT_TRUE(ui.Exhausted());
}

// "Set default window size" of the editor gives the progress window of the runs its
// default size too, as the main window's does.
TEST_F(BackupFormTest, DefaultWindowSizeReachesTheProgressWindow) {
  ASSERT_TRUE(dir.Write("tasks/t.buj", TaskText(Path("dst"), {{Path("src/a"), true}})));
  TZeigFortschritt progress;
  progress.resize(progress.minimumWidth() + 300, progress.sizeHint().height() + 200);
  Open(Path("tasks/t.buj"));
  form.resize(form.size() + QSize(100, 80));
  Part<TEditorMenus>()->Main()->findChild<QAction*>(QStringLiteral("DefaultsizeItem"))->trigger();
  EXPECT_EQ(form.size(), QSize(TEditorSettings::kDefWidth, TEditorSettings::kDefHeight));
  EXPECT_EQ(progress.size(), QSize(progress.minimumWidth(), progress.sizeHint().height()));
}

// A log shown from the editor closes with it.
TEST_F(BackupFormTest, ClosingTheEditorClosesItsLogViewer) {
  QByteArray text = TaskText(Path("dst"), {{Path("src/a"), true}});
  text.replace("[Global]\n", "[Global]\nLogFile=1\nLogName=" + Path("logs/t.log").toUtf8() + "\n");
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
