/*
 * Tests the gzip header and trailer routines by comparing exact header bytes, reading back files
 * built here, reading one made by the gzip tool, and feeding in damaged headers and unsafe names.
 * MakeGz assembles a complete file in memory, and ReadHeader runs the reader over such bytes and
 * gathers its outputs in a THeader for the tests to compare. The writer must go first with the
 * header, then the body, then the trailer, because the sizes are known only at the end.
 */
#include "engine/gz_format.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>

#include "engine/compression_stream.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "platform/testing/test_files.h"

namespace {

constexpr std::uint32_t kTime = 1700000000;  // 00 F1 53 65

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// Low byte first, as the header stores its sizes: 70000 is 0x11170 and gives 70 11 01 00 00 00 00
// 00.
QByteArray Le64(qint64 v) {
  QByteArray b(8, '\0');
  for (int i = 0; i < 8; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
  return b;
}

// A whole gzip file put together from the header and trailer routines around a raw
// deflate body.
QByteArray MakeGz(const QByteArray& data, const QString& name) {
  QBuffer out;
  out.open(QIODevice::ReadWrite);
  QString message;
  EXPECT_EQ(WriteGzHeader(out, name, -1, kTime, message), 0u);
  const qint64 bodyStart = out.pos();
  QBuffer deflated;
  deflated.open(QIODevice::ReadWrite);
  {
    // The negative window size asks zlib for raw deflate, since the gzip header and trailer around
    // it are written separately.
    TZCompressionStream z(deflated, TZCompressionLevel::zcDefault, -15);
    z.Write(data.constData(), data.size());
    z.Finish();
  }
  out.write(deflated.data());
  const std::uint32_t crc =
      crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size()));
  // The body length is worked out before the call, so it does not include the trailer.
  EXPECT_EQ(WriteGzTrailer(out, crc, data.size(), out.pos() - bodyStart, message), 0u);
  // Patching the sizes moves the position back to offset 16; this checks that it returned to the
  // end.
  EXPECT_EQ(out.pos(), out.size());
  return out.data();
}

// The result code, sizes and key mode start at values the tests never expect, so an output left
// unset shows up.
struct THeader {
  std::uint32_t rc = 99;
  QString name;
  std::uint32_t time = 0;
  qint64 uSize = -1, cSize = -1;
  int keyMode = 99;
  qint64 bodyStart = -1;
};

THeader ReadHeader(const QByteArray& file) {
  QBuffer in;
  in.setData(file);
  in.open(QIODevice::ReadOnly);
  THeader h;
  h.rc = ReadGzHeader(in, h.name, h.time, h.uSize, h.cSize, h.keyMode);
  h.bodyStart = in.pos();
  return h;
}

