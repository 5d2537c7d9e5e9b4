#include "engine/zip_format.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "engine/zip_names.h"
#include "platform/file_name_codec.h"
#include "platform/testing/qt_printers.h"

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

TEST(ZipNames, CodePageRuleAndTables) {
  const struct {
    QString name;
    bool utf8;
    QByteArray stored;
  } cases[] = {
      {"plain.txt", false, "plain.txt"},
      {QString::fromUtf8("\xc3\x9c"
                         "bung.txt"),
       false, Hex("9a62756e672e747874")},                              // U-umlaut
      {QString::fromUtf8("\xc3\x9f"), false, Hex("e1")},               // sharp s
      {QString::fromUtf8("\xc3\xa1.txt"), true, Hex("c3a12e747874")},  // a-acute
      {QString::fromUtf8("\xc2\xa7 1"), true, Hex("c2a72031")},        // section sign
      {QString::fromUtf8("\xe2\x82\xac"), true, Hex("e282ac")},        // euro sign
      {QString::fromUtf8("\xc2\x80"), true, Hex("c280")},              // C1 control
      {QString::fromUtf8("a\x14"), true, Hex("6114")},                 // pilcrow code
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
  // A file name that is not UTF-8 keeps its bytes and goes without the UTF-8 flag.
  bool utf8 = true;
  EXPECT_EQ(EncodeZipName(DecodeFileName("caf\xe9 \xff.txt"), utf8),
            QByteArray("caf\xe9 \xff.txt"));
  EXPECT_FALSE(utf8);
}

// Names without the UTF-8 flag read as code page 437 only where the tables give the
// stored bytes back; any other such name is a file name kept as its bytes (the writer
// stores a name that is not UTF-8 so), and reads back to exactly those bytes, so that
// two names never read as one.
TEST(ZipNames, FlaglessNamesTheTablesCannotGiveBackKeepTheirBytes) {
  const struct {
    const char* stored;
    const char* name;  // the UTF-8 bytes of the name read, or the file name bytes
  } cases[] = {
      {"caf\xe8.txt", "caf\xe8.txt"},        // Latin-1 e-grave: 437 theta has no 1252 form
      {"caf\xe9.txt", "caf\xe9.txt"},        // Latin-1 e-acute: 437 capital theta
      {"Gr\xfc\xdf.txt", "Gr\xfc\xdf.txt"},  // Latin-1 u-umlaut and sharp s
      {"\xff\xfe.bin", "\xff\xfe.bin"},      // 437 no-break space reads back as a blank
      {"\xc3\x28 x", "\xc3\x28 x"},          // a broken UTF-8 sequence
      {"\xb3", "\xb3"},                      // a box-drawing character
      // Names of old DOS programs whose every byte the tables give back.
      {"\x81nd", "\xc3\xbcnd"},              // u-umlaut
      {"\x15 1\x14", "\xc2\xa7 1\xc2\xb6"},  // section sign and pilcrow
      {"\xe1\x9a\x8e", "\xc3\x9f\xc3\x9c\xc3\x84"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(EncodeFileName(DecodeZipName(c.stored, 0)), QByteArray(c.name));
  }
  // The pair that once read as one name, and a file name that is not UTF-8 through the
  // writer and back.
  EXPECT_NE(DecodeZipName("caf\xe8.txt", 0), DecodeZipName("caf\xe9.txt", 0));
  bool utf8 = true;
  const QString name = DecodeFileName("d\xe4ta/caf\xe8.txt");
  EXPECT_EQ(DecodeZipName(EncodeZipName(name, utf8), utf8 ? kZipFlagUtf8 : 0), name);
}

TEST(ZipFormat, LargeAndEncryptedRecords) {
  TSingleZipEntry e;
  e.Name = "big";
  e.Large = true;
  e.Deflated = true;
  e.USize = 0xFF000001LL;
  EXPECT_EQ(ZipLocalHeaderBytes(e).toHex(), Hex("504b0304"
                                                "2d00"
                                                "8200"
                                                "0800"
                                                "00000000"
                                                "00000000"
                                                "ffffffff"
                                                "ffffffff"
                                                "0300"
                                                "1400"
                                                "626967"
                                                "0100"
                                                "1000"
                                                "0000000000000000"
                                                "0000000000000000")
                                                .toHex());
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

TEST(ZipFormat, RefusesWhatIsNoZip) {
  TSingleZipEntry e;
  e.Name = "a";
  const QByteArray zip = ZipLocalHeaderBytes(e) + ZipDirectoryBytes(e, 31);
  for (const QByteArray& bad :
       {QByteArray(), QByteArray("PK\x03"), QByteArray(40, 'x'), zip.left(30)}) {
    QBuffer in;
    in.setData(bad);
    in.open(QIODevice::ReadOnly);
    TZipFileInfo info;
    EXPECT_FALSE(ReadZipLocalHeader(in, info)) << bad.size();
    EXPECT_EQ(GetZipEntryCount(in), -1);
  }
}

}  // namespace
