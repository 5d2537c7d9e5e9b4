#include "engine/zip_read.h"

#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
      {"sizes after the data", R"({"local": {"flag": 8, "crc": 0, "csize": 0, "usize": 0}, "central": {"flag": 8}})", 0},
      {"local extra field longer than the read margin", R"({"local": {"extra": 300}})", 0},
      {"compressed size", R"({"local": {"csize": 9}})", 0x4108},
      {"size", R"({"local": {"usize": 11}})", 0x4108},
      {"method", R"({"local": {"method": 8}})", 0x4108},
      {"encryption", R"({"local": {"flag": 1}})", 0x4108},
      {"compressed size, large", R"({"repeat": 7000, "local": {"csize": 69999}})", 0x4108},
      {"data beyond the end", R"({"local": {"flag": 8}, "central": {"flag": 8, "csize": 60000, "usize": 60000}})",
       0x4104},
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

}  // namespace