// Key mode 3 turns FLG 0c into 2c and XLEN from 14 (20) into 1a (26), for the six bytes 51 58 02
// 00 03 00. The sizes stay zero until the trailer step.
TEST(GzFormat, HeaderBytesForAFixedNameAndTime) {
  const struct {
    QString name;
    int keyMode;
    QByteArray bytes;
  } cases[] = {
      {"hello.txt", -1,
       Hex("1f8b080c00f153650000"
           "1400"
           "0100"
           "1000"
           "00000000000000000000000000000000"
           "68656c6c6f2e74787400")},
      {"hello.txt", 3,
       Hex("1f8b082c00f153650000"
           "1a00"
           "0100"
           "1000"
           "00000000000000000000000000000000"
           "5158"
           "0200"
           "0300"
           "68656c6c6f2e74787400")},
      // No name: no FNAME flag and no terminating zero.
      {"", -1,
       Hex("1f8b080400f153650000"
           "1400"
           "0100"
           "1000"
           "00000000000000000000000000000000")},
      // Every character fits Latin-1: stored so, OS 0.
      {QString::fromUtf8("M\xc3\xbc.c"), -1,
       Hex("1f8b080c00f153650000"
           "1400"
           "0100"
           "1000"
           "00000000000000000000000000000000"
           "4dfc2e6300")},
      // Cyrillic: UTF-8 with OS 11.
      {QString::fromUtf8("\xd0\xaf.c"), -1,
       Hex("1f8b080c00f15365000b"
           "1400"
           "0100"
           "1000"
           "00000000000000000000000000000000"
           "d0af2e6300")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GzHeaderBytes(c.name, c.keyMode, kTime).toHex(), c.bytes.toHex())
        << c.name.toStdString();
}

TEST(GzFormat, TrailerPatchesBothSizesIntoTheHeader) {
  // 70000 does not fit in 16 bits, so a size cut to two bytes would be noticed.
  const QByteArray file = MakeGz(QByteArray(70000, 'a'), "a");
  const qint64 body = file.size() - 34 - 8;  // header of 32 + "a\0", trailer of 8
  EXPECT_EQ(file.mid(16, 8), Le64(body));
  EXPECT_EQ(file.mid(24, 8), Le64(70000));
  EXPECT_EQ(file.right(4), Hex("70110100"));
  const THeader h = ReadHeader(file);
  EXPECT_EQ(h.rc, 0u);
  EXPECT_EQ(h.cSize, body);
  EXPECT_EQ(h.uSize, 70000);
  EXPECT_EQ(h.bodyStart, 34);
}

TEST(GzFormat, ReadsAForeignGzipFile) {
  TScratchDir dir;
  const QString path = dir.path() + "/report.txt";
  const QByteArray data = QByteArray("line\n").repeated(1000);
  ASSERT_TRUE(WriteTestFile(path, data));
  // A fixed time in whole seconds makes the MTIME that gzip stores predictable.
  ASSERT_TRUE(RunTool("touch", {"-d", "@1600000000", path}).ok());
  const TToolResult gz = RunTool("gzip", {"-N", "-c", path});
  ASSERT_TRUE(gz.ok());
  const THeader h = ReadHeader(gz.out);
  EXPECT_EQ(h.rc, 0u);
  EXPECT_EQ(h.name, "report.txt");
  EXPECT_EQ(h.time, 1600000000u);
  EXPECT_EQ(h.keyMode, -1);
  EXPECT_EQ(h.uSize, data.size());                      // from ISIZE
  EXPECT_EQ(h.cSize, gz.out.size() - h.bodyStart - 8);  // from the file's length
  // The position is back at the body after ISIZE was read.
  EXPECT_EQ(h.bodyStart, 10 + QByteArray("report.txt").size() + 1);

  QBuffer in;
  in.setData(gz.out);
  in.open(QIODevice::ReadOnly);
  TGzFileInfo info;
  ASSERT_TRUE(ReadGzFileInfo(in, info));
  EXPECT_EQ(info.Count, 1);
  EXPECT_EQ(info.Attr, 0xFFFF);
  EXPECT_FALSE(info.Encrypted);
  EXPECT_EQ(info.EncMode, -1);
}

TEST(GzFormat, RefusesBadHeadersAndNamesThatLeaveTheFolder) {
  const QByteArray good = MakeGz("abc", "abc.txt");
  QByteArray overrun = good;
  // Offset 14 is the low byte of the sub-field length: it now claims 32 bytes, while XLEN 20
  // leaves 16 after the sub-field's own 4.
  overrun[14] = 0x20;  // the size sub-field claims more than the extra field holds
  QByteArray dotted = GzHeaderBytes("x", -1, kTime);
  // Drops "x" and its zero but keeps the name flag, so each case below can append a name that the
  // writer did not produce.
  dotted.chop(2);
  const struct {
    const char* what;
    QByteArray file;
    std::uint32_t rc;
    QString name;
  } cases[] = {
      {"good", good, 0, "abc.txt"},
      {"not gzip", QByteArray("PK\x03\x04 and more bytes"), 8, ""},
      {"empty", {}, 4, ""},
      {"cut in the header", good.left(20), 4, ""},
      {"sub-field beyond the extra field", overrun, 8, ""},
      {"parent folder", dotted + QByteArray("..\0", 3) + QByteArray(8, '\0'), 0, ""},
      {"path", dotted + QByteArray("../../etc/x\0", 12) + QByteArray(8, '\0'), 0, ""},
      {"absolute", dotted + QByteArray("/etc/x\0", 7) + QByteArray(8, '\0'), 0, ""},
      {"drive", dotted + QByteArray("C:x\0", 4) + QByteArray(8, '\0'), 0, ""},
  };
  // A refused name is not a header error: the code stays 0 and only the name comes back empty.
  for (const auto& c : cases) {
    const THeader h = ReadHeader(c.file);
    EXPECT_EQ(h.rc, c.rc) << c.what;
    EXPECT_EQ(h.name, c.name) << c.what;
  }
}

}  // namespace
