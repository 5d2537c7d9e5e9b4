/*
 * Builds small trees of real files, folders and links and checks that mode, name and archive store
 * together give the expected attribute bits, and that one object gets one store key however it is
 * reached. The fixture tests create entries below /tree, change them through chmod, writes or
 * WriteFileAttributes, then read them back. Expected results are constants, the answer of Python's
 * realpath, or what a second function of the same interface gives for the same object. The test of
 * names as text needs no disk: it fills a statx record by hand.
 */
#include "platform/file_attributes.h"

#include <gtest/gtest.h>

#include "platform/archive_store.h"
#include "platform/file_name_codec.h"
#include "platform/testing/file_fixture.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"

namespace {

class FileAttributes : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    MkDir("/tree");
  }
  // For paths that must be readable. The check is EXPECT because gtest's ASSERT macros cannot be
  // used in a function that returns a value, so after a failed read the test goes on with whatever
  // a holds. Cases that expect an errno call ReadFileAttributes directly.
  std::uint32_t Attr(const QByteArray& rel, bool follow = false) {
    std::uint32_t a = 0;
    EXPECT_EQ(ReadFileAttributes(Path(rel), follow, a), 0) << rel.constData();
    return a;
  }
};

}  // namespace

TEST_F(FileAttributes, MapsModeNameAndKind) {
  Write("/tree/plain", "x");
  Write("/tree/.dot", "x");
  MkDir("/tree/dir");
  Link("dir", "/tree/dirlink");
  Link("plain", "/tree/filelink");
  Link("gone", "/tree/dangling");
  // 0555 takes the owner's write permission away, so the folder reads as 0x10 | 0x01 = 0x11. Its
  // unfollowed link reads 0x400 | 0x10 = 0x410: it shows the target's kind but not the target's
  // read-only bit.
  ASSERT_EQ(::chmod(Raw("/tree/dir"), 0555), 0);

  struct Case {
    QByteArray path;
    bool follow;
    std::uint32_t attr;
  };
  const Case cases[] = {
      {"/tree/plain", false, kFileAttributeArchive},  // new file: never cleared
      {"/tree/.dot", false, kFileAttributeHidden | kFileAttributeArchive},
      {"/tree/dir", false, kFileAttributeDirectory | kFileAttributeReadOnly},
      {"/tree/dirlink", false, kFileAttributeReparsePoint | kFileAttributeDirectory},
      {"/tree/dirlink", true, kFileAttributeDirectory | kFileAttributeReadOnly},
      {"/tree/filelink", false, kFileAttributeReparsePoint},
      {"/tree/filelink", true, kFileAttributeArchive},
      {"/tree/dangling", false, kFileAttributeReparsePoint},
  };
  for (const Case& c : cases) EXPECT_EQ(Attr(c.path, c.follow), c.attr) << c.path.constData();

  std::uint32_t a = 0;
  // The same dangling link that reads well unfollowed in the table fails here, because following
  // it needs the target.
  EXPECT_EQ(ReadFileAttributes(Path("/tree/dangling"), true, a), ENOENT);
  EXPECT_EQ(ReadFileAttributes(Path("/tree/missing"), false, a), ENOENT);
}

TEST_F(FileAttributes, ArchiveBitFollowsWritesUnderTheNamesOwnBytes) {
  // The byte 0xE9 before a dot is not valid UTF-8, so the name has to survive the way through
  // QString and back for the file and its record to be found.
  const QByteArray name = "/tree/caf\xe9.txt";
  Write(name, "one");
  EXPECT_EQ(Attr(name), kFileAttributeArchive);

  ASSERT_EQ(WriteFileAttributes(Path(name), kFileAttributeNormal, false), 0);  // reset
  EXPECT_EQ(Attr(name), kFileAttributeNormal);
  // Reached through a linked folder it is the same file.
  Link("tree", "/alias");
  EXPECT_EQ(Attr("/alias/caf\xe9.txt"), kFileAttributeNormal);

  Write(name, "more", O_APPEND);  // a change sets it again
  EXPECT_EQ(Attr(name), kFileAttributeArchive);
  // Zero clears the archive bit just as kFileAttributeNormal does, since only the absence of the
  // bit counts. The next call must then bring it back with no write to the file in between.
  ASSERT_EQ(WriteFileAttributes(Path(name), 0, false), 0);
  ASSERT_EQ(WriteFileAttributes(Path(name), kFileAttributeArchive, false), 0);
  EXPECT_EQ(Attr(name), kFileAttributeArchive);
}

