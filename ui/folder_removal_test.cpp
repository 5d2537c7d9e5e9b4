/*
 * Runs RemoveFolder on a folder tree in the test fixture and checks the message, what is gone and
 * what must remain. SetUp builds the same tree for each test, with a link leading out of it to a
 * folder that has to survive. XDG_DATA_HOME points the Trash into the fixture, and Python reads it
 * back as an independent check of its format.
 */
#include "ui/folder_removal.h"

#include <gtest/gtest.h>

#include "platform/testing/file_fixture.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/scoped_env.h"

namespace {

// Lists a trash as Python reads it: "<name in files/> <decoded Path> <is a folder>".
const char* const kListTrash = R"(
import configparser, os, sys, urllib.parse
trash = sys.argv[1]
for name in sorted(os.listdir(os.path.join(trash, 'info'))):
    cp = configparser.ConfigParser(interpolation=None)
    cp.read(os.path.join(trash, 'info', name), encoding='ascii')
    item = name[:-len('.trashinfo')]
    path = urllib.parse.unquote(cp['Trash Info']['Path'])
    print(item, path, os.path.isdir(os.path.join(trash, 'files', item)))
)";

class FolderRemoval : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    MkDir("/outside");
    Write("/outside/keep.txt", "keep");
    MkDir("/doomed");
    MkDir("/doomed/sub");
    Write("/doomed/a.txt", "a");
    Write("/doomed/sub/b.txt", "b");
    // A read-only file must not stop the removal: on Linux, unlinking needs write permission on
    // the folder, not on the file.
    ASSERT_EQ(::chmod(Raw("/doomed/a.txt").constData(), 0444), 0);
    // The target is resolved from the link's own folder, so two steps up from /doomed/sub reach
    // the fixture's root.
    Link("../../outside", "/doomed/sub/to-outside");
  }
  TScopedEnv m_data{"XDG_DATA_HOME", Raw("/data")};
};

TEST_F(FolderRemoval, DefinitelyRemovesTheTreeButNothingALinkLeadsTo) {
  const TFolderRemoval r = RemoveFolder(Path("/doomed/"), TFolderRemovalMode::frDefinitely);
  EXPECT_TRUE(r.ok);
  // The directories are doomed and sub; the link counts as the third file beside a.txt and b.txt.
  EXPECT_EQ(r.message, QStringLiteral("2 directories with 3 files deleted!"));
  EXPECT_FALSE(Exists("/doomed"));
  EXPECT_EQ(Read("/outside/keep.txt"), "keep");
  EXPECT_FALSE(Exists("/data/Trash"));
}

TEST_F(FolderRemoval, ToTheTrashUnderItsPath) {
  const TFolderRemoval r = RemoveFolder(Path("/doomed"), TFolderRemovalMode::frToTrash);
  EXPECT_TRUE(r.ok) << r.message.toStdString();
  EXPECT_EQ(r.message, Path("/doomed/") + QStringLiteral(" moved to the Trash!"));
  EXPECT_FALSE(Exists("/doomed"));
  EXPECT_EQ(Read("/data/Trash/files/doomed/sub/b.txt"), "b");
  const TPythonResult list = RunPython(QString::fromLatin1(kListTrash), {Path("/data/Trash")});
  ASSERT_TRUE(list.ok()) << list.err.constData();
  EXPECT_EQ(list.out.trimmed(), "doomed " + Raw("/doomed") + " True");
  EXPECT_EQ(Read("/outside/keep.txt"), "keep");
}

TEST_F(FolderRemoval, AFailureNamesTheFolderAndKeepsWhatCouldNotGo) {
  for (const TFolderRemovalMode mode :
       {TFolderRemovalMode::frDefinitely, TFolderRemovalMode::frToTrash}) {
    const TFolderRemoval r = RemoveFolder(Path("/missing"), mode);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Error deleting directory:\n") + Path("/missing/") + u'!');
  }
  // Mounting can be refused, for instance for lack of privilege, so this part comes last and the
  // loop above is checked in any case.
  if (!Mount("/doomed/sub/mnt", "tmpfs", "size=64k")) GTEST_SKIP() << "cannot mount here";
  Write("/doomed/sub/mnt/inside", "x");
  const TFolderRemoval r = RemoveFolder(Path("/doomed"), TFolderRemovalMode::frDefinitely);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, QStringLiteral("Error deleting directory:\n") + Path("/doomed/") + u'!');
  EXPECT_EQ(Read("/doomed/sub/mnt/inside"), "x");
  // A failed deletion is not undone: a.txt is gone although ok is false.
  EXPECT_FALSE(Exists("/doomed/a.txt"));
}

}  // namespace
