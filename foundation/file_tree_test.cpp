/*
 * Runs the deletions, counts and checks of files and folders against real trees on disk, with
 * links, mounts and odd bytes in the names. BuildTree() sets up the tree that several tests share;
 * a test then calls the functions and looks at what is left, both in the tree and in /outside,
 * where two of the links lead. The two mount tests build smaller trees and skip themselves when
 * mounting fails. Together they show where the tree deletions differ: DeleteDirectory() empties a
 * mounted folder, DeleteFolderTree() does not enter it.
 */
#include "foundation/file_tree.h"

#include "foundation/file_info.h"
#include "platform/file_system.h"
#include "platform/testing/file_fixture.h"
#include "platform/testing/qt_printers.h"
#include "platform/win_error.h"

namespace {

class FileTree : public FileFixture {
 protected:
  // A tree with odd names, a read-only folder and links that lead out of it and back up.
  void BuildTree() {
    // A test may build the tree twice, and /outside survives the deletion in between.
    if (!Exists("/outside")) MkDir("/outside");
    Write("/outside/keep.txt", "keep");
    MkDir("/tree");
    MkDir("/tree/a");
    MkDir("/tree/a/b");
    MkDir("/tree/caf\xe9");
    Write("/tree/top.buj", "1");
    Write("/tree/a/one.buj", "2");
    Write("/tree/a/b/two.BUJ", "3");
    Write("/tree/a/b/.hidden", "4");
    Write("/tree/caf\xe9/\xff.buj", "5");
    Link("../../outside", "/tree/a/to-outside");
    Link("../../../outside/keep.txt", "/tree/a/b/to-file.buj");
    Link("..", "/tree/a/b/loop");
    // Has to come last: without write permission on the folder, an ordinary user could no longer
    // create the entries above. Deleting them needs the same permission, so the deletions must
    // make the folder writable first.
    ASSERT_EQ(::chmod(Raw("/tree/a/b").constData(), 0555), 0);
  }
};

}  // namespace

TEST_F(FileTree, DeleteDirectoryRemovesLinksAsLinksAndStaysInTheTree) {
  BuildTree();
  EXPECT_TRUE(DeleteDirectory(Path("/tree"), false));
  EXPECT_TRUE(Exists("/tree"));
  EXPECT_TRUE(IsEmptyDir(Path("/tree")));
  EXPECT_EQ(Read("/outside/keep.txt"), "keep");

  // rmdir takes only an empty folder, so this confirms the emptying once more and clears the way
  // for the second BuildTree().
  ASSERT_EQ(::rmdir(Raw("/tree").constData()), 0);
  BuildTree();
  Link("tree", "/tree-link");
  EXPECT_TRUE(DeleteDirectory(Path("/tree-link"), true));  // a link is no folder to empty
  EXPECT_TRUE(Exists("/tree/top.buj"));
  EXPECT_TRUE(DeleteDirectory(Path("/tree"), true));
  EXPECT_FALSE(Exists("/tree"));
  EXPECT_EQ(Read("/outside/keep.txt"), "keep");
  EXPECT_TRUE(DeleteDirectory(Path("/missing"), true));
}

TEST_F(FileTree, AnEntryThatCannotGoKeepsItsFoldersAndNothingElse) {
  MkDir("/tree");
  MkDir("/tree/busy");
  MkDir("/tree/free");
  Write("/tree/free/f", "x");
  Write("/tree/f", "x");
  if (!Mount("/tree/busy/mnt", "tmpfs", "size=64k")) GTEST_SKIP() << "cannot mount here";
  Write("/tree/busy/mnt/inside", "x");

  // The one entry that cannot go makes the result false, yet the walk carries on with the rest.
  // Only the folders above the mount point, busy and tree, have to stay.
  EXPECT_FALSE(DeleteDirectory(Path("/tree"), true));
  EXPECT_TRUE(Exists("/tree/busy/mnt"));  // a mount point cannot be removed
  EXPECT_FALSE(Exists("/tree/busy/mnt/inside"));
  EXPECT_FALSE(Exists("/tree/free"));  // its sibling went
  EXPECT_FALSE(Exists("/tree/f"));
  EXPECT_TRUE(Exists("/tree"));
}

TEST_F(FileTree, DeleteFolderTreeCountsWhatGoesAndNeverLeavesItsTree) {
  BuildTree();
  Link("tree", "/tree-link");
  // The trailing slash matters: in a system call it would make the path mean the folder behind the
  // link, so the function has to deal with it to remove the link itself.
  TTreeDeletion d = DeleteFolderTree(Path("/tree-link/"));  // the link goes, not its folder
  EXPECT_EQ(d.folders, 1);
  EXPECT_EQ(d.failures, 0);
  EXPECT_FALSE(Exists("/tree-link"));
  EXPECT_TRUE(Exists("/tree/top.buj"));

  d = DeleteFolderTree(Path("/tree/"));
  EXPECT_EQ(d.folders, 4);  // tree, a, a/b (read-only), caf\xe9
  // The links a/to-outside and a/b/loop lead to folders but count as files here, while a link
  // given as the folder itself counted as a folder above.
  EXPECT_EQ(d.files, 8);    // five files, three links
  EXPECT_EQ(d.failures, 0);
  EXPECT_FALSE(Exists("/tree"));
  EXPECT_EQ(Read("/outside/keep.txt"), "keep");

  for (const char* gone : {"/tree", "", "relative"}) {
    SCOPED_TRACE(gone);
    // Only the name with a leading slash goes through Path(); the empty and the relative one reach
    // the function as they stand. For the empty string the first character read is the terminating
    // zero.
    EXPECT_EQ(DeleteFolderTree(*gone == '/' ? Path(gone) : QString::fromLatin1(gone)).failures, 1);
  }
  EXPECT_EQ(DeleteFolderTree(QStringLiteral("/")).failures, 1);
}