TEST_F(FileAttributes, ReadOnlyIsTheOwnersWriteBitAndLinksAreOnlyFollowedWhenAsked) {
  Write("/tree/f", "x");
  // Set explicitly so that the umask plays no part. Read-only removes write permission for
  // everyone: 0664 becomes 0444.
  ASSERT_EQ(::chmod(Raw("/tree/f"), 0664), 0);
  ASSERT_EQ(WriteFileAttributes(Path("/tree/f"), kFileAttributeReadOnly, false), 0);
  EXPECT_EQ(Mode("/tree/f"), 0444u);
  EXPECT_EQ(Attr("/tree/f"), kFileAttributeReadOnly);  // and archive cleared
  // Lifting read-only gives back the owner's write bit alone, 0444 | 0200 = 0644. The group's bit
  // from 0664 is not restored.
  ASSERT_EQ(WriteFileAttributes(Path("/tree/f"), kFileAttributeArchive, false), 0);
  EXPECT_EQ(Mode("/tree/f"), 0644u);

  Link("f", "/tree/link");
  EXPECT_EQ(WriteFileAttributes(Path("/tree/link"), kFileAttributeReadOnly, false), 0);
  EXPECT_EQ(Mode("/tree/f"), 0644u);
  EXPECT_EQ(WriteFileAttributes(Path("/tree/link"), kFileAttributeReadOnly, true), 0);
  EXPECT_EQ(Mode("/tree/f"), 0444u);

  EXPECT_EQ(WriteFileAttributes(Path("/tree/missing"), 0, false), ENOENT);
}

TEST_F(FileAttributes, KeysAreTheCanonicalPathsPythonFindsToo) {
  MkDir("/tree/real");
  MkDir("/tree/real/sub");
  // 0xFF occurs in no valid UTF-8 text, so the keys are compared for a name that only its bytes
  // describe.
  Write("/tree/real/sub/f\xff", "x");
  Link("real", "/tree/dirlink");
  Link("/tree/real/sub/f\xff", "/tree/filelink");  // relative to the scratch root: dangling
  Link("real/sub/f\xff", "/tree/rellink");
  MkDir("/tree/gone");

  const QList<QByteArray> paths = {
      "/tree/real/sub/f\xff",
      "/tree/dirlink/sub/f\xff",
      "/tree/dirlink/sub/../sub/f\xff",
      "/tree/rellink",
      "/tree/dirlink/",
      "/tree/real/sub/missing",
      "/tree/filelink",
      "/tree/gone/x",
  };
  // Removed so that "/tree/gone/x" lacks its folder too and has no key either way, while
  // "/tree/real/sub/missing" still has one when its final name is not followed.
  ASSERT_EQ(::rmdir(Raw("/tree/gone").constData()), 0);
  // Followed: the canonical path of the whole; not followed: the canonical folder and
  // the name itself. Python writes one line of hex per path (empty when unresolvable).
  const char* script =
      "import os, sys\n"
      "def canon(p):\n"
      "    try: return os.path.realpath(p, strict=True)\n"
      "    except OSError: return b''\n"
      "for a in sys.argv[1:]:\n"
      "    p = bytes.fromhex(a).rstrip(b'/') or b'/'\n"
      "    d, n = os.path.split(p)\n"
      "    f = canon(d)\n"
      "    print(canon(p).hex(), (os.path.join(f, n) if f else b'').hex())\n";
  QStringList args;
  // Hex keeps the raw bytes intact on the way through QString and the command line; the script
  // answers in hex as well.
  for (const QByteArray& p : paths) args << QString::fromLatin1(Raw(p).toHex());
  const TPythonResult py = RunPython(QString::fromLatin1(script), args);
  ASSERT_TRUE(py.ok()) << py.err.constData();
  QList<QByteArray> lines = py.out.split('\n');
  lines.removeLast();  // after the last line break
  ASSERT_EQ(lines.size(), paths.size());
  for (qsizetype i = 0; i < paths.size(); ++i) {
    // The script's print puts one space between the two keys even when both are empty, so the
    // split gives the followed key first and the unfollowed one second.
    const QList<QByteArray> expected = lines[i].split(' ');
    EXPECT_EQ(ArchiveKey(Path(paths[i]), true).toHex(), expected.value(0)) << paths[i].constData();
    EXPECT_EQ(ArchiveKey(Path(paths[i]), false).toHex(), expected.value(1)) << paths[i].constData();
  }
}

