#include "foundation/file_find.h"

#include <sys/stat.h>

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>

#include "platform/file_attributes.h"
#include "platform/testing/file_fixture.h"
#include "platform/testing/qt_printers.h"
#include "platform/win_error.h"

namespace {

class FileFind : public FileFixture {
 protected:
  QSet<QString> List(const QByteArray& rel, std::uint32_t attr, std::uint32_t* first = nullptr) {
    QSet<QString> names;
    TSearchRec rec;
    std::uint32_t r = FindFirst(Path(rel), attr, rec);
    if (first) *first = r;
    for (; r == kErrorSuccess; r = FindNext(rec)) names.insert(rec.Name);
    EXPECT_TRUE(r == kErrorNoMoreFiles || r == kErrorFileNotFound || r == kErrorPathNotFound) << r;
    FindClose(rec);
    return names;
  }
};

}  // namespace

TEST_F(FileFind, AttributesAndMasksSelectEntries) {
  MkDir("/d");
  MkDir("/d/sub");
  Write("/d/a.txt", "1");
  Write("/d/B.TXT", "22");
  Write("/d/.hidden.txt", "");
  Write("/d/caf\xe9.txt", "");
  Write("/d/noext", "");
  Link("sub", "/d/sublink");

  const QString cafe = u"caf\xdce9.txt"_qs;
  struct Case {
    QByteArray path;
    std::uint32_t attr;
    QSet<QString> names;
  };
  const Case cases[] = {
      {"/d/*.txt", kFaFiles & ~kFileAttributeHidden, {"a.txt", "B.TXT", cafe}},
      {"/d/*.txt", kFaFiles, {"a.txt", "B.TXT", cafe, ".hidden.txt"}},
      {"/d/*.*", kFaAnyFile, {"a.txt", "B.TXT", cafe, ".hidden.txt", "noext", "sub", "sublink"}},
      {"/d/*", kFaFiles, {"a.txt", "B.TXT", cafe, ".hidden.txt", "noext"}},
      {"/d/b.txt", kFaFiles, {}},  // an exact name is exact
      {"/d/B.TXT", kFaFiles, {"B.TXT"}},
      {"/d/sub", kFaFiles, {}},
      {"/d/sub", kFaAnyFile, {"sub"}},
  };
  for (const Case& c : cases) EXPECT_EQ(List(c.path, c.attr), c.names) << c.path.constData();

  // A folder listing gives the folders and the links to folders, nothing else.
  Link("a.txt", "/d/filelink");
  Link("missing", "/d/dangling");
  QSet<QString> folders;
  TSearchRec dirs;
  std::uint32_t r = FindFirstFolder(Path("/d/*"), dirs);
  for (; r == kErrorSuccess; r = FindNext(dirs)) {
    EXPECT_TRUE(dirs.Attr & kFileAttributeDirectory) << dirs.Name.toStdString();
    folders.insert(dirs.Name);
  }
  FindClose(dirs);
  EXPECT_EQ(r, kErrorNoMoreFiles);
  EXPECT_EQ(folders, (QSet<QString>{"sub", "sublink"}));
  EXPECT_EQ(FindFirstFolder(Path("/d/sub/*"), dirs), kErrorFileNotFound);
  EXPECT_EQ(FindFirstFolder(Path("/d/a.txt"), dirs), kErrorFileNotFound);
  EXPECT_EQ(FindFirstFolder(Path("/d/sub"), dirs), kErrorSuccess);
  FindClose(dirs);

  TSearchRec rec;
  ASSERT_EQ(FindFirst(Path("/d/B.TXT"), kFaFiles, rec), kErrorSuccess);
  EXPECT_EQ(rec.Size, 2);
  EXPECT_EQ(rec.Attr, kFileAttributeArchive);
  EXPECT_EQ(rec.Time, FileTimeToLocalDosTime(rec.FindData.LastWriteTime));
  EXPECT_EQ(FindNext(rec), kErrorNoMoreFiles);
  ASSERT_EQ(FindFirst(Path("/d/sublink"), kFaAnyFile, rec), kErrorSuccess);
  EXPECT_EQ(rec.Attr, kFileAttributeDirectory | kFileAttributeReparsePoint);
  EXPECT_EQ(rec.FindData.Reserved0, kReparseTagSymlink);

  std::uint32_t first = 0;
  List("/d/*.none", kFaAnyFile, &first);
  EXPECT_EQ(first, kErrorFileNotFound);
  List("/missing/*", kFaAnyFile, &first);
  EXPECT_EQ(first, kErrorPathNotFound);
  List("/d/missing", kFaAnyFile, &first);
  EXPECT_EQ(first, kErrorFileNotFound);
}