TEST_F(FileTree, DeleteFolderTreeStaysOnItsFileSystem) {
  MkDir("/tree");
  MkDir("/tree/busy");
  Write("/tree/f", "x");
  if (!Mount("/tree/busy/mnt", "tmpfs", "size=64k")) GTEST_SKIP() << "cannot mount here";
  Write("/tree/busy/mnt/inside", "x");

  const TTreeDeletion d = DeleteFolderTree(Path("/tree"));
  // One failure stands for the mount point alone: busy and tree stay because of it but are not
  // counted as failures of their own.
  EXPECT_EQ(d.failures, 1);
  EXPECT_EQ(Read("/tree/busy/mnt/inside"), "x");
  EXPECT_FALSE(Exists("/tree/f"));
  EXPECT_TRUE(Exists("/tree/busy"));
}

TEST_F(FileTree, CountingFiles) {
  BuildTree();
  // The extension is compared without regard to case: top, one, two.BUJ, \xff and to-file.buj make
  // five.
  EXPECT_EQ(CountFiles(Path("/tree"), true, "buj"), 5);  // the link to a file counts
  EXPECT_EQ(CountFiles(Path("/tree"), false, "buj"), 1);
  // The five from above plus .hidden; to-outside and loop lead to folders and are not counted.
  EXPECT_EQ(CountFiles(Path("/tree"), true, ""), 6);
  EXPECT_EQ(CountFiles(Path("/missing"), true, ""), 0);
}

TEST_F(FileTree, TestingFolders) {
  BuildTree();
  EXPECT_TRUE(IsDirectory(Path("/tree/a")));
  EXPECT_TRUE(IsDirectory(Path("/tree/a/to-outside")));
  EXPECT_FALSE(IsDirectory(Path("/tree/top.buj")));
  EXPECT_FALSE(IsEmptyDir(Path("/tree")));
  // A folder that cannot be listed is not reported as empty.
  EXPECT_FALSE(IsEmptyDir(Path("/missing")));
  EXPECT_FALSE(HasNoSubDirs(Path("/tree")));
  EXPECT_TRUE(HasNoSubDirs(Path("/outside")));
}

TEST_F(FileTree, FolderAccessAndMissingPaths) {
  BuildTree();
  struct Case {
    QByteArray path;
    std::uint32_t code;
    bool missing;
  };
  // The file top.buj sets the two functions apart: it is no folder, so the access check gives 3,
  // but looking it up succeeds, so it is not missing. A path below it fails in the lookup itself
  // and counts as missing.
  const Case cases[] = {
      {"/tree", kErrorSuccess, false},
      {"/missing", kErrorPathNotFound, true},
      {"/tree/top.buj", kErrorPathNotFound, false},
      {"/tree/top.buj/below", kErrorPathNotFound, true},
  };
  for (const Case& c : cases) {
    // A starting value that no case expects, so a code left unset would show.
    std::uint32_t code = 99;
    EXPECT_EQ(CheckDirAccess(Path(c.path), code), c.code == kErrorSuccess) << c.path.constData();
    EXPECT_EQ(code, c.code) << c.path.constData();
    EXPECT_EQ(IsMissingPath(Path(c.path)), c.missing) << c.path.constData();
  }
}

TEST_F(FileTree, DeletingFilesByMaskAndAge) {
  MkDir("/d");
  MkDir("/d/sub.log");
  Write("/d/old.log", "1");
  Write("/d/new.LOG", "2");
  Write("/d/caf\xe9.log", "3");
  Write("/d/keep.txt", "4");
  Link("keep.txt", "/d/link.log");
  const TFileTime past = UnixNanosToFileTime(1000000000, 0);
  ASSERT_EQ(SetFileWriteTime(RealFileSystem(), Path("/d/old.log"), past, false), kErrorSuccess);
  ASSERT_EQ(SetFileWriteTime(RealFileSystem(), Path("/d/caf\xe9.log"), past, false), kErrorSuccess);

  // The limit lies a little after the time set on the two files, because only files written before
  // it are deleted. new.LOG and the link match the mask but were written just now, so they stay.
  EXPECT_EQ(DeleteOlderFiles(RealFileSystem(), Path("/d"), "*.log",
                             FileTimeToLocalDateTime(past + 10000000)),
            2);
  EXPECT_FALSE(Exists("/d/old.log"));
  EXPECT_FALSE(Exists("/d/caf\xe9.log"));
  // The mask ignores case, and sub.log matches it too but is a folder and stays.
  EXPECT_EQ(DeleteFiles(RealFileSystem(), Path("/d"), "*.log"), 2);  // new.LOG and the link
  EXPECT_FALSE(Exists("/d/link.log"));
  EXPECT_EQ(Read("/d/keep.txt"), "4");
  EXPECT_TRUE(Exists("/d/sub.log"));

  EXPECT_TRUE(ForceDeleteFile(RealFileSystem(), Path("/d/keep.txt")));
  EXPECT_TRUE(ForceDeleteFile(RealFileSystem(), Path("/d/keep.txt")));  // already gone
  EXPECT_FALSE(ForceDeleteFile(RealFileSystem(), Path("/d/sub.log")));
  Write("/d/x", "");
  EXPECT_TRUE(DeleteExistingFile(Path("/d/x")));
  EXPECT_TRUE(DeleteExistingFile(Path("/d/x")));
  EXPECT_FALSE(DeleteExistingFile(Path("/d")));
}
