#include "engine/zip_format.h"

#include "engine/compression_stream.h"
#include "engine/encryption.h"
#include "engine/zip_names.h"
#include "tests/support/peer_tool.h"
#include "tests/support/python_runner.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_files.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

TEST(ZipNames, CodePageRuleAndTables) {
  const struct {
    QString name;
    bool utf8;
    QByteArray stored;
  } cases[] = {
      {"plain.txt", false, "plain.txt"},
      {QString::fromUtf8("\xc3\x9c" "bung.txt"), false, Hex("9a62756e672e747874")},  // U-umlaut
      {QString::fromUtf8("\xc3\x9f"), false, Hex("e1")},                                // sharp s
      {QString::fromUtf8("\xc3\xa1.txt"), true, Hex("c3a12e747874")},                   // a-acute
      {QString::fromUtf8("\xc2\xa7 1"), true, Hex("c2a72031")},                         // section sign
      {QString::fromUtf8("\xe2\x82\xac"), true, Hex("e282ac")},                         // euro sign
      {QString::fromUtf8("\xc2\x80"), true, Hex("c280")},                               // C1 control
  };
  for (const auto& c : cases) {
    bool utf8 = !c.utf8;
    EXPECT_EQ(EncodeZipName(c.name, utf8), c.stored) << c.name.toStdString();
    EXPECT_EQ(utf8, c.utf8) << c.name.toStdString();
    EXPECT_EQ(IsOemCompatible(c.name), !c.utf8) << c.name.toStdString();
    EXPECT_EQ(DecodeZipName(c.stored, c.utf8 ? kZipFlagUtf8 : 0), c.name);
  }
  // Old DOS names: the section sign and pilcrow codes below 0x20, the box-drawing
  // characters that have no Windows counterpart, and "\" separators.
  EXPECT_EQ(OemToAnsiName(Hex("1514b3c4")), Hex("a7b6a6d7"));
  EXPECT_EQ(DecodeZipName(Hex("615c62"), 0), "a/b");
}

// A whole single-file zip put together from the record routines.
QByteArray MakeZip(const QString& name, const QByteArray& data, bool deflate, TEncryption* crypt) {
  TSingleZipEntry e;
  e.Name = EncodeZipName(name, e.Utf8);
  e.DosTime = 0x5A2B6C3D;
  e.Attr = 0x20;
  e.KeyMode = crypt ? crypt->KeyMode() : 0;
  e.Deflated = crypt ? !data.isEmpty() : deflate;
  e.USize = data.size();
  e.Crc = e.IsAe2() ? 0 : crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
  QBuffer out;
  out.open(QIODevice::ReadWrite);
  out.write(ZipLocalHeaderBytes(e));
  const qint64 start = out.pos();
  QBuffer plain;
  plain.open(QIODevice::ReadWrite);
  if (e.Deflated) {
    TZCompressionStream z(plain, TZCompressionLevel::zcDefault, -15);
    z.Write(data.constData(), data.size());
    z.Finish();
  } else {
    plain.write(data);
  }
  plain.seek(0);
  if (crypt)
    EXPECT_EQ(crypt->EncryptStreamEx(plain, out, false), TOpResult::orOk);
  else
    out.write(plain.data());
  e.CSize = out.pos() - start;
  QString message;
  EXPECT_EQ(PatchZipLocalHeader(out, e, message), 0u);
  EXPECT_EQ(out.pos(), out.size());
  out.write(ZipDirectoryBytes(e, out.pos()));
  return out.data();
}

TEST(ZipFormat, RecordBytesOfASmallStoredFile) {
  const QByteArray zip = MakeZip("a.txt", "hello\n", false, nullptr);
  const QByteArray expected = Hex(
      "504b0304" "1400" "8000" "0000" "3d6c2b5a" "20303a36" "06000000" "06000000" "0500" "0000"
      "612e747874" "68656c6c6f0a"
      "504b0102" "1400" "1400" "8000" "0000" "3d6c2b5a" "20303a36" "06000000" "06000000" "0500"
      "0000" "0000" "0000" "0000" "20000000" "00000000" "612e747874"
      "504b0506" "0000" "0000" "0100" "0100" "33000000" "29000000" "0000");
  EXPECT_EQ(zip.toHex(), expected.toHex());
}

