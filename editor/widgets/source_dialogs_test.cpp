#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "editor/widgets/folder_list_model.h"
#include "editor/widgets/ph_dir_dialog.h"
#include "editor/widgets/select_files_dialog.h"
#include "editor/widgets/show_files_dialog.h"
#include "editor/widgets/window_editor_ui.h"
#include "foundation/program_state.h"
#include "foundation/text_filter.h"
#include "platform/testing/scratch_dir.h"
#include "ui/widgets/testing/dialog_driver.h"

namespace {

// The names the list w shows, in order.
QStringList Shown(const QAbstractItemModel& model) {
  QStringList names;
  for (int row = 0; row < model.rowCount(); ++row) names << model.index(row, 0).data().toString();
  return names;
}

// Selects the rows of view whose names are given.
void SelectNames(QAbstractItemView& view, const QStringList& names) {
  view.clearSelection();
  const QAbstractItemModel& model = *view.model();
  for (int row = 0; row < model.rowCount(); ++row)
    if (names.contains(model.index(row, 0).data().toString()))
      view.selectionModel()->select(model.index(row, 0), QItemSelectionModel::Select);
}

TEST(SelectFilesDialog, ChosenFilesBecomeTheFilterTextAndItsMode) {
  TScratchDir dir;
  for (const char* f : {"b/+plus.txt", "b/.hidden", "b/with blank.txt", "b/two.txt", "b/deep/x"})
    ASSERT_TRUE(dir.Write(f, "data"));
  TTextFilter filter(true, true);
  filter.SetFilter("two.txt");
  filter.SetMode(TFilterMode::fmInclude);
  TSelectFilesDialog dialog;
  dialog.Prepare(dir.Path("b"), filter);
  dialog.show();
  TFolderListModel& model = *dialog.findChild<TFolderListModel*>();
  QTRY_VERIFY(!model.Busy());
  // Every file of the folder, hidden ones too, and no folder.
  EXPECT_EQ(Shown(model), (QStringList{"+plus.txt", ".hidden", "two.txt", "with blank.txt"}));
  auto* selected = Child<QListWidget>(dialog, "lbSelected");
  ASSERT_EQ(selected->count(), 1);
  EXPECT_FALSE(Child<QCheckBox>(dialog, "cbExclude")->isChecked());
  // A file held already is not added twice.
  SelectNames(*Child<QListView>(dialog, "lbExisting"), {"two.txt", "with blank.txt", "+plus.txt"});
  Child<QPushButton>(dialog, "btAdd")->click();
  EXPECT_EQ(selected->count(), 3);
  selected->setCurrentRow(0);
  Child<QPushButton>(dialog, "btRemove")->click();
  Child<QCheckBox>(dialog, "cbExclude")->click();
  // The names unquoted; a leading "+" bracketed, so that it is no operator.
  EXPECT_EQ(dialog.FilterText(), "[+]plus.txt|with blank.txt");
  EXPECT_TRUE(dialog.ExcludeSelected());
}

TEST(ShowFilesDialog, MovesIntoFoldersAndUpNeverAboveItsFolder) {
  TScratchDir dir;
  ASSERT_TRUE(dir.Write("top/b.txt", "b"));
  ASSERT_TRUE(dir.Write("top/A.txt", "a"));
  ASSERT_TRUE(dir.Write("top/sub/inner.txt", "i"));
  TShowFilesDialog dialog;
  dialog.Prepare(QString(), dir.Path("top"));
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Show files");
  TFolderListModel& model = *dialog.findChild<TFolderListModel*>();
  QTRY_VERIFY(!model.Busy());
  // Folders first, then the files, by name without regard to case.
  EXPECT_EQ(Shown(model), (QStringList{"sub", "A.txt", "b.txt"}));
  auto* up = Child<QPushButton>(dialog, "btUp");
  EXPECT_FALSE(up->isEnabled());
  EXPECT_EQ(Child<QLabel>(dialog, "lbDirectory")->toolTip(), "Directory: " + dir.Path("top/"));

  // Enter on a folder opens it; Enter on a file does nothing and keeps the window open.
  auto* view = Child<QTreeView>(dialog, "lvFiles");
  view->setFocus();
  view->setCurrentIndex(model.index(0, 0));
  QTest::keyClick(view, Qt::Key_Return);
  QTRY_VERIFY(!model.Busy());
  EXPECT_EQ(dialog.Shown(), dir.Path("top/sub/"));
  EXPECT_EQ(Shown(model), QStringList{"inner.txt"});
  view->setCurrentIndex(model.index(0, 0));
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_TRUE(up->isEnabled());
  up->click();
  QTRY_VERIFY(!model.Busy());
  EXPECT_EQ(dialog.Shown(), dir.Path("top/"));
  EXPECT_FALSE(up->isEnabled());
}

// The time column holds the widest time of the user's format whole: two-digit day,
// month and hour, and the evening mark of a 12-hour clock.
TEST(ShowFilesDialog, TheTimeColumnShowsAnEveningTimeWhole) {
  // The formats of a 12-hour locale for this test only.
  struct TFormatsScope {
    const TProgramState saved = ProgramState();
    TFormatsScope() {
      InitLocaleFormats(ProgramState(), QLocale(QLocale::English, QLocale::UnitedStates));
    }
    ~TFormatsScope() { ProgramState() = saved; }
  } const formats;
  TScratchDir dir;
  ASSERT_TRUE(dir.Write("top/late.txt", "x"));
  const qint64 evening = QDateTime(QDate(2026, 12, 28), QTime(22, 58)).toSecsSinceEpoch();
  const timespec times[2] = {{evening, 0}, {evening, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(dir.Path("top/late.txt")).constData(), times, 0),
            0);
  TShowFilesDialog dialog;
  dialog.Prepare(QString(), dir.Path("top"));
  dialog.show();
  TFolderListModel& model = *dialog.findChild<TFolderListModel*>();
  QTRY_VERIFY(!model.Busy());
  // A size of its own after the listing: the columns are laid out for it.
  dialog.resize(560, 400);
  QApplication::processEvents();
  // The tree's own width of the column's texts (public only on the base class).
  QAbstractItemView* view = Child<QTreeView>(dialog, "lvFiles");
  const QString shown = model.index(0, TFolderListModel::kModified).data().toString();
  EXPECT_TRUE(shown.endsWith("10:58 pm", Qt::CaseInsensitive)) << shown.toStdString();
  EXPECT_GE(Child<QTreeView>(dialog, "lvFiles")->columnWidth(TFolderListModel::kModified),
            view->sizeHintForColumn(TFolderListModel::kModified))
      << shown.toStdString();
}

TEST(ShowFilesDialog, AMissingFolderShowsOnlyTheError) {
  QString error;
  TAnswerWhen answer("ShowMsgDialog", [&](QWidget& box) {
    error = Child<QLabel>(box, "stInfo")->text();
    box.close();
  });
  ShowFilesDialog("Files", "/nonexistent/folder");
  EXPECT_TRUE(answer.answered);
  EXPECT_EQ(error, "Directory not found:\n/nonexistent/folder!");
}

TEST(PhDirDialog, PlaceholderReplacesTheSelectionAndTheBrowserStartsAtAnExistingParent) {
  TScratchDir dir;
  ASSERT_TRUE(dir.Write("a/one.txt", "1"));
  // An empty caption hides the hint line; the placeholder replaces what is selected.
  QString text = dir.Path("OLD/x");
  TAnswerWhen edit("PhDirDialog", [&](QWidget& w) {
    EXPECT_FALSE(Child<QLabel>(w, "lbHint")->isVisible());
    auto* field = Child<QLineEdit>(w, "edDir");
    field->setSelection(field->text().indexOf("OLD"), 3);
    TAnswerWhen pick("PlaceHolderDialog",
                     [](QWidget& d) { Child<QPushButton>(d, "btnOk")->click(); });
    Child<QPushButton>(w, "btPlaceholder")->click();
    EXPECT_TRUE(pick.answered);
    Child<QPushButton>(w, "btnOk")->click();
  });
  ASSERT_TRUE(ShowPhDirDialog({10, 10}, QString(), text, dir.path()));
  EXPECT_EQ(text, dir.Path("%perspath%/x"));

  // The browser opens at the nearest existing folder; its answer replaces the whole text.
  text = dir.Path("a/missing/%year%");
  TAnswerWhen browse("PhDirDialog", [&](QWidget& w) {
    EXPECT_EQ(Child<QLabel>(w, "lbHint")->text(), "Replacement for x");
    TAnswerWhen shell("ShellDirDialog",
                      [](QWidget& d) { Child<QPushButton>(d, "btbOK")->click(); });
    Child<QPushButton>(w, "btBrowse")->click();
    EXPECT_TRUE(shell.answered);
    Child<QPushButton>(w, "btnOk")->click();
  });
  ASSERT_TRUE(ShowPhDirDialog({10, 10}, "Replacement for x", text, dir.path()));
  EXPECT_EQ(text, dir.Path("a"));

  TAnswerWhen cancel("PhDirDialog", [](QWidget& w) {
    Child<QLineEdit>(w, "edDir")->setText("/elsewhere");
    Child<QPushButton>(w, "btnCancel")->click();
  });
  EXPECT_FALSE(ShowPhDirDialog({10, 10}, QString(), text, dir.path()));
  EXPECT_EQ(text, dir.Path("a"));
}

TEST(WindowEditorUi, TheListEditorTurnsOnlyFileTypesToUpperCase) {
  for (const bool upper : {false, true}) {
    QStringList list{"#^\\d+$", "doc"};
    TAnswerWhen ok("SelectFromListDialog",
                   [](QWidget& w) { Child<QPushButton>(w, "OKBtn")->click(); });
    TWindowEditorUi ui;
    ASSERT_TRUE(ui.EditList(list, "List", "Entry:", {}, upper, {}));
    // A pattern keeps its case: "\D" would mean the opposite of "\d".
    EXPECT_EQ(list, (upper ? QStringList{"#^\\D+$", "DOC"} : QStringList{"#^\\d+$", "doc"}));
  }
}

// The folder dialog for several folders: two folders selected in its list come back
// together, each with its trailing "/"; Cancel gives nothing.
TEST(WindowEditorUi, SeveralFoldersArePickedInOneDialog) {
  TScratchDir dir;
  for (const char* name : {"a", "b", "c d"}) ASSERT_TRUE(QDir().mkpath(dir.Path(name)));
  TWindowEditorUi ui;
  for (const bool ok : {true, false}) {
    QString okText;
    TAnswerWhen pick("FoldersDialog", [&](QWidget& w) {
      auto* list = Child<QListView>(w, "listView");
      // The dialog reads the folder on a thread of its own.
      ASSERT_TRUE(
          QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) >= 3; }, 10000));
      const QModelIndex root = list->rootIndex();
      list->selectionModel()->clearSelection();
      for (int row = 0; row < list->model()->rowCount(root); ++row) {
        const QModelIndex index = list->model()->index(row, 0, root);
        if (index.data().toString() != "b")
          list->selectionModel()->select(index,
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
      }
      for (QPushButton* button : w.findChildren<QPushButton*>()) {
        if (ok && button->text() == "Select") {
          okText = button->text();
          button->click();
          return;
        }
      }
      if (!ok) QTest::keyClick(&w, Qt::Key_Escape);
    });
    const auto chosen =
        ui.ChooseFolders({"Select directory to be backed up", QString(), dir.path(), QString()});
    ASSERT_TRUE(pick.answered);
    if (!ok) {
      EXPECT_FALSE(chosen);
      continue;
    }
    EXPECT_EQ(okText, "Select");
    ASSERT_TRUE(chosen);
    QStringList sorted = *chosen;
    sorted.sort();
    EXPECT_EQ(sorted, QStringList({dir.Path("a") + "/", dir.Path("c d") + "/"}));
  }
}

}  // namespace
