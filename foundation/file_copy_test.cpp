/*
 * Runs the copy routines on the real file system inside the fixture's scratch folder and compares
 * contents, times, attributes and leftovers with what is expected. Permissions and extended
 * attributes are judged by outside tools (getfacl, getfattr), so the code under test does not
 * vouch for itself. Tests that need a special volume mount one and skip themselves when that is
 * not possible. The helpers in FileCopy and Pattern supply the folder listings, tool output,
 * caught errors and test data.
 */
#include "foundation/file_copy.h"

#include <QDir>

#include "foundation/file_info.h"
#include "foundation/handle_stream.h"
#include "platform/file_attributes.h"
#include "platform/file_system.h"
#include "platform/testing/file_fixture.h"
#include "platform/testing/qt_printers.h"
#include "platform/win_error.h"

namespace {

class FileCopy : public FileFixture {
 protected:
  // The entries of a folder other than the given names (leftover temporary files).
  QStringList Leftovers(const QByteArray& rel, const QStringList& expected) const {
    // Hidden entries are listed too, so a temporary file with a leading dot would also be noticed.
    QStringList names =
        QDir(Path(rel)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& e : expected) names.removeAll(e);
    return names;
  }
  // getfacl's or getfattr's view of a file, without the line naming it.
  QString Listing(const QString& tool, const QStringList& args, const QByteArray& rel) const {
    QStringList lines =
        Run(tool, args + QStringList{m_tmp.path() + QString::fromLatin1(rel)}).split(u'\n');
    // That line holds the path, which differs between source and copy and would spoil a comparison
    // of two listings.
    lines.removeIf([](const QString& l) { return l.startsWith(u"# file:"); });
    return lines.join(u'\n');
  }
  ECopyError CopyError(const QByteArray& from, const QByteArray& to, int bufferSize = 4096) {
    try {
      CopyFileExt(RealFileSystem(), Path(from), Path(to), -1, bufferSize);
    } catch (const ECopyError& e) {
      return e;
    }
    // Reached only when nothing was thrown; the failure is recorded and a placeholder error lets
    // the calling test go on.
    ADD_FAILURE() << "no copy error";
    return ECopyError(QString(), 0);
  }
};

QByteArray Pattern(qsizetype size) {
  QByteArray data(size, Qt::Uninitialized);
  // The i / 251 term keeps the data from repeating every 256 bytes. Bytes 4096 apart differ by 16
  // or 17, so swapped or repeated chunks show up in a comparison.
  for (qsizetype i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  return data;
}

}  // namespace

// The byte E9 alone is not valid UTF-8, so the copy works only if names keep their raw bytes.
TEST_F(FileCopy, ContentsTimeAndAttributesArriveUnderTheNamesOwnBytes) {
  // The fraction is a multiple of 100 ns, the resolution of Windows file times, so the exact
  // comparison below loses nothing to rounding.
  const TFileTime past = UnixNanosToFileTime(1500000000, 123456700);
  // With 4096-byte chunks these cover no data, a partial chunk, one full chunk, an end exactly on
  // a chunk boundary (12288) and a last chunk of 5 bytes (12293).
  for (qsizetype size : {0, 1, 4096, 3 * 4096, 3 * 4096 + 5}) {  // also whole buffers
    const QByteArray data = Pattern(size);
    Write("/caf\xe9.src", data);
    ASSERT_EQ(SetFileWriteTime(RealFileSystem(), Path("/caf\xe9.src"), past, false), kErrorSuccess);
    CopyFileExt(RealFileSystem(), Path("/caf\xe9.src"), Path("/caf\xe9.dst"), -1, 4096);
    EXPECT_EQ(Read("/caf\xe9.dst"), data) << size;
    TFileTime t = 0;
    GetFileWriteTime(Path("/caf\xe9.dst"), t);
    EXPECT_EQ(t, past);
  }
  // In the listing the raw byte E9 appears as the lone surrogate U+DCE9.
  EXPECT_EQ(Leftovers("", {u"caf\xdce9.src"_qs, u"caf\xdce9.dst"_qs}), QStringList());
}

TEST_F(FileCopy, AReadOnlyDestinationIsReplacedAndGetsTheSourcesAttributes) {
  Write("/src", "new");
  Write("/dst", "old content");
  // Mode 0444 does not stop the copy, because a rename needs write permission on the folder and
  // not on the file it replaces.
  ASSERT_EQ(::chmod(Raw("/dst").constData(), 0444), 0);
  ASSERT_EQ(FileSetAttr(RealFileSystem(), Path("/src"), kFileAttributeReadOnly, false),
            kErrorSuccess);  // archive cleared
  // Three bytes with a buffer of 2 take more than one chunk.
  CopyFileExt(RealFileSystem(), Path("/src"), Path("/dst"), -1, 2);
  EXPECT_EQ(Read("/dst"), "new");
  EXPECT_EQ(FileGetAttr(RealFileSystem(), Path("/dst"), false), kFileAttributeReadOnly);

  CopyFileExt(RealFileSystem(), Path("/src"), Path("/dst"), kFileAttributeArchive,
              2);  // attributes as given
  EXPECT_EQ(FileGetAttr(RealFileSystem(), Path("/dst"), false), kFileAttributeArchive);
  // The source is still read-only, so the owner's write bit shows that the given attributes won
  // over the source's.
  EXPECT_EQ(Mode("/dst") & 0200, 0200u);
}

TEST_F(FileCopy, TheSameFileAndLinkedDestinations) {
  Write("/a", "alpha");
  Link("a", "/alias");
  CopyFileExt(RealFileSystem(), Path("/a"), Path("/alias"), -1, 4);  // one inode: nothing happens
  EXPECT_EQ(Read("/a"), "alpha");
  // The same pair with the link as source: stat resolves both names to one inode, whichever side
  // the link is on.
  EXPECT_EQ(CopyFileData(Path("/alias"), Path("/a"), 4), kErrorSuccess);
  EXPECT_EQ(Read("/a"), "alpha");
  Write("/A", "other");  // names differ by case: another file
  EXPECT_EQ(CopyFileData(Path("/a"), Path("/A"), 4), kErrorSuccess);
  EXPECT_EQ(Read("/A"), "alpha");

  // A link at the destination is replaced, its target left alone.
  MkDir("/outside");
  Write("/outside/keep", "keep");
  Link("outside/keep", "/dst");
  Write("/src", "source");
  // SameFile resolves /dst to /outside/keep, a different inode from /src, so the copy goes ahead
  // and the rename replaces the link.
  CopyFileExt(RealFileSystem(), Path("/src"), Path("/dst"), -1, 4);
  EXPECT_EQ(Read("/outside/keep"), "keep");
  EXPECT_EQ(Read("/dst"), "source");
  // /dst is now a regular file and no longer a link.
  EXPECT_EQ(FileGetAttr(RealFileSystem(), Path("/dst"), false) & kFileAttributeReparsePoint, 0u);
}

TEST_F(FileCopy, FailuresNameTheFileAndCarryTheCode) {
  Write("/src", "x");
  struct Case {
    QByteArray from, to;
    QString message;
    std::uint32_t code;
  };
  const Case cases[] = {
      {"/missing", "/dst", "File not found: \"" + Path("/missing") + "\"", kErrorFileNotFound},
      {"/src", "/no/dir/dst", "Error creating \"" + Path("/no/dir/dst") + "\"", kErrorPathNotFound},
  };
  for (const Case& c : cases) {
    const ECopyError e = CopyError(c.from, c.to);
    EXPECT_EQ(e.Message(), c.message);
    EXPECT_EQ(e.ErrorCode(), static_cast<std::int32_t>(c.code));
  }
  try {
    // The source exists here, so the error comes from the empty destination alone.
    CopyFileExt(RealFileSystem(), Path("/src"), QString(), -1, 4);
    ADD_FAILURE();
  } catch (const ECopyError& e) {
    EXPECT_EQ(e.ErrorCode(), static_cast<std::int32_t>(kErrorFileNotFound));
  }
  EXPECT_EQ(CopyFileData(Path("/missing"), Path("/dst"), 4), kErrorFileNotFound);
  // The source is opened before the temporary file is made, so a missing source leaves nothing
  // behind.
  EXPECT_FALSE(Exists("/dst"));
}

TEST_F(FileCopy, AFullDiskKeepsTheOldFile) {
  if (!Mount("/small", "tmpfs", "size=64k")) GTEST_SKIP() << "cannot mount a small tmpfs here";
  // Four times the size of the volume, so writing must fail part way, after some chunks of 16384
  // bytes.
  Write("/big", Pattern(256 * 1024));
  Write("/small/dst", "old file");
  const ECopyError e = CopyError("/big", "/small/dst", 16384);
  EXPECT_EQ(e.ErrorCode(), static_cast<std::int32_t>(kErrorDiskFull));
  EXPECT_EQ(e.Message(), "Error writing to \"" + Path("/small/dst") + "\"");
  EXPECT_EQ(Read("/small/dst"), "old file");
  // The partial temporary file was made in this folder, beside the destination, and must be gone.
  EXPECT_EQ(Leftovers("/small", {"dst"}), QStringList());
  EXPECT_EQ(CopyFileData(Path("/big"), Path("/small/dst"), 16384), kErrorDiskFull);
  EXPECT_EQ(Read("/small/dst"), "old file");
}

TEST_F(FileCopy, PermissionsOwnerAndAccessListsMatchWhatGetfaclReads) {
  MkDir("/srcdir");
  MkDir("/dstdir");
  Write("/src", "x");
  Write("/dst", "y");
  ASSERT_EQ(::chmod(Raw("/src").constData(), 0640), 0);
  ASSERT_EQ(Run("setfacl", {"-m", "u:nobody:rw-,g:daemon:r--", Path("/src")}), "");
  // Default entries (d:) exist only on folders, hence the separate pair of folders.
  ASSERT_EQ(Run("setfacl", {"-m", "d:u:nobody:r-x", Path("/srcdir")}), "");
  // Only root may give a file away; other users run the test without a change of owner.
  if (geteuid() == 0) {
    ASSERT_EQ(::chown(Raw("/src").constData(), 65534, 65534), 0);
  }

  EXPECT_EQ(CopyFilePermissions(Path("/src"), Path("/dst")), kErrorSuccess);
  EXPECT_EQ(CopyFilePermissions(Path("/srcdir"), Path("/dstdir")), kErrorSuccess);
  const QStringList args{"-n"};  // numeric owners
  EXPECT_EQ(Listing("getfacl", args, "/dst"), Listing("getfacl", args, "/src"));
  EXPECT_EQ(Listing("getfacl", args, "/dstdir"), Listing("getfacl", args, "/srcdir"));
  // Guards against two listings that agree only because both lack the named entry.
  EXPECT_TRUE(Listing("getfacl", args, "/dst").contains("user:65534:rw-"));

  // A link at the destination is not followed.
  Write("/plain", "z");
  Link("plain", "/dstlink");
  EXPECT_EQ(CopyFilePermissions(Path("/src"), Path("/dstlink")), kErrorSuccess);
  // /src does not have mode 0644, so a followed link would show here.
  EXPECT_EQ(Mode("/plain"), 0644u);
  EXPECT_EQ(CopyFilePermissions(Path("/missing"), Path("/dst")), kErrorFileNotFound);
}

TEST_F(FileCopy, ExtendedAttributesMatchWhatGetfattrReads) {
  Write("/src", "x");
  Write("/dst", "y");
  Write("/bare", "z");
  EXPECT_EQ(CopyAlternateStreams(Path("/bare"), Path("/dst")), kErrorSuccess);  // none to copy
  // The value contains a zero byte and would be cut short if handled as a C string.
  ASSERT_EQ(Run("setfattr", {"-n", "user.summary", "-v", "0x00ff10", Path("/src")}), "");
  ASSERT_EQ(Run("setfattr", {"-n", "user.empty", Path("/src")}), "");
  // Setting a trusted.* attribute needs privileges, and the copy is expected to leave it out.
  ASSERT_EQ(Run("setfattr", {"-n", "trusted.kept", "-v", "t", Path("/src")}), "");
  EXPECT_EQ(CopyAlternateStreams(Path("/src"), Path("/dst")), kErrorSuccess);
  const QStringList args{"-d", "-e", "hex"};  // user.* only
  EXPECT_EQ(Listing("getfattr", args, "/dst"), Listing("getfattr", args, "/src"));
  EXPECT_TRUE(Listing("getfattr", args, "/dst").contains("user.summary=0x00ff10"));
  EXPECT_EQ(Run("getfattr", {"-n", "trusted.kept", Path("/dst")}), "");

  Link("dst", "/dstlink");
  // Linux allows user.* attributes only on regular files and folders, so a call that stays on the
  // link itself must fail.
  EXPECT_NE(CopyAlternateStreams(Path("/src"), Path("/dstlink")), kErrorSuccess);
}

TEST_F(FileCopy, FileSystemsWithoutListsOrAttributesGiveCodesNotFailures) {
  if (!Mount("/bare", "ramfs", "")) GTEST_SKIP() << "cannot mount ramfs here";
  Write("/src", "x");
  Write("/bare/dst", "y");
  ASSERT_EQ(Run("setfattr", {"-n", "user.a", "-v", "1", Path("/src")}), "");
  EXPECT_EQ(CopyAlternateStreams(Path("/src"), Path("/bare/dst")), kErrorNotSupported);
  // With no attributes at the source there is nothing to carry over, so the missing support does
  // not matter.
  EXPECT_EQ(CopyAlternateStreams(Path("/bare/dst"), Path("/src")), kErrorSuccess);

  ASSERT_EQ(::chmod(Raw("/src").constData(), 0604), 0);
  EXPECT_EQ(CopyFilePermissions(Path("/src"), Path("/bare/dst")), kErrorSuccess);  // mode only
  EXPECT_EQ(Mode("/bare/dst"), 0604u);
  // A named entry cannot be expressed in mode bits, so the same copy that just succeeded now gives
  // a code.
  ASSERT_EQ(Run("setfacl", {"-m", "u:nobody:rw-", Path("/src")}), "");
  EXPECT_EQ(CopyFilePermissions(Path("/src"), Path("/bare/dst")), kErrorNotSupported);
  EXPECT_EQ(CopyFilePermissions(Path("/bare/dst"), Path("/src")), kErrorSuccess);
}

TEST_F(FileCopy, Utf8FileStartsWithTheByteOrderMark) {
  Write("/log", "old");
  EXPECT_EQ(CreateUtf8File(Path("/log")), kErrorSuccess);
  EXPECT_EQ(Read("/log"), "\xEF\xBB\xBF");
  // A missing folder is a creation error and comes back as a code, not as an exception.
  EXPECT_EQ(CreateUtf8File(Path("/no/log")), kErrorPathNotFound);
}
