#include "engine/zip_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"

namespace {

// Writes a zip of one stored entry whose local and central headers are built from the
// JSON object in argv[2]: "repeat" copies of the name as data, and fields of "local" and
// "central" (flag, method, csize, usize; "extra": a local extra field of that many
// bytes) that replace the true values.
constexpr const char* kOneEntryZip = R"(
import json, struct, sys, zlib
out, spec = sys.argv[1], json.loads(sys.argv[2])
name = b'member.txt'
data = name * spec.get('repeat', 1)
true = dict(flag=0, method=0, crc=zlib.crc32(data), csize=len(data), usize=len(data), extra=0)
local = dict(true, **spec.get('local', {}))
central = dict(true, **spec.get('central', {}))
extra = struct.pack('<HH', 0xCAFE, local['extra'] - 4) + bytes(local['extra'] - 4) if local['extra'] else b''
head = struct.pack('<IHHHIIIIHH', 0x04034B50, 20, local['flag'], local['method'], 0x5A210000,
                   local['crc'], local['csize'], local['usize'], len(name), len(extra)) + name + extra
body = head + data
cd = struct.pack('<IHHHHIIIIHHHHHII', 0x02014B50, 20, 20, central['flag'], central['method'],
                 0x5A210000, central['crc'], central['csize'], central['usize'], len(name), 0, 0,
                 0, 0, 0x20, 0) + name
end = struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, 1, 1, len(cd), len(body), 0)
open(out, 'wb').write(body + cd + end)
)";

TEST(ZipRead, LocalHeaderMustAgreeWithTheDirectoryAndHoldItsData) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
  // 0x4108: the local header disagrees; 0x4104: the archive ends inside the entry.
  const struct {
    const char* name;
    const char* spec;
    std::uint32_t code;
  } cases[] = {
      {"agrees", R"({})", 0},
      {"agrees, large", R"({"repeat": 7000})", 0},
      {"sizes after the data",
       R"({"local": {"flag": 8, "crc": 0, "csize": 0, "usize": 0}, "central": {"flag": 8}})", 0},
      {"local extra field longer than the read margin", R"({"local": {"extra": 300}})", 0},
      {"compressed size", R"({"local": {"csize": 9}})", 0x4108},
      {"size", R"({"local": {"usize": 11}})", 0x4108},
      {"method", R"({"local": {"method": 8}})", 0x4108},
      {"encryption", R"({"local": {"flag": 1}})", 0x4108},
      {"compressed size, large", R"({"repeat": 7000, "local": {"csize": 69999}})", 0x4108},
      {"data beyond the end",
       R"({"local": {"flag": 8}, "central": {"flag": 8, "csize": 60000, "usize": 60000}})", 0x4104},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    const TPythonResult py = RunPython(kOneEntryZip, {archive, c.spec});
    ASSERT_TRUE(py.ok()) << py.err.constData();
    TZipRead zip(archive, {}, 0, 0);
    zip.ReadDirectory();
    const QString out = dir.filePath(QStringLiteral("out/") + c.name);
    QFile::remove(out);
    std::uint32_t code = 0;
    try {
      zip.ExtractToFile(0, out, false);
    } catch (const EZipError& e) {
      code = e.ZipError();
    }
    EXPECT_EQ(code, c.code);
    QFile written(out);
    if (c.code != 0) {
      EXPECT_FALSE(written.exists());
      continue;
    }
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const int repeat = QByteArray(c.spec).contains("7000") ? 7000 : 1;
    EXPECT_EQ(written.readAll(), QByteArray("member.txt").repeated(repeat));
  }
}

// Reads that go on from the last one, jump back or far ahead, cross the window's end or
// reach the end of the file each give exactly the file's bytes there.
TEST(ReadAhead, GivesTheFilesBytesWhereverReadsGo) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  constexpr qint64 kW = TReadAhead::kWindow;
  QByteArray content(3 * kW + 777, Qt::Uninitialized);
  for (qsizetype i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7919) >> 3);
  const QString path = dir.filePath(QStringLiteral("data"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(content), content.size());
  file.close();
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const qint64 size = content.size();
  const struct {
    const char* name;
    qint64 offset;
    qint64 count;
  } reads[] = {
      {"first", 0, 100},
      {"on from it", 100, 300},
      {"inside the window", 50, 20},
      {"after a gap", 900, 64},
      {"across the window's end", kW - 10, 100},
      {"larger than a window", kW + 500, kW + 3},
      {"back to the start", 0, 10},
      {"far ahead", 2 * kW + 5, 40},
      {"up to the end", size - 50, 50},
      {"past the end", size - 10, 100},
      {"inside the last window", size - 30, 5},
      {"at the end", size, 10},
      {"beyond the end", size + 10, 10},
      {"back again", 123, 456},
  };
  TReadAhead ahead;
  for (const auto& r : reads) {
    SCOPED_TRACE(r.name);
    QByteArray got(r.count, '\xEE');
    const qint64 n = ahead.Read(fd, got.data(), r.count, r.offset);
    const QByteArray want = r.offset >= size ? QByteArray() : content.mid(r.offset, r.count);
    ASSERT_EQ(n, want.size());
    EXPECT_TRUE(got.left(n) == want);
  }
  ::close(fd);
  char byte = 0;
  EXPECT_EQ(ahead.Read(-1, &byte, 1, 1 << 30), -1);
}

// Many small entries, extracted in their order, backwards and every third, come back as
// they were stored, whichever window each one's bytes are read through.
TEST(ZipRead, SmallEntriesExtractInAnyOrder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString archive = dir.filePath(QStringLiteral("many.zip"));
  // 600 entries of 1-3 KiB, stored or deflated, some with an extra field, over several
  // windows of the archive.
  const TPythonResult py = RunPython(
      "import os, random, sys, zipfile\n"
      "rnd = random.Random(5)\n"
      "src = sys.argv[2]\n"
      "os.makedirs(src)\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "  for i in range(600):\n"
      "    data = rnd.randbytes(rnd.randint(1000, 3000)) if i % 2 else b'text %d ' % i * "
      "rnd.randint(1, 300)\n"
      "    open(os.path.join(src, 'f%03d' % i), 'wb').write(data)\n"
      "    info = zipfile.ZipInfo('d/f%03d' % i, (2020, 1, 1, 0, 0, 0))\n"
      "    info.compress_type = zipfile.ZIP_DEFLATED if i % 3 else zipfile.ZIP_STORED\n"
      "    if i % 5 == 0: info.extra = b'\\xfe\\xca' + bytes([96, 0]) + bytes(96)\n"
      "    z.writestr(info, data)\n",
      {archive, dir.filePath(QStringLiteral("src"))});
  ASSERT_TRUE(py.ok()) << py.err.constData();
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
  TZipRead zip(archive, {}, 0, 0);
  zip.ReadDirectory();
  const int count = int(zip.Directory().size());
  ASSERT_EQ(count, 600);
  const auto expectSame = [&](int index) {
    const QString name = zip.Filename(index).mid(2);
    const QString out = dir.filePath(QStringLiteral("out/") + name);
    QFile::remove(out);
    zip.ExtractToFile(index, out, false);
    QFile written(out), source(dir.filePath(QStringLiteral("src/") + name));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly))
        << name.toStdString();
    EXPECT_TRUE(written.readAll() == source.readAll()) << name.toStdString();
  };
  for (int i = 0; i < count; ++i) expectSame(i);
  for (int i = count - 1; i >= 0; --i) expectSame(i);
  for (int i = 0; i < count; i += 3) expectSame(i);
}

}  // namespace