TEST_F(FileAttributes, AFileClearedThroughOneNameIsClearedUnderEveryNameOfItsFolder) {
  MkDir("/tree/real");
  Write("/tree/real/f", "x");
  Link("real", "/tree/dirlink");
  Link("real/f", "/tree/filelink");
  ASSERT_EQ(WriteFileAttributes(Path("/tree/dirlink/f"), kFileAttributeNormal, false), 0);
  EXPECT_EQ(Attr("/tree/real/f"), kFileAttributeNormal);
  EXPECT_EQ(Attr("/tree/filelink", true), kFileAttributeNormal);
  // The archive bit is set through a link to the file and read through a link to its folder: both
  // must lead to the one record under the canonical path.
  ASSERT_EQ(WriteFileAttributes(Path("/tree/filelink"), kFileAttributeArchive, true), 0);
  EXPECT_EQ(Attr("/tree/dirlink/f"), kFileAttributeArchive);
}

TEST_F(FileAttributes, ACopyReadsItsArchiveBitAsSetWhateverTheStoreHolds) {
  MkDir("/tree/real");
  Write("/tree/real/cleared", "x");
  Write("/tree/real/set", "x");
  Write("/tree/real/.hidden", "x");
  Write("/tree/real/locked", "x");
  Link("set", "/tree/real/link");
  MkDir("/tree/real/sub");
  ASSERT_EQ(WriteFileAttributes(Path("/tree/real/cleared"), kFileAttributeNormal, false), 0);
  ASSERT_EQ(WriteFileAttributes(Path("/tree/real/locked"), kFileAttributeReadOnly, false), 0);

  // Every bit but the archive bit as the file layer reads it; a regular file has that set.
  for (const QByteArray name : {"cleared", "set", ".hidden", "locked", "link", "sub"}) {
    std::uint32_t copy = 0;
    ASSERT_EQ(ReadCopyAttributes(Path("/tree/real/" + name), copy), 0) << name.constData();
    const std::uint32_t plain = Attr("/tree/real/" + name);
    const bool regular = name != "link" && name != "sub";
    // The normal bit has to go when archive is added, as it stands for no other bits. The cleared
    // file goes from 0x80 to 0x20, the locked one from 0x01 to 0x21. Links and folders carry no
    // archive bit and must match exactly.
    EXPECT_EQ(copy, regular ? (plain & ~kFileAttributeNormal) | kFileAttributeArchive : plain)
        << name.constData();
  }
  // Reading the file as a copy must leave its record in the store alone, so the normal reading
  // still finds it cleared.
  EXPECT_EQ(Attr("/tree/real/cleared"), kFileAttributeNormal);
  std::uint32_t a = 0;
  EXPECT_EQ(ReadCopyAttributes(Path("/tree/real/missing"), a), ENOENT);
}

TEST_F(FileAttributes, ACopysModeGivesWhatReadingItGives) {
  MkDir("/tree/m");
  MkDir("/tree/.m");  // a hidden folder does not make its files hidden
  for (const QByteArray name : {"m/plain", "m/.hidden", ".m/plain"})
    for (const mode_t mode : {0644, 0444, 0400, 0200, 0044, 0755, 01644}) {
      const QByteArray rel = "/tree/" + name;
      Write(rel, "x");
      ASSERT_EQ(::chmod(Raw(rel), mode), 0);
      std::uint32_t read = 0;
      ASSERT_EQ(ReadCopyAttributes(Path(rel), read), 0);
      // Only the owner's write bit decides read-only: 0200 is writable although nobody can read
      // it, 0044 is read-only, and the sticky bit in 01644 changes nothing.
      EXPECT_EQ(CopyAttributesOfMode(Path(rel), mode), read) << name.constData() << " " << mode;
      // The next mode writes the same file again, which an unprivileged user could not open for
      // writing if it stayed at 0444.
      ASSERT_EQ(::chmod(Raw(rel), 0644), 0);
    }
}

