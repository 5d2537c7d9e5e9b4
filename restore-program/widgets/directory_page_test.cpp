#include "restore-program/widgets/directory_page.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "restore-program/restore_controller.h"
#include "restore-program/testing/scripted_restore_view.h"
#include "restore-program/widgets/testing/sample_zip.h"

namespace {

QStringList Children(const QTreeWidgetItem* item) {
  QStringList names;
  for (int i = 0; i < item->childCount(); ++i) names << item->child(i)->text(0);
  return names;
}

QStringList Rows(const QTreeWidget* list) {
  QStringList names;
  for (int i = 0; i < list->topLevelItemCount(); ++i) names << list->topLevelItem(i)->text(0);
  return names;
}

class DirectoryPage : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(Path("bk/copies")));
    QFile plain(Path("bk/copies/plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    ASSERT_TRUE(WriteSampleZip(Path("bk/set.zip"), {{"docs/", {}},
                                                    {"docs/a.txt", "alpha"},
                                                    {"docs/deep/b.txt", "beta"},
                                                    {"top.txt", "top"}}));
    Page.SetRoot(m_dir.path());
  }
  QString Path(const QString& rel) const { return m_dir.path() + u'/' + rel; }
  QTreeWidgetItem* Node(const QString& rel) {
    QTreeWidgetItem* item = Page.FolderTree()->topLevelItem(0);
    for (const QString& part : rel.split(u'/', Qt::SkipEmptyParts)) {
      item->setExpanded(true);  // a folder is read when it is opened
      QTreeWidgetItem* next = nullptr;
      for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == part) next = item->child(i);
      if (!next) return nullptr;
      item = next;
    }
    item->setExpanded(true);
    return item;
  }

  TScratchDir m_dir;
  TDirectoryPage Page;
};

TEST_F(DirectoryPage, AnArchiveIsAFolderThatIsEnteredAndRestoredFrom) {
  Page.ShowFolder(Path("bk"), true, true);
  EXPECT_EQ(Page.Folder(), Path("bk"));
  EXPECT_EQ(Children(Node("bk")), (QStringList{"copies", "set.zip"}));
  EXPECT_TRUE(Rows(Page.FileList()).isEmpty());
  EXPECT_EQ(Children(Node("bk/set.zip")), QStringList{"docs"});
  EXPECT_EQ(Children(Node("bk/set.zip/docs")), QStringList{"deep"});

  // A click on the folder inside the archive: the folder box and the file list follow.
  Page.FolderTree()->setCurrentItem(Node("bk/set.zip/docs"));
  EXPECT_EQ(Page.Folder(), Path("bk/set.zip/docs"));
  EXPECT_EQ(Rows(Page.FileList()), QStringList{"a.txt"});
  Page.SelectAll(true);

  TScriptedRestoreView view;
  TRestoreController controller{view, Path("KvRestore.log")};
  controller.Controls.SourceKind = kSourceSelectedFiles;
  controller.Controls.Folder = Page.Folder();
  controller.Controls.Selected = Page.SelectedFiles();
  controller.Controls.Target = Path("out");
  view.Answers = {true};  // create the destination
  controller.Restore();
  QFile restored(Path("out/docs/a.txt"));
  ASSERT_TRUE(restored.open(QIODevice::ReadOnly)) << view.Errors.join('\n').toStdString();
  EXPECT_EQ(restored.readAll(), "alpha");
}

TEST_F(DirectoryPage, WithoutArchivesAsFoldersTheFileListShowsThem) {
  Page.ShowFolder(Path("bk"), false, true);
  EXPECT_EQ(Children(Node("bk")), QStringList{"copies"});
  EXPECT_EQ(Rows(Page.FileList()), QStringList{"set.zip"});

  // A path typed through an archive opens the tree down to it; a folder that is not
  // there leaves its nearest parent chosen.
  Page.ShowFolder(Path("bk/set.zip/docs/deep/"), true, false);
  EXPECT_EQ(Page.Folder(), Path("bk/set.zip/docs/deep"));
  EXPECT_EQ(Rows(Page.FileList()), QStringList{"b.txt"});
  Page.ShowFolder(Path("bk/set.zip/gone"), true, false);
  EXPECT_EQ(Page.Folder(), Path("bk/set.zip"));
  EXPECT_EQ(Rows(Page.FileList()), QStringList{"top.txt"});
}

}  // namespace