// A listing of every name removes the records of what its folder no longer holds: files
// gone or of another kind now, and subfolders gone; a listing with a mask or one that
// is not read to its end removes nothing, and a folder listed gone takes its tree along.
TEST_F(FileFind, AListingForgetsTheRecordsOfWhatIsGone) {
  MkDir("/d");
  MkDir("/d/kept");
  MkDir("/d/gone");
  MkDir("/d/gone/deep");
  for (const QByteArray f :
       {"/d/a", "/d/b", "/d/c", "/d/kept/k", "/d/gone/g", "/d/gone/deep/x", "/d/only"})
    Write(f, "x");
  MkDir("/e");
  MkDir("/e/sub");
  Write("/e/sub/f", "x");
  for (const QByteArray f :
       {"/d/a", "/d/b", "/d/c", "/d/kept/k", "/d/gone/g", "/d/gone/deep/x", "/d/only", "/e/sub/f"})
    ASSERT_EQ(WriteFileAttributes(Path(f), kFileAttributeNormal, false), 0);
  const QByteArray d = ArchiveKey(Path("/d"), true);
  const auto records = [&](const QByteArray& folder) {
    QHash<QByteArray, TArchiveStore::TRecord> r;
    QSet<QByteArray> sub;
    EXPECT_TRUE(ArchiveStore()->ReadFolder(folder, r, &sub));
    QStringList names;
    for (const QByteArray& n : r.keys()) names << QString::fromUtf8(n);
    for (const QByteArray& n : sub) names << QString::fromUtf8(n) + "/";
    names.sort();
    return names;
  };
  ASSERT_EQ(records(d), (QStringList{"a", "b", "c", "gone/", "kept/", "only"}));

  ASSERT_EQ(::unlink(Raw("/d/b").constData()), 0);
  ASSERT_EQ(::unlink(Raw("/d/c").constData()), 0);
  MkDir("/d/c");  // a folder now where the file was
  ASSERT_EQ(::unlink(Raw("/d/gone/deep/x").constData()), 0);
  ASSERT_EQ(::rmdir(Raw("/d/gone/deep").constData()), 0);
  ASSERT_EQ(::unlink(Raw("/d/gone/g").constData()), 0);
  ASSERT_EQ(::rmdir(Raw("/d/gone").constData()), 0);

  // Not the whole folder: nothing goes.
  List("/d/a*", kFaAnyFile);
  TSearchRec rec;
  ASSERT_EQ(FindFirst(Path("/d/*"), kFaAnyFile, rec), kErrorSuccess);
  FindClose(rec);
  EXPECT_EQ(records(d), (QStringList{"a", "b", "c", "gone/", "kept/", "only"}));
  // Listed without the archive bits: nothing is looked at.
  ASSERT_EQ(FindFirstWithoutArchive(Path("/d/*"), kFaAnyFile, rec), kErrorSuccess);
  while (FindNext(rec) == kErrorSuccess) {
  }
  FindClose(rec);
  EXPECT_EQ(records(d), (QStringList{"a", "b", "c", "gone/", "kept/", "only"}));

  List("/d/*", kFaFiles);
  EXPECT_EQ(records(d), (QStringList{"a", "kept/", "only"}));
  EXPECT_EQ(records(d + "/kept"), QStringList{"k"});

  // A folder without files of its own still forgets its gone subfolders.
  ASSERT_EQ(::unlink(Raw("/e/sub/f").constData()), 0);
  ASSERT_EQ(::rmdir(Raw("/e/sub").constData()), 0);
  List("/e/*", kFaAnyFile);
  EXPECT_EQ(records(ArchiveKey(Path("/e"), true)), QStringList());

  // A folder listed gone takes every record below it along.
  ASSERT_EQ(::unlink(Raw("/d/a").constData()), 0);
  ASSERT_EQ(::unlink(Raw("/d/only").constData()), 0);
  ASSERT_EQ(::unlink(Raw("/d/kept/k").constData()), 0);
  ASSERT_EQ(::rmdir(Raw("/d/kept").constData()), 0);
  ASSERT_EQ(::rmdir(Raw("/d/c").constData()), 0);
  ASSERT_EQ(::rmdir(Raw("/d").constData()), 0);
  std::uint32_t first = 0;
  List("/d/kept/*", kFaAnyFile, &first);
  EXPECT_EQ(first, kErrorPathNotFound);
  EXPECT_EQ(records(d), (QStringList{"a", "only"}));
  List("/d/*", kFaAnyFile, &first);
  EXPECT_EQ(records(d), QStringList());
}

// What a listing says of a file's own disk: only a regular file on its folder's mount
// shares what is known of the folder; a pipe, a link, a folder and a file with a mount
// of its own do not.
TEST_F(FileFind, OnlyARegularFileOnTheFoldersMountIsPlain) {
  MkDir("/d");
  MkDir("/d/sub");
  Write("/d/file", "1");
  Write("/d/mounted", "");
  Write("/elsewhere", "2");
  Link("file", "/d/link");
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("/d/pipe")).constData(), 0600), 0);
  const bool bound =
      QProcess::execute("mount", {"--bind", Path("/elsewhere"), Path("/d/mounted")}) == 0;
  QHash<QString, bool> plain;
  TSearchRec rec;
  for (std::uint32_t r = FindFirst(Path("/d/*"), kFaAnyFile, rec); r == kErrorSuccess;
       r = FindNext(rec))
    plain.insert(rec.Name, rec.PlainFile);
  FindClose(rec);
  if (bound) QProcess::execute("umount", {Path("/d/mounted")});
  EXPECT_TRUE(plain.value("file"));
  for (const char* name : {"sub", "link", "pipe"}) EXPECT_FALSE(plain.value(name, true)) << name;
  if (bound) {
    EXPECT_FALSE(plain.value("mounted", true));
  } else {
    EXPECT_TRUE(plain.value("mounted")) << "a file without a mount of its own";
  }
}