// A name given as text marks what its bytes mark: the copy workers pass the text and
// leave the encoding out.
TEST(FileAttributeNames, TextAndBytesOfANameGiveTheSameAttributes) {
  const QString names[] = {
      QStringLiteral("plain"),
      QStringLiteral(".hidden"),
      QStringLiteral("."),
      QStringLiteral(".."),
      QStringLiteral("..."),
      QStringLiteral("a.b"),
      QString(),
      QStringLiteral(".\u00e9t\u00e9"),
      DecodeFileName(".\xff"),
      DecodeFileName("\xff.x"),
  };
  for (const mode_t mode : {S_IFREG | 0644, S_IFREG | 0444, S_IFDIR | 0755, S_IFLNK | 0777})
    for (const QString& name : names) {
      struct statx st {};
      // File type and permissions share these 16 bits, so S_IFREG | 0644 is 0x81A4. The rest of
      // the record stays zero, leaving mode and name as the only things that vary.
      st.stx_mode = static_cast<std::uint16_t>(mode);
      const QByteArray bytes = EncodeFileName(name);
      EXPECT_EQ(AttributesWithoutArchive(st, QStringView(name), true),
                AttributesWithoutArchive(st, bytes, true))
          << bytes.toHex().constData() << " " << mode;
      const TArchiveStore::TRecord record{static_cast<std::int64_t>(st.stx_size), 0};
      EXPECT_EQ(AttributesFromRecord(st, QStringView(name), &record, false),
                AttributesFromRecord(st, bytes, &record, false))
          << bytes.toHex().constData() << " " << mode;
    }
}

// The keys of open files come from what each thread remembers of the last folder while
// that still holds: a folder link that is pointed elsewhere, or a file name that is a
// link, gives the key of what is open now.
TEST_F(FileAttributes, KeysOfOpenFilesFollowAFolderLinkPointedElsewhere) {
  MkDir("/tree/a");
  MkDir("/tree/b");
  Write("/tree/a/f", "a");
  Write("/tree/b/f", "b");
  Link("../b/f", "/tree/a/g");
  // Opens rel and gives the key of the open file and that of a sibling "new", which need not
  // exist: "/tree/cur/f" asks beside for "/tree/cur/new". A failed ASSERT leaves only the lambda;
  // the caller's keys then stay empty and its comparisons fail.
  const auto keys = [&](const QByteArray& rel, QByteArray& open, QByteArray& beside) {
    const int fd = ::open(Raw(rel).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct statx st {};
    ASSERT_EQ(ReadOpenFileStatus(fd, st), 0);
    open = ArchiveKeyOfOpenFile(fd, Path(rel), st);
    beside = ArchiveKeyBesideOpenFile(fd, Path(rel.left(rel.lastIndexOf('/') + 1) + "new"));
    ::close(fd);
  };
  // The repeated "a" lets the remembered folder serve again, "b" makes it stale under an unchanged
  // path, and the last "a" switches back.
  for (const QByteArray target : {"a", "a", "b", "a"}) {
    SCOPED_TRACE(target.constData());
    ::unlink(Raw("/tree/cur").constData());
    // The old link is removed first because a symbolic link cannot be made over an existing name.
    // In the first round there is none, so the result of unlink is ignored.
    Link(target, "/tree/cur");
    QByteArray open, beside;
    keys("/tree/cur/f", open, beside);
    EXPECT_EQ(open, ArchiveKey(Path("/tree/" + target + "/f"), false));
    EXPECT_EQ(beside, ArchiveKey(Path("/tree/" + target + "/new"), false));
    if (target == "a") {
      // Here g is itself a link out of the folder, so joining the remembered folder and the name
      // would give a/g, whereas the open object is b/f.
      keys("/tree/cur/g", open, beside);
      EXPECT_EQ(open, ArchiveKey(Path("/tree/b/f"), false));
    }
  }
}