TEST(ZipFormat, LargeAndEncryptedRecords) {
  TSingleZipEntry e;
  e.Name = "big";
  e.Large = true;
  e.Deflated = true;
  e.USize = 0xFF000001LL;
  EXPECT_EQ(ZipLocalHeaderBytes(e).toHex(),
            Hex("504b0304" "2d00" "8200" "0800" "00000000" "00000000" "ffffffff" "ffffffff" "0300"
                "1400" "626967" "0100" "1000" "0000000000000000" "0000000000000000").toHex());
  // Central header: only sizes of 4 GiB or more move to the Zip64 field; a directory
  // that ends beyond 4 GiB brings the Zip64 end record and locator.
  e.USize = 0x100000005LL;
  e.CSize = 0xFF000010LL;
  const QByteArray dir = ZipDirectoryBytes(e, 0x100000000LL);
  EXPECT_EQ(dir.mid(20, 8).toHex(), Hex("10 00 00 ff ff ff ff ff").toHex());  // csize, usize
  EXPECT_EQ(dir.mid(49, 12).toHex(), Hex("0100 0800 0500000001000000").toHex());
  EXPECT_EQ(dir.mid(61, 4).toHex(), Hex("504b0606").toHex());
  EXPECT_EQ(dir.right(22).toHex(),
            Hex("504b0506 0000 0000 0100 0100 3d000000 ffffffff 0000").toHex());

  TSingleZipEntry aes;
  aes.Name = "s";
  aes.KeyMode = 3;
  aes.Deflated = true;
  aes.USize = 19;  // AE-2
  EXPECT_EQ(ZipLocalHeaderBytes(aes).mid(4, 6).toHex(), Hex("3300 8100 6300").toHex());
  EXPECT_EQ(ZipLocalHeaderBytes(aes).right(11).toHex(), Hex("0199 0700 0200 4145 03 0800").toHex());
  aes.USize = 20;  // AE-1
  EXPECT_EQ(ZipLocalHeaderBytes(aes).right(11).toHex(), Hex("0199 0700 0100 4145 03 0800").toHex());
}

TEST(ZipFormat, StandardReadersAcceptWhatWeFrame) {
  TScratchDir dir;
  const QString path = dir.path() + "/f.zip";
  const QByteArray text = QByteArray("zip me, zip me not\n").repeated(2000);
  const QString script = QStringLiteral(
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "[i] = z.infolist()\n"
      "sys.stdout.buffer.write(i.filename.encode() + b'|' + z.read(i))\n");
  const struct {
    QString name;
    QByteArray data;
    bool deflate;
  } cases[] = {{"stored.txt", text, false},
               {"deflated.txt", text, true},
               {"empty", {}, false},
               {QString::fromUtf8("\xc3\x9c" "ber.txt"), "x", true},
               {QString::fromUtf8("\xd0\x96.txt"), "y", true}};
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteTestFile(path, MakeZip(c.name, c.data, c.deflate, nullptr)));
    const TToolResult t = RunTool("unzip", {"-t", path});
    EXPECT_TRUE(t.ok()) << c.name.toStdString() << t.out.constData();
    const TPythonResult py = RunPython(script, {path});
    ASSERT_TRUE(py.ok()) << py.err.constData();
    EXPECT_EQ(py.out, c.name.toUtf8() + '|' + c.data);

    QBuffer in;
    in.setData(MakeZip(c.name, c.data, c.deflate, nullptr));
    in.open(QIODevice::ReadOnly);
    EXPECT_EQ(GetZipEntryCount(in), 1);
    TZipFileInfo info;
    ASSERT_TRUE(ReadZipLocalHeader(in, info));
    EXPECT_EQ(info.Filename, c.name);
    EXPECT_EQ(info.USize, c.data.size());
    EXPECT_EQ(info.Flag & kZipFlagSingleFile, kZipFlagSingleFile);
    bool utf8 = false;
    EXPECT_EQ(in.pos(), 30 + EncodeZipName(c.name, utf8).size());
  }
}

TEST(ZipFormat, EncryptedEntriesPassAnIndependentTester) {
  const QString sevenZip = FindTool({"7z", "7zz"});
  ASSERT_FALSE(sevenZip.isEmpty()) << "7z is not installed";
  TScratchDir dir;
  const QString path = dir.path() + "/e.zip";
  for (qsizetype size : {0, 19, 20, 100000}) {
    for (int mode : {1, 3}) {
      TEncryption crypt("zip password", mode, 4096);
      QByteArray data(size, 'q');
      for (qsizetype i = 0; i < size; i += 7) data[i] = char(i);
      const QByteArray zip = MakeZip("secret.bin", data, true, &crypt);
      ASSERT_TRUE(WriteTestFile(path, zip));
      const TToolResult t = RunTool(sevenZip, {"t", "-pzip password", path});
      EXPECT_TRUE(t.ok()) << size << " " << mode << t.out.constData();
      const TToolResult x = RunTool(sevenZip, {"x", "-so", "-pzip password", path});
      EXPECT_EQ(x.out, data) << size << " " << mode;
      EXPECT_FALSE(RunTool(sevenZip, {"t", "-pwrong", path}).ok()) << size;

      QBuffer in;
      in.setData(zip);
      in.open(QIODevice::ReadOnly);
      TZipFileInfo info;
      ASSERT_TRUE(ReadZipLocalHeader(in, info));
      EXPECT_EQ(info.KeyMode, mode);
      EXPECT_EQ(info.Method, kZipMethodAes);
      EXPECT_EQ(info.Crc == 0, size < 20);
    }
  }
}

TEST(ZipFormat, RefusesWhatIsNoZip) {
  const QByteArray zip = MakeZip("a", "b", false, nullptr);
  for (const QByteArray& bad : {QByteArray(), QByteArray("PK\x03"), QByteArray(40, 'x'), zip.left(30)}) {
    QBuffer in;
    in.setData(bad);
    in.open(QIODevice::ReadOnly);
    TZipFileInfo info;
    EXPECT_FALSE(ReadZipLocalHeader(in, info)) << bad.size();
    EXPECT_EQ(GetZipEntryCount(in), -1);
  }
}

}  // namespace
