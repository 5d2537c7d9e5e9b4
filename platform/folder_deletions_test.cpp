#include "platform/folder_deletions.h"

#include "platform/file_attributes.h"
#include "platform/testing/file_fixture.h"
#include "platform/testing/qt_printers.h"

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
