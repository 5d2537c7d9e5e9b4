#include "platform/folder_deletions.h"

#include "platform/file_attributes.h"
#include "platform/testing/fault_file_system.h"
#include "platform/testing/file_fixture.h"
#include "platform/testing/qt_printers.h"
#include "platform/win_error.h"

namespace {

class FolderDeletions : public FileFixture {
 protected:
  // The names of the files that hold records in folder rel, sorted.
  QStringList Records(const QByteArray& rel) {
    QHash<QByteArray, TArchiveStore::TRecord> records;
    EXPECT_TRUE(ArchiveStore()->ReadFolder(ArchiveKey(Path(rel), true), records));
    QStringList names;
    for (const QByteArray& n : records.keys()) names << DecodeFileName(n);
    names.sort();
    return names;
  }
};

}  // namespace

// Deleted files lose their archive-store records once the deletions move on to
// another folder or are flushed; a link goes as a link, its target kept.
TEST_F(FolderDeletions, RecordsGoFolderByFolderAndLinksGoAsLinks) {
  MkDir("/a");
  MkDir("/b");
  for (const QByteArray f : {"/a/one", "/a/caf\xe9", "/a/kept", "/b/three", "/target"}) {
    Write(f, "x");
    ASSERT_EQ(WriteFileAttributes(Path(f), kFileAttributeNormal, false), 0);
  }
  Link(Raw("/target"), "/a/link");
  ASSERT_EQ(Records("/a"), (QStringList{u"caf\xdce9"_qs, "kept", "one"}));

  {
    TFolderDeletions deletions;
    EXPECT_EQ(deletions.Delete(Path("/a/one")), 0u);
    EXPECT_EQ(deletions.Delete(Path("/a/caf\xe9")), 0u);
    EXPECT_EQ(deletions.Delete(Path("/a/link")), 0u);
    EXPECT_EQ(deletions.Delete(Path("/a/missing")), 2u);
    EXPECT_EQ(deletions.Delete(Path("/b/three")), 0u);
    EXPECT_EQ(Records("/a"), QStringList{"kept"});
  }  // the end flushes what is pending
  EXPECT_EQ(Records("/b"), QStringList());
  EXPECT_EQ(Read("/target"), "x");
  EXPECT_FALSE(Exists("/a/link"));
}

// A folder of the tree swapped for a link to an outside folder after the scan, while
// the deletions go on: its files are refused (1921), the outside files all stay, and
// the link stays too.
TEST_F(FolderDeletions, AFolderSwappedForALinkMeanwhileIsNeverFollowed) {
  MkDir("/tree");
  MkDir("/tree/a");
  MkDir("/tree/b");
  MkDir("/outside");
  for (const QByteArray f : {"/tree/a/1", "/tree/b/2", "/tree/b/3", "/outside/2", "/outside/3"})
    Write(f, "x");
  TFaultFileSystem disk;
  disk.BeforeRemove([this](const QString&) {
    ASSERT_EQ(::rename(Raw("/tree/b").constData(), Raw("/moved").constData()), 0);
    Link(Raw("/outside"), "/tree/b");
  });
  TFolderDeletions deletions(disk, Path("/tree"));
  EXPECT_EQ(deletions.Delete(Path("/tree/a/1")), 0u);
  EXPECT_EQ(deletions.Delete(Path("/tree/b/2")), kErrorCantResolveFileName);
  EXPECT_EQ(deletions.Remove(Path("/tree/b/3")), kErrorCantResolveFileName);
  EXPECT_EQ(deletions.Trash(Path("/tree/b/3")), kErrorCantResolveFileName);
  EXPECT_EQ(deletions.RemoveFolder(Path("/tree/b/3")), kErrorCantResolveFileName);
  EXPECT_FALSE(Exists("/tree/a/1"));
  EXPECT_EQ(Read("/outside/2"), "x");
  EXPECT_EQ(Read("/outside/3"), "x");
  EXPECT_TRUE(Exists("/tree/b"));
}