// A listing that leaves the status of regular files to its caller leaves it only for
// the regular files of a folder without archive records, and a status read since
// completes such an entry to what the listing would have read itself: attributes
// (read-only and hidden included), size, times, and whether the file is plain.
TEST_F(FileFind, AStatusLeftByTheListingCompletesToWhatItWouldHaveRead) {
  MkDir("/d");
  MkDir("/d/sub");
  Write("/d/a", "12345");
  Write("/d/.hidden", "");
  Write("/d/ro", "r");
  ASSERT_EQ(::chmod(Raw("/d/ro").constData(), 0444), 0);
  Link("a", "/d/link");
  Write("/d/mounted", "");
  Write("/elsewhere", "2");
  const bool bound =
      QProcess::execute("mount", {"--bind", Path("/elsewhere"), Path("/d/mounted")}) == 0;
  const auto unmount = qScopeGuard([&] {
    if (bound) QProcess::execute("umount", {Path("/d/mounted")});
  });
  const auto listAll = [&](bool leave, std::uint32_t attr) {
    QHash<QString, TSearchRec> recs;
    TSearchRec rec;
    std::uint32_t r = leave ? FindFirstLeavingStatus(Path("/d/*"), attr, rec)
                            : FindFirst(Path("/d/*"), attr, rec);
    for (; r == kErrorSuccess; r = FindNext(rec)) recs.insert(rec.Name, rec);
    FindClose(rec);
    return recs;
  };
  const QHash<QString, TSearchRec> read = listAll(false, kFaAnyFile);
  const QHash<QString, TSearchRec> left = listAll(true, kFaAnyFile);
  ASSERT_EQ(QSet<QString>(left.keyBegin(), left.keyEnd()),
            QSet<QString>(read.keyBegin(), read.keyEnd()));
  for (const char* name : {"sub", "link"}) EXPECT_FALSE(left[name].StatusLeft) << name;
  for (auto it = left.cbegin(); it != left.cend(); ++it) {
    if (!it->StatusLeft) continue;
    SCOPED_TRACE(it.key().toStdString());
    TSearchRec rec = *it;
    EXPECT_EQ(rec.Attr & ~kFileAttributeHidden, kFileAttributeArchive);
    EXPECT_EQ((rec.Attr & kFileAttributeHidden) != 0, it.key().startsWith(u'.'));
    struct statx st {};
    ASSERT_EQ(ReadFileStatus(Path("/d/" + it.key().toUtf8()), st), 0);
    ASSERT_TRUE(CompleteEntry(rec, st));
    const TSearchRec& want = read[it.key()];
    EXPECT_FALSE(rec.StatusLeft);
    EXPECT_EQ(rec.Attr, want.Attr);
    EXPECT_EQ(rec.Size, want.Size);
    EXPECT_EQ(rec.Time, want.Time);
    EXPECT_EQ(rec.FindData.LastWriteTime, want.FindData.LastWriteTime);
    EXPECT_EQ(rec.FindData.CreationTime, want.FindData.CreationTime);
    EXPECT_EQ(rec.FindData.LastAccessTime, want.FindData.LastAccessTime);
    EXPECT_EQ(rec.PlainFile, want.PlainFile);
  }
  EXPECT_TRUE(left["a"].StatusLeft);
  EXPECT_TRUE(read["ro"].Attr & kFileAttributeReadOnly);
  if (bound) {
    EXPECT_FALSE(read["mounted"].PlainFile);
  }

  // A hidden file is left out by its name, as the listing that reads it leaves it out.
  EXPECT_FALSE(listAll(true, kFaFiles & ~kFileAttributeHidden).contains(".hidden"));
  // A name that holds a folder by now is no file to complete.
  TSearchRec a = left["a"];
  struct statx folder {};
  ASSERT_EQ(ReadFileStatus(Path("/d/sub"), folder), 0);
  EXPECT_FALSE(CompleteEntry(a, folder));
  EXPECT_TRUE(a.StatusLeft);

  // With a record of one file in the store, the listing reads every file's status.
  ASSERT_EQ(WriteFileAttributes(Path("/d/a"), kFileAttributeNormal, false), 0);
  const QHash<QString, TSearchRec> recorded = listAll(true, kFaAnyFile);
  for (const TSearchRec& rec : recorded) EXPECT_FALSE(rec.StatusLeft) << rec.Name.toStdString();
  EXPECT_EQ(recorded["a"].Attr & kFileAttributeArchive, 0u);
  EXPECT_EQ(recorded["ro"].Attr, kFileAttributeReadOnly | kFileAttributeArchive);
}
