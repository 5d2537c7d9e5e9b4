/*
 * Checks the header's bytes, how they are read back and the data size worked out from them, all on
 * files held in memory. Encrypted puts a chosen header before an encrypted stream, and the tests
 * compare what the readers report with that choice. The mode in the header and the mode used to
 * encrypt have to agree, as the salt's length follows from it.
 */
#include "engine/enc_format.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "engine/encryption.h"
#include "engine/gz_format.h"
#include "platform/testing/qt_printers.h"

namespace {

QByteArray Encrypted(const QByteArray& header, const QByteArray& data, int mode) {
  TEncryption crypt("pw", mode, 1000);
  QBuffer in, out;
  in.setData(data);
  in.open(QIODevice::ReadOnly);
  out.open(QIODevice::WriteOnly);
  out.write(header);
  EXPECT_EQ(crypt.EncryptStreamEx(in, out, false), TOpResult::orOk);
  return out.data();
}

TEST(EncFormat, HeaderBytesForEachKeyMode) {
  // 1700000000 is 0x6553F100, stored low byte first as 00 f1 53 65. The flag byte is 0x43 + 8 =
  // 0x4b for mode 1 and 0x43 + 24 = 0x5b for mode 3.
  EXPECT_EQ(EncHeaderBytes(1, 1700000000, 0x21).toHex(), QByteArray("5158454b00f153652100"));
  EXPECT_EQ(EncHeaderBytes(3, 1700000000, 0x0001).toHex(), QByteArray("5158455b00f153650100"));
}

TEST(EncFormat, ReadsLongShortAndMissingHeaders) {
  const QByteArray data = "attributes and time travel with the file";
  const struct {
    const char* what;
    QByteArray file;
    bool ok;
    int keyMode;
    TEncHeader header;
    qint64 bodyStart;
  } cases[] = {
      {"long",
       Encrypted(EncHeaderBytes(2, 1234, 0x21), data, 2),
       true,
       2,
       {0x53455851, 1234, 0x21, 10},
       10},
      {"short",
       Encrypted(QByteArray("QXE\x52", 4), data, 2),
       true,
       2,
       {0x52455851, 0, 0xFFFF, 4},
       4},
      {"bare stream", Encrypted({}, data, 3), true, 0, {0, 0, 0xFFFF, 0}, 0},
      // Bit 2 set: not our header, read as a bare stream.
      {"foreign flags",
       QByteArray("QXE\x47", 4) + QByteArray(30, 'x'),
       true,
       0,
       {0, 0, 0xFFFF, 0},
       0},
      {"cut", QByteArray("QX", 2), false, 0, {}, -1},
  };
  for (const auto& c : cases) {
    QBuffer in;
    in.setData(c.file);
    in.open(QIODevice::ReadOnly);
    // Starts at a value that no case expects: a bare stream passes only if ReadEncHeader itself
    // sets 0.
    int keyMode = -1;
    TEncHeader h;
    EXPECT_EQ(ReadEncHeader(in, keyMode, h), c.ok) << c.what;
    if (!c.ok) continue;
    EXPECT_EQ(keyMode, c.keyMode) << c.what;
    EXPECT_EQ(h.Magic, c.header.Magic) << c.what;
    EXPECT_EQ(h.Time, c.header.Time) << c.what;
    EXPECT_EQ(h.Attr, c.header.Attr) << c.what;
    EXPECT_EQ(h.Size, c.header.Size) << c.what;
    EXPECT_EQ(in.pos(), c.bodyStart) << c.what;
  }
}

TEST(EncFormat, FileInfoCountsTheHeaderThatIsThere) {
  const QByteArray data(777, 'd');
  // The same 777 bytes behind 10 and 4 bytes of header: 0x4a is mode 1 with bit 0 clear.
  // Subtracting a fixed 10 would give 771 for the second file.
  for (const QByteArray& header : {EncHeaderBytes(1, 99, 0x20), QByteArray("QXE\x4a", 4)}) {
    QBuffer in;
    in.setData(Encrypted(header, data, 1));
    in.open(QIODevice::ReadOnly);
    TGzFileInfo info;
    info.Filename = "kept";
    ASSERT_TRUE(ReadEncFileInfo(in, info));
    EXPECT_EQ(info.USize, data.size()) << header.size();
    EXPECT_EQ(info.Filename, "kept");
  }
  QBuffer bare;
  bare.setData(Encrypted({}, data, 1));
  bare.open(QIODevice::ReadOnly);
  TGzFileInfo info;
  EXPECT_FALSE(ReadEncFileInfo(bare, info));
}

}  // namespace
