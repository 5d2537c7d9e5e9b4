/*
 * Checks the zip writer and reader against each other and against independent programs: unzip,
 * zip, 7z, bsdtar and Python's zipfile. Tests of the fixture put source files into a temporary
 * folder, write an archive, mostly in an inner block so that the writer is gone before others open
 * the file, and then list, extract and compare. ZipCode turns a raised EZipError into its number,
 * which lets a test state the exact failure it expects. Further tests patch bytes, remove a
 * segment or swap a folder for a link to see how failures are handled.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstring>

#include "engine/backup_file_info.h"
#include "engine/record_io.h"
#include "engine/split_zip.h"
#include "engine/zip_read.h"
#include "engine/zip_write.h"
#include "foundation/file_error.h"
#include "foundation/long_path.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"
#include "platform/testing/fault_file_system.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"

namespace {

constexpr int kBuf = 65536;
const QString kListingPeer = QStringLiteral(KV_SOURCE_DIR "/engine/testdata/zip_listing_peer.py");

// Fills size / 4 words of 32 bits, so size must be a multiple of four. Random data hardly deflate,
// which keeps an entry's size in the archive predictable where segments are counted.
QByteArray Random(qsizetype size) {
  QByteArray data(size, Qt::Uninitialized);
  QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);
  return data;
}

QByteArray Text(qsizetype size) {
  QByteArray data;
  while (data.size() < size) data += "line " + QByteArray::number(data.size()) + " of some text\n";
  return data.left(size);
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  // A file that cannot be opened gives a marker instead of an empty array, so it cannot pass for
  // an empty file.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The code an archive operation raised, 0 when it did not raise.
template <typename F>
std::uint32_t ZipCode(F&& f) {
  // Only EZipError is caught; an exception of another type leaves this function and fails the
  // test.
  try {
    f();
  } catch (const EZipError& e) {
    return e.ZipError();
  }
  return 0;
}

QString SevenZip() { return FindTool({"7z", "7zz"}); }

// The one-segment archive good with its end record replaced by Zip64 end records that
// claim total entries and the directory of good.
QByteArray WithZip64End(const QByteArray& good, std::uint64_t total) {
  // The end record has 22 bytes without a comment, so good must be an archive that has none.
  constexpr qsizetype kEnd = 22;
  const QByteArray end = good.right(kEnd);
  QByteArray out = good.left(good.size() - kEnd);
  const auto at = static_cast<std::uint64_t>(out.size());
  PutLe32(out, kZip64EndSignature);
  // The size leaves out the signature and itself: two versions (4), two disk numbers (8) and four
  // 64-bit values (32) make 44.
  PutLe64(out, 44);
  for (const int version : {45, 45}) PutLe16(out, std::uint16_t(version));
  for (const int disk : {0, 0}) PutLe32(out, std::uint32_t(disk));
  // Entries on this disk and in total are the claim under test; size and offset of the directory
  // are copied from the old end record, so they stay true.
  for (const std::uint64_t value :
       {total, total, std::uint64_t(GetLe32(end, 12)), std::uint64_t(GetLe32(end, 16))})
    PutLe64(out, value);
  PutLe32(out, kZip64LocatorSignature);
  PutLe32(out, 0);
  // The locator points at the Zip64 end record, which begins where the directory ends.
  PutLe64(out, at);
  PutLe32(out, 1);
  PutLe32(out, kZipEndSignature);
  // Counts of 0xFFFF and, below, size and offset of 0xFFFFFFFF send a reader to the Zip64 records
  // for the real values.
  for (const int field : {0, 0, 0xFFFF, 0xFFFF}) PutLe16(out, std::uint16_t(field));
  for (const int field : {-1, -1}) PutLe32(out, std::uint32_t(field));
  PutLe16(out, 0);
  return out;
}

class ZipArchive : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  QString Put(const QString& name, const QByteArray& data) const {
    const QString path = Path(name);
    // Names may contain folders, such as "src/sub/b.bin"; the missing ones are made first, as
    // opening a file for writing does not create them.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(f.write(data), data.size());
    return path;
  }
  // The lines of the independent listing (engine/testdata/zip_listing_peer.py).
  QStringList Inspect(const QString& archive) const {
    const TPythonResult py = RunPythonFile(kListingPeer, {archive});
    EXPECT_TRUE(py.ok()) << py.err.constData();
    return QString::fromUtf8(py.out).split('\n', Qt::SkipEmptyParts);
  }
  // Extracts every file entry of the archive that has a file of the same name below
  // sourceDir and compares the two.
  void ExpectSameFiles(const QString& archive, const QString& sourceDir, const QByteArray& pw = {},
                       int expectedFiles = -1, int keyMode = 0) {
    TZipRead zip(archive, pw, keyMode, 0);
    zip.ReadDirectory();
    int files = 0;
    for (int i = 0; i < int(zip.Directory().size()); ++i) {
      const TZip::TEntry& e = zip.Directory()[size_t(i)];
      // Entries without a source file, such as added streams or renamed copies, are passed over
      // silently. expectedFiles is what keeps the comparison from passing with nothing compared.
      if (e.Header.IsDir() || !QFileInfo::exists(sourceDir + '/' + e.Name)) continue;
      ++files;
      SCOPED_TRACE(e.Name.toStdString());
      const QString out = Path("out.bin");
      // All entries go to the same out.bin, one after the other. A failed assertion leaves this
      // helper only, not the test that called it.
      ASSERT_EQ(ZipCode([&] { zip.ExtractToFile(i, out, false); }), 0u);
      EXPECT_TRUE(ReadFile(out) == ReadFile(sourceDir + '/' + e.Name));
      // The second check takes the reader's own comparison, so both ways through the entry's data
      // are covered.
      EXPECT_EQ(ZipCode([&] { zip.CompareToFile(i, sourceDir + '/' + e.Name); }), 0u);
    }
    if (expectedFiles >= 0) {
      EXPECT_EQ(files, expectedFiles);
    }
  }

  // Each entry's local header tells what its directory entry tells (CRC and sizes
  // included), as read by an independent reader.
  void ExpectLocalHeadersAgree(const QString& archive, int entries) const {
    // The script reads the header at each header_offset of the one file it is given, so a split
    // archive has to be joined first. It prints the name and six comparisons, hence the six "True"
    // expected below.
    const TPythonResult py = RunPython(
        "import struct,sys,zipfile\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
        "  s,f,m,c,cs,us,n,x=struct.unpack_from('<I2xHH4xIIIHH',d,i.header_offset)\n"
        "  print(i.filename,s==0x04034b50,f==i.flag_bits,m==i.compress_type,c==i.CRC,\n"
        "        cs==i.compress_size,us==i.file_size)\n",
        {archive});
    ASSERT_TRUE(py.ok()) << py.err.constData();
    const QStringList lines = QString::fromUtf8(py.out).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), entries);
    for (const QString& line : lines)
      EXPECT_TRUE(line.endsWith("True True True True True True")) << line.toStdString();
  }

  QTemporaryDir m_dir;
};

// ------------------------------------------------------------------- writer

TEST_F(ZipArchive, WrittenArchivePassesIndependentReadersAndReadsBack) {
  const QString src = Path("src");
  const QByteArray text = Text(20000), random = Random(70000);
  Put("src/a.txt", text);
  Put("src/empty", {});
  Put("src/sub/b.bin", random);
  Put("src/sub/\xc3\x9c"
      "bung \xe2\x82\xac.txt",
      "euro");
  Put("src/sub/caf\xc3\xa9.txt", "latin");
  QDir().mkpath(Path("src/emptydir"));
  // The unusual mode 0600 must come back as 100600 in the listing, which tells it from the 100644
  // of the other files.
  ASSERT_EQ(chmod(QFile::encodeName(Path("src/a.txt")).constData(), 0600), 0);
  {
    TZipWrite zip(Path("a.zip"), src, {}, 0, kBuf);
    int ratio = 0;
    zip.AddFile(Path("src/a.txt"), ratio, true);
    EXPECT_GT(ratio, 0);
    EXPECT_LT(ratio, 1000);
    zip.AddFile(Path("src/empty"), ratio, true);
    // A ratio of -1 stands for "nothing deflated": it is expected for the empty file and for
    // b.bin, which is added with the last argument false.
    EXPECT_EQ(ratio, -1);
    zip.AddDir(Path("src/sub"));
    zip.AddFile(Path("src/sub/b.bin"), ratio, false);
    EXPECT_EQ(ratio, -1);
    zip.AddFile(Path("src/sub/\xc3\x9c"
                     "bung \xe2\x82\xac.txt"),
                true);
    zip.AddFile(Path("src/sub/caf\xc3\xa9.txt"), true);
    zip.AddDir(Path("src/emptydir"));
    auto log = std::make_unique<QBuffer>();
    log->setData("stream data");
    // The buffer is opened before it is handed over, since AddStream takes ownership and the test
    // can no longer reach it.
    log->open(QIODevice::ReadOnly);
    zip.AddStream(std::move(log), "log.txt", true);
    zip.WriteDirectory();
    zip.Verify();
  }
  const QString a = Path("a.zip");
  EXPECT_TRUE(RunTool("unzip", {"-tq", a}).ok());
  ASSERT_FALSE(SevenZip().isEmpty()) << "7z is not installed";
  EXPECT_TRUE(RunTool(SevenZip(), {"t", a}).ok());
  const TToolResult tar = RunTool("bsdtar", {"-tf", a});
  ASSERT_TRUE(tar.ok()) << tar.err.constData();
  // Five files, two folders and the stream make eight entries; the listing below has nine lines
  // because it ends with a summary.
  EXPECT_EQ(QString::fromUtf8(tar.out).split('\n', Qt::SkipEmptyParts).size(), 8);

  const QStringList lines = Inspect(a);
  ASSERT_EQ(lines.size(), 9);
  // As these checks read a line, it holds name, folder flag, size, octal mode, CRC and extra-field
  // tags, then the data in hex. For a.txt the last two are empty.
  EXPECT_TRUE(lines[0].startsWith("a.txt|0|20000|100600|") && lines[0].endsWith("||"))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith("empty|0|0|100644|00000000||"));  // an empty file stays a file
  EXPECT_TRUE(lines[2].startsWith("sub/|1|0|40"));
  EXPECT_TRUE(
      lines[4].startsWith(QString::fromUtf8("sub/\xc3\x9c"
                                            "bung \xe2\x82\xac.txt|0|4|")));
  EXPECT_TRUE(lines[5].startsWith(QString::fromUtf8("sub/caf\xc3\xa9.txt|0|5|")));
  EXPECT_TRUE(lines[6].startsWith("emptydir/|1|0|"));
  EXPECT_TRUE(lines[7].endsWith("|" + QString::fromLatin1(QByteArray("stream data").toHex())));
  EXPECT_EQ(lines[8], "entries=8 zip64end=0");

  ExpectSameFiles(a, src, {}, 5);  // all but the stream
  TZipRead zip(a, {}, 0, 0);
  zip.ReadDirectory();
  QBuffer out;
  out.open(QIODevice::ReadWrite);
  // The entry is stored as "log.txt", so the lookup must ignore case. A name that is not there
  // gives false rather than an exception.
  EXPECT_TRUE(zip.ExtractToStream("LOG.TXT", out));
  EXPECT_EQ(out.data(), QByteArray("stream data"));
  EXPECT_FALSE(zip.ExtractToStream("nothing", out));
}

TEST_F(ZipArchive, RemLastDirTakesBackOnlyAFolderEntry) {
  Put("src/empty", {});
  QDir().mkpath(Path("src/d"));
  TZipWrite zip(Path("r.zip"), Path("src"), {}, 0, kBuf);
  zip.AddFile(Path("src/empty"), true);
  // Taken between the two additions, this is the place to which removing the folder entry must
  // bring the stream back.
  const qint64 afterFile = zip.FilePosition();
  zip.AddDir(Path("src/d"));
  EXPECT_EQ(zip.RemLastDir(), "d/");
  EXPECT_EQ(zip.FilePosition(), afterFile);
  // The last entry is now the empty file. It has size 0 like a folder but neither the attribute
  // nor the slash, so it must stay and the answer is empty.
  EXPECT_EQ(zip.RemLastDir(), "");  // an empty file is not a folder
  EXPECT_EQ(zip.Directory().size(), 1u);
  // Writing the directory after the removal shows that the archive is still whole when the
  // folder's header has been taken back.
  zip.WriteDirectory();
  EXPECT_TRUE(RunTool("unzip", {"-tq", Path("r.zip")}).ok());
}

TEST_F(ZipArchive, AddFilesUsesTheMasksUpToAnEmptyPart) {
  for (const char* n : {"a.buj", "b.rsj", "c.txt", "d.log"}) Put(QString("in/") + n, n);
  // An empty part ends the list, so "*.rsj" after ";;" is not looked at. Masks are applied one by
  // one: "*.txt;*" adds c.txt for the first and all four files for the second, 5 in all.
  const struct {
    const char* filter;
    int count;
  } cases[] = {{"*.buj;*.rsj", 2}, {"*.buj;;*.rsj", 1}, {"*.txt;*", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    // Each pass creates f.zip anew, so the counts do not add up over the cases.
    TZipWrite zip(Path("f.zip"), Path("in"), {}, 0, kBuf);
    int count = 0;
    QStringList errors;
    zip.AddFiles(Path("in"), c.filter, "sub", count, &errors);
    EXPECT_EQ(count, c.count);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(zip.Directory().front().Name.startsWith("sub/"));
  }
}

TEST_F(ZipArchive, FailuresOfTheWriterCarryTheirCodes) {
  TZipWrite zip(Path("e.zip"), Path("src"), {}, 0, kBuf);
  EXPECT_EQ(ZipCode([&] { zip.AddFile(Path("src/missing"), true); }), 0x410Eu);
  // A missing source file says nothing about the destination, so the flag for destination failures
  // must stay down.
  EXPECT_FALSE(zip.ErrorFlag());
  EXPECT_EQ(ZipCode([] { TZipWrite bad("/nonexistent/dir/x.zip", "/", {}, 0, kBuf); }), 0x4101u);
  Put("src/data", Text(5000));
  zip.AddFile(Path("src/data"), false);
  zip.WriteDirectory();
  // Moves the writer's stream into the middle of the stored data, so Verify cannot rely on where
  // the stream happens to stand.
  zip.SetFilePositionForTests(zip.Directory().front().Header.Offset + 30 + 4 + 100);
  ASSERT_EQ(QFile(Path("e.zip")).size() > 200, true);
  // A changed byte in a stored entry fails verification and extraction.
  {
    QFile f(Path("e.zip"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Past the 30 bytes of the local header and the 4 of the name "data" this is inside the
    // contents. Text() writes no capital X, so the byte is sure to change.
    f.seek(30 + 4 + 100);
    f.write("X");
  }
  // The same damage has two codes: 0x410C from the writer's verification and 0x4104 from an
  // extraction.
  EXPECT_EQ(ZipCode([&] { zip.Verify(); }), 0x410Cu);
  TZipRead reader(Path("e.zip"), {}, 0, 0);
  reader.ReadDirectory();
  EXPECT_EQ(ZipCode([&] { reader.ExtractToFile(0, Path("x"), false); }), 0x4104u);
}

TEST_F(ZipArchive, LocalHeadersAgreeWithTheDirectory) {
  // Small entries are written whole with their CRC and sizes; others get them patched
  // in afterwards. Either way each local header must tell what the directory tells.
  Put("src/text", Text(20000));
  // The sizes reach different ways of writing: nothing at all, 19 bytes, some tens of thousands
  // and 1.5 MiB. Only "random" is added uncompressed, as strcmp gives 0 for it alone.
  Put("src/random", Random(70000));
  Put("src/empty", {});
  Put("src/b19", Text(19));
  Put("src/large", Text(0x180000));
  for (const char* password : {"", "pw"}) {
    SCOPED_TRACE(password);
    const QString a = Path(QString("h%1.zip").arg(password));
    {
      TZipWrite zip(a, Path("src"), password, 0, kBuf);
      for (const char* n : {"text", "random", "empty", "b19", "large"})
        zip.AddFile(Path("src/") + n, std::strcmp(n, "random") != 0);
      auto log = std::make_unique<QBuffer>();
      log->setData("stream data");
      log->open(QIODevice::ReadOnly);
      // The stream goes in only when the password is empty, which is why the entry count below is
      // 6 in that case and 5 otherwise.
      if (!*password) zip.AddStream(std::move(log), "log.txt", true);
      zip.WriteDirectory();
      zip.Verify();
    }
    ExpectLocalHeadersAgree(a, *password ? 5 : 6);
    if (*password)
      EXPECT_TRUE(RunTool(SevenZip(), {"t", QString("-p") + password, a}).ok());
    else
      EXPECT_TRUE(RunTool("unzip", {"-tq", a}).ok());
    // Five in both cases: log.txt has no file below src and is passed over.
    ExpectSameFiles(a, Path("src"), password, 5);
  }
}

TEST_F(ZipArchive, ADirectorySpanningSegmentsJoinsAndReadsBack) {
  // 2,000 entries of an empty file: their directory fills more than one segment.
  Put("src/e", {});
  const QString a = Path("d.zip");
  {
    TZipWrite zip(a, Path("src"), 65536, {}, 0, kBuf);
    // Each directory entry takes at least 46 bytes and 5 for a name like "e0000". 2,000 of them
    // make 102,000 bytes, more than the 65,536 of one segment.
    for (int i = 0; i < 2000; ++i)
      zip.AddFile(Path("src/e"), QString("e%1").arg(i, 4, 10, QChar('0')), true);
    zip.WriteDirectory();
  }
  // The count covers the numbered segments, not the last part that keeps the name d.zip.
  EXPECT_GE(GetZipSegmentCount(RealFileSystem(), a), 2);
  const TToolResult join = RunTool("zip", {"-s", "0", a, "--out", Path("joined.zip")});
  ASSERT_TRUE(join.ok()) << join.out.constData() << join.err.constData();
  EXPECT_TRUE(RunTool("unzip", {"-tq", Path("joined.zip")}).ok());
  TZipRead zip(a, {}, 0, 0);
  zip.ReadDirectory();
  ASSERT_EQ(zip.Directory().size(), 2000u);
  // The last name shows that the reader followed the directory over the segment border to its end.
  EXPECT_EQ(zip.Filename(1999), "e1999");
}

// ---------------------------------------------------------------- encryption

TEST_F(ZipArchive, AesEntriesPassAnIndependentReaderInEveryKeyMode) {
  ASSERT_FALSE(SevenZip().isEmpty()) << "7z is not installed";
  const QByteArray b19 = Text(19), b20 = Text(20), big = Text(100000);
  Put("src/zero", {});
  Put("src/b19", b19);
  Put("src/b20", b20);
  Put("src/big", big);
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    const QString a = Path(QString("aes%1.zip").arg(mode));
    {
      TZipWrite zip(a, Path("src"), "secret pw", mode, kBuf);
      // All four are added uncompressed, so the lengths 19 and 20 around the border between the
      // two AES versions are also the lengths of the data that are encrypted.
      for (const char* n : {"zero", "b19", "b20", "big"}) zip.AddFile(Path("src/") + n, false);
      zip.WriteDirectory();
      zip.Verify();
    }
    EXPECT_TRUE(RunTool(SevenZip(), {"t", "-psecret pw", a}).ok());
    EXPECT_TRUE(RunTool(SevenZip(), {"x", "-so", "-psecret pw", a, "big"}).out == big);
    EXPECT_FALSE(RunTool(SevenZip(), {"t", "-pwrong", a}).ok());
    // AES vendor version 2 (no CRC kept) below 20 bytes, version 1 with the CRC from 20 on.
    const QStringList lines = Inspect(a);
    // Four entries and the summary line.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith("zero|0|0|")) << lines[0].toStdString();
    // Fields 4 and 5 are the CRC and the extra-field tags: b19 has its CRC blanked and carries the
    // AES field, while b20, one byte longer, keeps its CRC.
    EXPECT_EQ(lines[1].section('|', 4, 5), "00000000|9901");
    EXPECT_NE(lines[2].section('|', 4, 4), "00000000");
    ExpectSameFiles(a, Path("src"), "secret pw", 4);

    // Only the data are encrypted here, so the directory reads without a password; the failure
    // comes with the extraction. A missing and a wrong password give the same code.
    TZipRead noPassword(a, {}, 0, 0);
    noPassword.ReadDirectory();
    EXPECT_EQ(ZipCode([&] { noPassword.ExtractToFile(3, Path("x"), false); }), 0x410Bu);
    TZipRead wrong(a, "wrong", mode, 0);
    wrong.ReadDirectory();
    EXPECT_EQ(ZipCode([&] { wrong.ExtractToFile(3, Path("x"), false); }), 0x410Bu);
  }
}

TEST_F(ZipArchive, EncryptedNamesReadBackOnlyWithThePassword) {
  Put("src/dir/short.txt", "hello");
  Put("src/a name of more than thirty-one bytes.txt", Text(300));
  const QString a = Path("n.zip");
  {
    TZipWrite zip(a, Path("src"), "pw", 3, kBuf);
    // Has to come before the first entry is added, because each entry's name is written along with
    // it.
    zip.SetEncryptNames(true);
    zip.AddDir(Path("src/dir"));
    zip.AddFile(Path("src/dir/short.txt"), true);
    zip.AddFile(Path("src/a name of more than thirty-one bytes.txt"), true);
    zip.WriteDirectory();
    zip.Verify();
  }
  const QStringList lines = Inspect(a);
  ASSERT_EQ(lines.size(), 4);
  // The stored name is a running number in hex and has lost the trailing slash. The listing's
  // folder flag is therefore 0, and only the mode that starts with 40 still tells a folder.
  EXPECT_TRUE(lines[0].startsWith("00000001|0|0|40"))
      << lines[0].toStdString();  // folder: bits kept
  // A folder has no data to encrypt, so it carries the name field alone, while the files below
  // carry the AES field as well.
  EXPECT_TRUE(lines[0].contains("|9909|"));
  EXPECT_TRUE(lines[1].startsWith("00000002|"));
  EXPECT_TRUE(lines[2].contains("|9901,9909|"));
  EXPECT_TRUE(RunTool(SevenZip(), {"t", "-ppw", a}).ok());

  TZipRead right(a, "pw", 3, 0);
  ASSERT_EQ(ZipCode([&] { right.ReadDirectory(); }), 0u);
  ASSERT_EQ(right.Directory().size(), 3u);
  EXPECT_EQ(right.Filename(0), "dir/");
  EXPECT_EQ(right.Filename(1), "dir/short.txt");
  EXPECT_EQ(right.Filename(2), "a name of more than thirty-one bytes.txt");
  // Two files are compared, since the folder entry is skipped. The key mode has to be 3, as at
  // writing.
  ExpectSameFiles(a, Path("src"), "pw", 2, 3);
  int keyMode = 0;
  // Works without the password: key mode 3 is found from the archive itself.
  EXPECT_TRUE(IsZipEncrypted(RealFileSystem(), a, keyMode));
  EXPECT_EQ(keyMode, 3);

  TZipRead wrong(a, "nope", 3, 0);
  // The failure is raised, but the entries stay in the directory under their stored number names,
  // so a caller can still show something.
  EXPECT_EQ(ZipCode([&] { wrong.ReadDirectory(); }), 0x410Bu);
  ASSERT_EQ(wrong.Directory().size(), 3u);
  EXPECT_EQ(wrong.Filename(1), "00000002");
}

// ------------------------------------------------------------------- split

TEST_F(ZipArchive, SplitArchiveJoinsReadsAndMovesAsAWhole) {
  // The text deflates to little, while the two random files keep about 160,000 bytes. That fills
  // two segments of 65,536 bytes and leaves a last part, so there must be no s.z03.
  Put("src/small.txt", Text(3000));
  Put("src/mid.bin", Random(100000));
  Put("src/tail.bin", Random(60000));
  const QString a = Path("s.zip");
  {
    TZipWrite zip(a, Path("src"), 65536, {}, 0, kBuf);
    zip.AddFile(Path("src/small.txt"), true);
    zip.AddFile(Path("src/mid.bin"), false);
    zip.AddFile(Path("src/tail.bin"), true);
    zip.WriteDirectory();
    zip.Verify();
  }
  // These four bytes are the split signature at the start of the first segment.
  EXPECT_EQ(ReadFile(Path("s.z01")).left(4).toHex(), "504b0708");
  EXPECT_EQ(QFileInfo(Path("s.z01")).size(), 65536);
  EXPECT_EQ(QFileInfo(Path("s.z02")).size(), 65536);
  EXPECT_FALSE(QFileInfo::exists(Path("s.z03")));
  EXPECT_EQ(GetZipSegmentCount(RealFileSystem(), a), 2);
  EXPECT_EQ(GetZipTotalSize(RealFileSystem(), a), 2 * 65536 + QFileInfo(a).size());

  // Joining with another program rewrites the offsets to count from the start of one file, which
  // ExpectLocalHeadersAgree depends on.
  const TToolResult join = RunTool("zip", {"-s", "0", a, "--out", Path("joined.zip")});
  ASSERT_TRUE(join.ok()) << join.out.constData() << join.err.constData();
  const TToolResult test = RunTool("unzip", {"-t", Path("joined.zip")});
  EXPECT_TRUE(test.ok()) << test.out.constData() << test.err.constData();
  ExpectLocalHeadersAgree(Path("joined.zip"), 3);
  ExpectSameFiles(a, Path("src"), {}, 3);

  ASSERT_EQ(CopySplitZip(RealFileSystem(), a, Path("copy.zip")), 0u);
  EXPECT_TRUE(ReadFile(Path("copy.z02")) == ReadFile(Path("s.z02")));
  ExpectSameFiles(Path("copy.zip"), Path("src"), {}, 3);
  // The rename has to carry the numbered segments along with the file named, so both the new and
  // the old ".z01" are checked.
  ASSERT_EQ(RenameSplitZip(RealFileSystem(), {}, Path("copy.zip"), Path("moved.zip"), 0), 0u);
  EXPECT_TRUE(QFileInfo::exists(Path("moved.z01")) && QFileInfo::exists(Path("moved.zip")));
  EXPECT_FALSE(QFileInfo::exists(Path("copy.z01")));
  EXPECT_EQ(DeleteSplitZip(RealFileSystem(), {}, Path("moved.zip")), 0u);
  EXPECT_FALSE(QFileInfo::exists(Path("moved.z01")) || QFileInfo::exists(Path("moved.z02")) ||
               QFileInfo::exists(Path("moved.zip")));
  // With no source file there is nothing to move, and the answer is 2.
  EXPECT_EQ(RenameSplitZip(RealFileSystem(), {}, Path("gone.zip"), Path("x.zip"), 5), 2u);

  // A missing segment: the entry that begins in it cannot be brought out.
  ASSERT_TRUE(QFile::rename(Path("s.z02"), Path("away")));
  TZipRead zip(a, {}, 0, 0);
  zip.ReadDirectory();
  // Entry 1 is mid.bin. Its 100,000 bytes do not fit into the first segment, so it needs s.z02
  // wherever it begins. The low byte 0x24 is 36, the kind for a missing segment.
  EXPECT_EQ(ZipCode([&] { zip.ExtractToFile(1, Path("x"), false); }), 0x4124u);
}

// A folder of the destination swapped for a link to an outside folder while a split
// archive is moved or deleted there: the move into it is refused and the deletion goes on
// in the folder it reached first, so that nothing outside is written or deleted.
TEST_F(ZipArchive, SplitArchiveMovesAndDeletionsNeverGoThroughALink) {
  Put("src/a.bin", Random(100000));
  Put("src/b.bin", Random(60000));
  const QString top = Path("top");
  const auto make = [&](const QString& archive) {
    QDir().mkpath(QFileInfo(archive).path());
    TZipWrite zip(archive, Path("src"), 65536, {}, 0, kBuf);
    zip.AddFile(Path("src/a.bin"), false);
    zip.AddFile(Path("src/b.bin"), false);
    zip.WriteDirectory();
  };
  make(top + "/s.zip");
  make(top + "/sub/d.zip");
  // The outside folder holds files with the very names of the archive's parts, so a deletion that
  // followed the link would find and remove them.
  const QStringList outside{"d.z01", "d.z02", "d.zip"};
  for (const QString& name : outside) Put("outside/" + name, "precious");
  // Keeps the real folder as "aside" and puts a link to the outside folder in its place. It
  // changes the disk through Qt and not through the TFaultFileSystem.
  const auto swapSub = [&] {
    ASSERT_TRUE(QDir().rename(top + "/sub", Path("aside")));
    ASSERT_TRUE(QFile::link(Path("outside"), top + "/sub"));
  };

  TFaultFileSystem disk;
  // The swap happens just before a file is removed, when the folder has already been reached by
  // its path.
  disk.BeforeRemove([&](const QString&) { swapSub(); });
  EXPECT_EQ(DeleteSplitZip(disk, top, top + "/sub/d.zip"), 0u);
  // An empty "aside" proves that the parts were deleted from the real folder even though its path
  // led elsewhere by then.
  EXPECT_TRUE(QDir(Path("aside")).isEmpty());

  // The hook for the second half is set first; the two lines after it undo the earlier swap
  // through Qt, so they pass the TFaultFileSystem by and do not set off the hook.
  disk.BeforeExists(swapSub);
  ASSERT_TRUE(QFile::remove(top + "/sub"));
  ASSERT_TRUE(QDir().rename(Path("aside"), top + "/sub"));
  EXPECT_EQ(RenameSplitZip(disk, top, top + "/s.zip", top + "/sub/s.zip", 0), 1921u);
  // The refused move must leave the source as it was, with both numbered segments still beside
  // s.zip.
  EXPECT_EQ(GetZipSegmentCount(RealFileSystem(), top + "/s.zip"), 2);
  for (const QString& name : outside)
    EXPECT_EQ(ReadFile(Path("outside/" + name)), "precious") << name.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("outside/s.zip")));
}

TEST_F(ZipArchive, AnEntryLargerThanASegmentFillsWholeSegments) {
  Put("src/small.txt", Text(3000));
  Put("src/big.bin", Random(150000));
  std::vector<std::pair<TFileAction, qint64>> steps;
  {
    TZipWrite zip(Path("w.zip"), Path("src"), 65536, {}, 0, kBuf);
    zip.SetOnProgress([&](TFileAction act, qint64 n, bool) {
      // Negative counts announce the length of a step before its data move; positive ones report
      // progress and are not collected.
      if (n < 0) steps.push_back({act, n});
    });
    zip.AddFile(Path("src/small.txt"), true);
    // Drops the steps of small.txt, so that the list begins with those of big.bin.
    steps.clear();
    zip.AddFile(Path("src/big.bin"), false);
    zip.AddFile(Path("src/small.txt"), "again.txt", true);
    zip.WriteDirectory();
    zip.Verify();
  }
  // Into the stage, then the rest of the first segment, one whole segment, the rest.
  ASSERT_GE(steps.size(), 4u);
  EXPECT_EQ(steps[0], std::make_pair(TFileAction::acCopy, qint64(-150000)));
  EXPECT_EQ(steps[1].first, TFileAction::acCopy);
  EXPECT_EQ(steps[2], std::make_pair(TFileAction::acSegmentCopy, qint64(-65536)));
  EXPECT_EQ(steps[3].first, TFileAction::acSegmentCopy);
  // The first piece is what was left of the first segment and the last takes the remainder.
  // Together with the whole segment of 65,536 in the middle they must cover the entry with no gap
  // or overlap.
  EXPECT_EQ(-steps[1].second - steps[2].second - steps[3].second, 150000);
  EXPECT_EQ(GetZipSegmentCount(RealFileSystem(), Path("w.zip")), 2);
  // "again.txt" has no file of that name below src, so two files are compared although the archive
  // holds three entries.
  ExpectSameFiles(Path("w.zip"), Path("src"), {}, 2);  // big.bin from three files
}

TEST_F(ZipArchive, RenameOfASplitArchiveRetriesWithinOneBudget) {
  Put("r.zip", {});  // not a zip: no segments, one file to move
  Put("taken.zip", "occupied");
  std::vector<int> pauses;
  // The destination stays occupied, so every attempt fails and the last code, 183, comes back. The
  // callback records the pauses instead of sleeping, which keeps the test quick.
  EXPECT_EQ(RenameSplitZip(RealFileSystem(), {}, Path("r.zip"), Path("taken.zip"), 5,
                           [&](int ms) { pauses.push_back(ms); }),
            183u);
  // 25 pauses of 200 ms make 5,000 ms, the whole budget of 5 seconds given above.
  EXPECT_EQ(pauses, std::vector<int>(25, 200));
}

TEST_F(ZipArchive, CancelStopsTheWorkerAndLeavesNoStagingFile) {
  Put("src/big.bin", Random(3 << 20));
  {
    TZipWrite zip(Path("c.zip"), Path("src"), "pw", 1, kBuf);
    zip.AddFile(Path("src/big.bin"), false);
    zip.WriteDirectory();
  }
  TZipRead zip(Path("c.zip"), "pw", 1, kBuf);
  zip.ReadDirectory();
  bool cancelled = false;
  zip.SetOnProgress([&](TFileAction action, qint64 count, bool) {
    // The cancel comes from inside the progress handler, while the worker is at its data. The flag
    // makes sure that it is asked for once, however many reports follow.
    if (action == TFileAction::acDecrypt && count > 0 && !cancelled) {
      cancelled = true;
      zip.Cancel();
    }
  });
  // A cancelled extraction is raised like a failure, with a code of its own.
  EXPECT_EQ(ZipCode([&] { zip.ExtractToFile(0, Path("out"), false); }), 0x4180u);
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(QFileInfo::exists(ProgramTempDir() + "encrypt.tmp"));
}

// -------------------------------------------------------------------- Zip64

TEST_F(ZipArchive, Zip64EndRecordsFromTheEntryCountOn) {
  // One small folder entry again and again keeps the archives small and quick.
  QDir().mkpath(Path("many/d"));
  // 65,535 is 0xFFFF, the value that marks the count as held in the Zip64 record, so 65,534 is the
  // last count that does without it.
  for (int count : {65534, 65535}) {
    SCOPED_TRACE(count);
    const QString a = Path(QString("c%1.zip").arg(count));
    {
      TZipWrite zip(a, Path("many"), {}, 0, kBuf);
      // The writer takes the same folder again and again; equal names are not merged, so each call
      // adds one entry.
      for (int i = 0; i < count; ++i) zip.AddDir(Path("many/d"));
      zip.WriteDirectory();
    }
    const QStringList lines = Inspect(a);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(),
              QString("entries=%1 zip64end=%2").arg(count).arg(count == 65535 ? 1 : 0));
    TZipRead zip(a, {}, 0, 0);
    zip.ReadDirectory();
    EXPECT_EQ(int(zip.Directory().size()), count);
    // The last name shows that the reader got through the whole directory, not just to a count
    // that fits.
    EXPECT_EQ(zip.Filename(count - 1), "d/");
  }
  EXPECT_TRUE(RunTool("unzip", {"-tq", Path("c65535.zip")}).ok());
}

TEST_F(ZipArchive, Zip64LocalFieldJustAboveTheLargeFileSize) {
  // Sparse sources: nothing but zeros, deflated to a few megabytes.
  for (const char* n : {"below", "above"}) {
    QFile f(Path(QString("src/") + n));
    QDir().mkpath(Path("src"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The two sizes are 4,278,190,080 and one byte more. Both are still below 0xFFFFFFFF; the
    // border tested is the writer's own, not the limit of a 32-bit field.
    ASSERT_TRUE(f.resize(std::strcmp(n, "below") == 0 ? 0xFF000000LL : 0xFF000001LL));
  }
  const QString a = Path("big.zip");
  {
    TZipWrite zip(a, Path("src"), {}, 0, 0);
    zip.AddFile(Path("src/below"), true);
    zip.AddFile(Path("src/above"), true);
    zip.WriteDirectory();
  }
  // Walks from one local header to the next by the sizes in the headers themselves, so a wrong
  // compressed size would lose the second entry. When there is an extra field, the sizes are taken
  // from it, at 30 + name + 4 and 8 bytes further.
  const TPythonResult py = RunPython(
      "import struct,sys\n"
      "d=open(sys.argv[1],'rb').read()\n"
      "p=0\n"
      "while d[p:p+4]==b'PK\\x03\\x04':\n"
      "  v,=struct.unpack_from('<H',d,p+4); c,u,n,m=struct.unpack_from('<IIHH',d,p+18)\n"
      "  tag=struct.unpack_from('<H',d,p+30+n)[0] if m else 0\n"
      "  size=struct.unpack_from('<Q',d,p+34+n)[0] if m else u\n"
      "  csize=struct.unpack_from('<Q',d,p+42+n)[0] if m else c\n"
      "  print(v,'%x'%tag,size,d[p+30:p+30+n].decode())\n"
      "  p+=30+n+m+csize\n",
      {a});
  ASSERT_TRUE(py.ok()) << py.err.constData();
  // Version 20 without an extra field just below the border, version 45 with the Zip64 tag 1 just
  // above it.
  EXPECT_EQ(py.out, "20 0 4278190080 below\n45 1 4278190081 above\n");
  const QStringList lines = Inspect(a);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[1].startsWith("above|0|4278190081|"));
  TZipRead zip(a, {}, 0, 0);
  zip.ReadDirectory();
  EXPECT_EQ(zip.Directory()[1].Header.USize, 0xFF000001LL);
}

// ------------------------------------------------------------------- reader

TEST_F(ZipArchive, ArchivesOfOtherProgramsAreReadAndExtracted) {
  Put("src/a.txt", Text(40000));
  Put("src/sub/b.bin", Random(30000));
  Put("src/sub/empty", {});
  QDir().mkpath(Path("src/sub/none"));
  // Zipping "." from inside src gives names relative to it, which is what ExpectSameFiles needs to
  // find the source files.
  ASSERT_TRUE(RunTool("sh", {"-c", "cd " + Path("src") + " && zip -qr ../z.zip ."}).ok());
  ExpectSameFiles(Path("z.zip"), Path("src"), {}, 3);
  ASSERT_FALSE(SevenZip().isEmpty());
  ASSERT_TRUE(RunTool(SevenZip(), {"a", "-tzip", "-bd", Path("7.zip"), Path("src") + "/*"}).ok());
  ExpectSameFiles(Path("7.zip"), Path("src"), {}, 3);
  // ExpectSameFiles passes key mode 0 here, so the password alone must be enough to read entries
  // of AES-256.
  ASSERT_TRUE(RunTool(SevenZip(), {"a", "-tzip", "-bd", "-mem=AES256", "-pseven", Path("7aes.zip"),
                                   Path("src") + "/*"})
                  .ok());
  ExpectSameFiles(Path("7aes.zip"), Path("src"), "seven", 3);
  // force_zip64 gives an entry of only 30,000 bytes a Zip64 local field, and the last name is
  // stored with a backslash. Both are unusual forms that the reader has to take.
  const TPythonResult py = RunPython(
      "import sys,zipfile\n"
      "with zipfile.ZipFile(sys.argv[1],'w') as z:\n"
      "  z.write(sys.argv[2]+'/a.txt','a.txt',zipfile.ZIP_DEFLATED)\n"
      "  with z.open('sub/b.bin','w',force_zip64=True) as w: "
      "w.write(open(sys.argv[2]+'/sub/b.bin','rb').read())\n"
      "  z.writestr('sub\\\\empty','')\n",
      {Path("py.zip"), Path("src")});
  ASSERT_TRUE(py.ok()) << py.err.constData();
  ExpectSameFiles(Path("py.zip"), Path("src"), {}, 3);
  TZipRead zip(Path("py.zip"), {}, 0, 0);
  zip.ReadDirectory();
  EXPECT_EQ(zip.Filename(2), "sub/empty");  // a "\" of another program is a separator
}

TEST_F(ZipArchive, DamagedAndHostileArchivesFailCleanly) {
  Put("src/a.txt", Text(5000));
  {
    TZipWrite zip(Path("ok.zip"), Path("src"), {}, 0, kBuf);
    zip.AddFile(Path("src/a.txt"), true);
    zip.WriteDirectory();
  }
  const QByteArray good = ReadFile(Path("ok.zip"));
  // The end record's total 0xFFFF asks for a Zip64 locator that is not there.
  QByteArray noLocator = good;
  // The total of entries stands at offset 10 of the 22-byte end record, which is 12 bytes before
  // the end of the file.
  noLocator[good.size() - 12] = char(0xFF);
  noLocator[good.size() - 11] = char(0xFF);
  // The end record claims no entries, while its directory holds one.
  QByteArray noneClaimed = good;
  // Clearing the low bytes is enough, as the count was 1. The second one, 14 bytes before the end,
  // is the count for this disk.
  noneClaimed[good.size() - 12] = 0;
  noneClaimed[good.size() - 14] = 0;
  // Every claim the directory cannot hold fails as a damaged directory, never as an
  // archive of fewer entries (2^40 and 2^32 + 1 once read as 0 and 1 entries).
  const struct {
    const char* name;
    QByteArray bytes;
    std::uint32_t code;
  } cases[] = {{"truncated", good.left(good.size() - 5), 0x4120},
               {"no locator", noLocator, 0x4120},
               {"empty", QByteArray(), 0x4120},
               {"no entries claimed", noneClaimed, 0x4120},
               {"zip64 with the true count", WithZip64End(good, 1), 0},
               {"zip64 claims 2^40", WithZip64End(good, std::uint64_t(1) << 40), 0x4120},
               {"zip64 claims 2^32 + 1", WithZip64End(good, (std::uint64_t(1) << 32) + 1), 0x4120},
               {"zip64 claims none", WithZip64End(good, 0), 0x4120},
               {"zip64 claims two", WithZip64End(good, 2), 0x4120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put("bad.zip", c.bytes);
    TZipRead zip(Path("bad.zip"), {}, 0, 0);
    // Even an empty file can be opened, so the constructor succeeds in every case and the failure
    // has to come from reading the directory.
    EXPECT_EQ(ZipCode([&] { zip.ReadDirectory(); }), c.code);
  }
  // A file that is not there fails earlier, in the constructor.
  EXPECT_EQ(ZipCode([&] { TZipRead missing(Path("missing.zip"), {}, 0, 0); }), 0x4102u);
  {
    // The counterpart to "no entries claimed": here the directory is empty as well, so a count of
    // 0 is true and must be accepted.
    TZipWrite empty(Path("none.zip"), Path("src"), {}, 0, kBuf);
    empty.WriteDirectory();
  }
  TZipRead none(Path("none.zip"), {}, 0, 0);
  none.ReadDirectory();
  EXPECT_TRUE(none.IsEmpty());

  // Names that would leave the destination, and an entry that inflates beyond its
  // declared size.
  const TPythonResult py = RunPython(
      "import sys,zipfile,struct\n"
      "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED) as z:\n"
      "  z.writestr('../evil','x')\n"
      "  z.writestr('/abs','x')\n"
      "  z.writestr('C:/drive','x')\n"
      "  z.writestr('bomb',bytes(1000000))\n"
      "d=bytearray(open(sys.argv[1],'rb').read())\n"
      "i=d.rfind(b'PK\\x01\\x02'); struct.pack_into('<I',d,i+24,100)\n"
      "i=d.rfind(b'PK\\x03\\x04'); struct.pack_into('<I',d,i+22,100)\n"
      "open(sys.argv[1],'wb').write(d)\n",
      {Path("hostile.zip")});
  ASSERT_TRUE(py.ok()) << py.err.constData();
  // The script has set the declared size of "bomb", the last entry, to 100 in both its directory
  // entry and its local header, while the data inflate to 1,000,000 bytes.
  TZipRead zip(Path("hostile.zip"), {}, 0, 0);
  zip.ReadDirectory();
  ASSERT_EQ(zip.Directory().size(), 4u);
  // The drive prefix is gone from the name shown, but the entry is still refused below together
  // with "../evil" and "/abs".
  EXPECT_EQ(zip.Filename(2), "/drive");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ZipCode([&] { zip.ExtractToFile(i, Path("x"), false); }), 0x4121u);
  EXPECT_EQ(ZipCode([&] { zip.ExtractToFile(3, Path("bomb"), false); }), 0x4104u);
  // At most one byte beyond the declared 100 may reach the disk: enough to notice the excess,
  // without writing out the rest.
  EXPECT_LE(QFileInfo(Path("bomb")).size(), 101);
}

TEST(ZipEntryNames, OnlyNamesBelowTheDestinationAreSafe) {
  // Dots are refused only as a whole part between separators, so "a..b" and "..." pass while
  // "a/.." does not. Both kinds of slash count as separators, even mixed, and "C:a" is refused
  // although no slash follows the colon.
  const struct {
    const char* name;
    bool safe;
  } cases[] = {
      {"a/b.txt", true},   {"a..b", true},   {"...", true},    {"a/..b/c", true},
      {"a/b../c", true},   {".a/.b", true},  {"a/./b", true},  {"", false},
      {"..", false},       {"../a", false},  {"a/..", false},  {"a/../b", false},
      {"a\\..\\b", false}, {"..\\a", false}, {"a\\..", false}, {"a/..\\b", false},
      {"/a", false},       {"\\a", false},   {"C:a", false},   {"z:/a", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsSafeZipEntryName(QString::fromLatin1(c.name)), c.safe) << c.name;
}

TEST_F(ZipArchive, ExtractionReplacesAReadOnlyFileAndSetsTimeAndAttributes) {
  Put("src/a.txt", "new");
  ASSERT_EQ(chmod(QFile::encodeName(Path("src/a.txt")).constData(), 0444), 0);
  {
    TZipWrite zip(Path("t.zip"), Path("src"), {}, 0, kBuf);
    zip.AddFile(Path("src/a.txt"), true);
    zip.WriteDirectory();
  }
  Put("dest", "old contents");
  // The destination is read-only before the extraction, so simply opening it for writing would
  // fail for an ordinary user.
  ASSERT_EQ(chmod(QFile::encodeName(Path("dest")).constData(), 0444), 0);
  TZipRead zip(Path("t.zip"), {}, 0, 0);
  zip.ReadDirectory();
  ASSERT_EQ(ZipCode([&] { zip.ExtractToFile(0, Path("dest"), true); }), 0u);
  EXPECT_EQ(ReadFile(Path("dest")), QByteArray("new"));
  // Read-only again, as in the archive.
  EXPECT_FALSE(QFileInfo(Path("dest")).permissions() & QFileDevice::WriteOwner);
  // DOS times count in steps of two seconds, so both times are halved before they are compared.
  EXPECT_EQ(QFileInfo(Path("dest")).lastModified().toSecsSinceEpoch() / 2,
            QFileInfo(Path("src/a.txt")).lastModified().toSecsSinceEpoch() / 2);
  EXPECT_EQ(ZipCode([&] { zip.CompareToFile(0, Path("src/missing")); }), 0x410Eu);
  Put("other", "NEW");
  // "NEW" has the same length as the entry, so only the contents differ; "longer" below differs in
  // size and gets another code.
  EXPECT_EQ(ZipCode([&] { zip.CompareToFile(0, Path("other")); }), 0x411Eu);
  Put("longer", "newer");
  EXPECT_EQ(ZipCode([&] { zip.CompareToFile(0, Path("longer")); }), 0x4115u);
}

// A member of a Unix archiver gives its file its mode, never a wider one (set-user and
// set-group bits go: the owner is not kept); a member of another system, whose upper
// attribute half means nothing here, leaves the mode a new file gets. Small members are
// written in one go and large ones through a worker: both ways take the mode.
TEST_F(ZipArchive, ExtractedFilesTakeTheModesOfTheirMembers) {
  // The mode goes into the upper half of the external attributes. System 3 is Unix and 0 is DOS;
  // "bare" has permission bits without a file type, and "large" has 300,000 bytes to get past the
  // path for small members.
  const TPythonResult py = RunPython(
      "import sys,zipfile\n"
      "z=zipfile.ZipFile(sys.argv[1],'w')\n"
      "for name,system,mode,size in (('private',3,0o100600,5),('script',3,0o100755,5),\n"
      "    ('readonly',3,0o100444,5),('setuid',3,0o104755,5),('large',3,0o100640,300000),\n"
      "    ('bare',3,0o640,5),('dos',0,0o100777,5)):\n"
      "  i=zipfile.ZipInfo(name); i.create_system=system; i.external_attr=mode<<16\n"
      "  z.writestr(i, b'x'*size)\n",
      {Path("modes.zip")});
  ASSERT_TRUE(py.ok()) << py.err.constData();
  // The mode of a new file depends on the umask of the process, so it is measured with a probe
  // file instead of being assumed.
  const mode_t created = [this] {
    Put("probe", "x");
    struct stat st {};
    ::stat(QFile::encodeName(Path("probe")).constData(), &st);
    return st.st_mode & 07777;
  }();
  const struct {
    const char* name;
    mode_t mode;
  } cases[] = {{"private", 0600}, {"script", 0755}, {"readonly", 0444}, {"setuid", 0755},
               {"large", 0640},   {"bare", 0640},   {"dos", created}};
  TZipRead zip(Path("modes.zip"), {}, 0, 0);
  zip.ReadDirectory();
  for (int i = 0; i < int(zip.Directory().size()); ++i) {
    const QString out = Path("out-") + zip.Directory()[size_t(i)].Name;
    ASSERT_EQ(ZipCode([&] { zip.ExtractToFile(i, out, false); }), 0u) << i;
  }
  for (const auto& c : cases) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("out-") + c.name).constData(), &st), 0) << c.name;
    // For "setuid" the member says 4755 and the file must get 0755; the mask 07777 keeps the
    // special bits in view, so one left over would fail.
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
  }
}

// A file name that is not UTF-8 reads back as its bytes, also where the code-page tables
// would read them as other characters ("\x81" as u-umlaut): the archive marks it so.
TEST_F(ZipArchive, FileNameBytesReadBackAsTheyWere) {
  // The first two names are not valid UTF-8; the third is a proper UTF-8 name and the last plain
  // ASCII, so marked and unmarked names stand in one archive.
  const QByteArray names[] = {"old\x81-dos.txt", "bad\xffname.txt", "\xc3\xbc.txt", "plain.txt"};
  const QByteArray folder = QFile::encodeName(Path("src"));
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  {
    TZipWrite zip(Path("names.zip"), Path("src"), {}, 0, kBuf);
    for (const QByteArray& name : names) {
      const QByteArray path = folder + '/' + name;
      // The file is made with the system call because the name must reach the disk byte for byte.
      const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      ::close(fd);
      zip.AddFile(DecodeFileName(path), true);
    }
    zip.WriteDirectory();
  }
  EXPECT_TRUE(RunTool("unzip", {"-tq", Path("names.zip")}).ok());
  TZipRead zip(Path("names.zip"), {}, 0, 0);
  zip.ReadDirectory();
  ASSERT_EQ(zip.Directory().size(), std::size(names));
  // The decoded name is turned back into bytes before the comparison, so the whole way through
  // DecodeFileName, the archive and EncodeFileName is covered.
  for (size_t i = 0; i < std::size(names); ++i)
    EXPECT_EQ(EncodeFileName(zip.Directory()[i].Name), names[i]) << names[i].toHex().constData();
  // Names Qt cannot give back: the temporary folder could not remove them.
  for (const QByteArray& name : names) ::unlink((folder + '/' + name).constData());
}

// A small member is read and checked before any file is made: a corrupt one leaves the
// destination as it was (nothing where there was nothing), and a name held by a link is
// replaced by the file, never written through.
TEST_F(ZipArchive, SmallMembersLeaveNothingOnFailureAndReplaceLinks) {
  // The entries are stored, so the text can be found and changed in the file. The replacement has
  // the same length, which keeps all offsets valid and breaks nothing but the CRC.
  const TPythonResult py = RunPython(
      "import sys,zipfile\n"
      "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_STORED) as z:\n"
      "  z.writestr('good','fresh contents')\n"
      "  z.writestr('bad','data that will not match its CRC')\n"
      "d=open(sys.argv[1],'rb').read().replace(b'will not',b'WILL NOT')\n"
      "open(sys.argv[1],'wb').write(d)\n",
      {Path("t.zip")});
  ASSERT_TRUE(py.ok()) << py.err.constData();
  TZipRead zip(Path("t.zip"), {}, 0, 0);
  zip.ReadDirectory();
  // What holds each destination name before the extraction.
  enum class THeld { kNothing, kFile, kLink, kDanglingLink };
  const struct {
    const char* name;
    THeld held;
  } cases[] = {{"none", THeld::kNothing},
               {"file", THeld::kFile},
               {"link", THeld::kLink},
               {"dangling", THeld::kDanglingLink}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = Path(QString("out-%1").arg(c.name));
    QDir().mkpath(folder);
    const QString target = Put(QString("outside-%1/target").arg(c.name), "outside");
    for (const char* member : {"bad", "good"}) {
      const QByteArray d = QFile::encodeName(folder + '/' + member);
      // "nowhere" is a relative target, so a write through the dangling link would create that
      // file in the folder itself; the last check looks for it there.
      const QByteArray linked =
          c.held == THeld::kLink ? QFile::encodeName(target) : QByteArray("nowhere");
      if (c.held == THeld::kFile) {
        Put(QString("out-%1/%2").arg(c.name, member), "old");
      } else if (c.held != THeld::kNothing) {
        ASSERT_EQ(symlink(linked.constData(), d.constData()), 0);
      }
    }
    // QDir::System is needed for the list to include dangling links. Without it a link that was
    // removed would go unnoticed.
    const QStringList before =
        QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
    EXPECT_EQ(ZipCode([&] { zip.ExtractToFile(1, folder + "/bad", false); }), 0x4104u);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), before);
    const QFileInfo bad(folder + "/bad");
    if (c.held == THeld::kFile) {
      EXPECT_EQ(ReadFile(folder + "/bad"), QByteArray("old"));
    }
    // The listing compares names only; this tells whether the name is still a link and not a file
    // put in its place.
    EXPECT_EQ(bad.isSymLink(), c.held == THeld::kLink || c.held == THeld::kDanglingLink);

    ASSERT_EQ(ZipCode([&] { zip.ExtractToFile(0, folder + "/good", false); }), 0u);
    const QFileInfo good(folder + "/good");
    EXPECT_FALSE(good.isSymLink());
    EXPECT_EQ(ReadFile(folder + "/good"), QByteArray("fresh contents"));
    // Had the new contents gone through the link, they would stand in the target now.
    EXPECT_EQ(ReadFile(target), QByteArray("outside"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/nowhere"));
  }
}

// Extraction writes to the archive-attribute store only where it has to: a member with
// the archive bit over a file whose bit was cleared takes that record away, so that the
// new file reads as changed although it has the old one's size and time.
TEST_F(ZipArchive, ExtractedFilesCarryTheArchiveBitOfTheirMembers) {
  Put("src/a.txt", "alpha");
  Put("src/b.txt", "beta");
  {
    TZipWrite zip(Path("t.zip"), Path("src"), {}, 0, kBuf);
    zip.AddFile(Path("src/a.txt"), true);
    zip.AddFile(Path("src/b.txt"), true);
    zip.WriteDirectory();
  }
  QDir().mkpath(Path("out"));
  const auto archiveBit = [this](const char* name) {
    return (ExtFileGetAttr(RealFileSystem(), Path(name), false) & kFileAttributeArchive) != 0;
  };
  // Opens the archive anew for each extraction and first makes sure that the member has the
  // archive bit, without which the checks after it would prove nothing.
  const auto extract = [this](int index, const char* name, bool reset) {
    TZipRead zip(Path("t.zip"), {}, 0, 0);
    zip.ReadDirectory();
    ASSERT_EQ(zip.Directory()[size_t(index)].Header.Attr & kFileAttributeArchive,
              kFileAttributeArchive);
    ASSERT_EQ(ZipCode([&] { zip.ExtractToFile(index, Path(name), reset); }), 0u);
  };
  extract(0, "out/a.txt", false);
  EXPECT_TRUE(archiveBit("out/a.txt"));
  // Clears the bit as a backup would, so that the next extraction meets a file whose bit is
  // recorded as cleared.
  ASSERT_EQ(
      ExtChangeFileAttr(RealFileSystem(), Path("out/a.txt"), kFileAttributeArchive, true, false),
      0u);
  ASSERT_FALSE(archiveBit("out/a.txt"));
  extract(0, "out/a.txt", false);
  EXPECT_TRUE(archiveBit("out/a.txt"));
  // With reset the bit is cleared after the extraction although the member has it; the same member
  // without reset then brings it back over the cleared file.
  extract(1, "out/b.txt", true);
  EXPECT_FALSE(archiveBit("out/b.txt"));
  extract(1, "out/b.txt", false);
  EXPECT_TRUE(archiveBit("out/b.txt"));
}

}  // namespace
