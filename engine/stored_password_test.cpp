/*
 * Compares the key derivation and both directions of the encryption with a Python script, and the
 * Ascii85 digits with Python's own base64 module, so that an error made alike in writing and
 * reading still shows. Further tests cover the order of the registry files, wrong keys, damaged
 * text and empty input. The key material is shared by the whole process, so the tests that change
 * it put the default back at their end.
 */
#include "engine/stored_password.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include "foundation/settings_folder.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"

namespace {

const QString kPeer = QStringLiteral(KV_SOURCE_DIR "/engine/testdata/aes_peer.py");
// Must equal kKeyTableByte, which the implementation keeps to itself; the script gets it as an
// argument.
const QString kTableByte = QStringLiteral("0xDF");

QByteArray Text(qsizetype size) {
  QByteArray text(size, Qt::Uninitialized);
  // The upper bound is exclusive, so the bytes run from 1 to 255 and no text contains a 0 byte.
  for (char& c : text) c = char(QRandomGenerator::global()->bounded(1, 256));
  return text;
}

TEST(StoredPassword, ProgramKeyIsBuiltFromTheKeyMaterial) {
  // Random material beside the default reaches other key lengths, including those above 11 that
  // UnscrambleKey cuts down.
  QByteArray other(48, '0');
  for (char& c : other) c = "0123456789ABCDEF"[QRandomGenerator::global()->bounded(16)];
  for (const QByteArray& material : {QByteArray(kDefaultKeyMaterial), other}) {
    const auto peer = RunPythonFile(kPeer, {"key", QString::fromLatin1(material), kTableByte});
    ASSERT_TRUE(peer.ok()) << peer.err.toStdString();
    EXPECT_EQ(UnscrambleKey(material).toHex(), peer.out);
  }
  EXPECT_EQ(UnscrambleKey(kDefaultKeyMaterial).size(), 11);
  EXPECT_TRUE(UnscrambleKey(QByteArray()).isEmpty());

  // The key material is a setting; an empty value brings back the default.
  SetProgramKeyMaterial(other);
  EXPECT_EQ(ProgramKey(), UnscrambleKey(other));
  SetProgramKeyMaterial(QByteArray());
  EXPECT_EQ(ProgramKey(), UnscrambleKey(kDefaultKeyMaterial));
}

TEST(StoredPassword, KeyMaterialSettingComesFromTheRegistryFiles) {
  QTemporaryDir dir;
  const TRegistryStandIn registry(dir.filePath("user.ini"), dir.filePath("machine.ini"));
  const QString key = QString::fromLatin1(kRegistryKey);
  const QString machine = QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF");
  const QString user = QStringLiteral("FEDCBA9876543210FEDCBA9876543210FEDCBA9876543210");

  // Neither file has a value yet, so the default applies. The steps below add the machine's value,
  // then a user's value that goes before it, then an unusable one.
  EXPECT_FALSE(LoadProgramKeyMaterial(registry));
  EXPECT_EQ(ProgramKeyMaterial(), kDefaultKeyMaterial);
  ASSERT_TRUE(registry.writeString(TRegistryRoot::LocalMachine, key, "KeyMaterial", machine));
  EXPECT_TRUE(LoadProgramKeyMaterial(registry));
  EXPECT_EQ(ProgramKeyMaterial(), machine.toLatin1());
  ASSERT_TRUE(registry.writeString(TRegistryRoot::CurrentUser, key, "KeyMaterial", user));
  EXPECT_TRUE(LoadProgramKeyMaterial(registry));
  EXPECT_EQ(ProgramKeyMaterial(), user.toLatin1());
  ASSERT_TRUE(registry.writeString(TRegistryRoot::CurrentUser, key, "KeyMaterial", "short"));
  EXPECT_TRUE(LoadProgramKeyMaterial(registry));  // the machine's value, as the user's is bad
  EXPECT_EQ(ProgramKeyMaterial(), machine.toLatin1());

  SetProgramKeyMaterial(QByteArray());
}

struct TCase {
  qsizetype size;
  int length;  // 0: EncryptString, else EncryptToLength with this length
  bool hex;
  qsizetype printableSize;  // 0: not checked
};

TEST(StoredPassword, InteroperatesWithAnIndependentImplementation) {
  const QByteArray key = UnscrambleKey(kDefaultKeyMaterial);
  const QString material = QString::fromLatin1(kDefaultKeyMaterial);
  // The sizes sit around the limits: 63 and 64 where the filler runs out, 70 to be cut, 31 and 32
  // around EncryptString's padding, and 223 as the first length with a two-byte prefix. In
  // hexadecimal, 168 digits are 84 bytes, the 64 of prefix, text and filler plus 20 that
  // encryption adds; a text of 64 bytes has one byte more and gives 170.
  const TCase cases[] = {
      {1, 64, false, 0},  {10, 64, true, 168}, {63, 64, false, 0}, {64, 64, true, 170},
      {70, 64, false, 0}, {5, 0, true, 106},   {31, 0, false, 0},  {32, 0, true, 106},
      {223, 0, false, 0}, {300, 0, true, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "size " << c.size << " length " << c.length << " hex " << c.hex);
    const QByteArray text = Text(c.size);
    const QByteArray expected = c.length ? text.left(c.length) : text;
    const QString form = c.hex ? "hex" : "a85";

    const QByteArray ours =
        c.length ? EncryptToLength(key, text, c.length, c.hex) : EncryptString(key, text, c.hex);
    if (c.printableSize) {
      EXPECT_EQ(ours.size(), c.printableSize);
    }
    // First the script reads what this code wrote, then this code reads what the script wrote.
    const auto revealed = RunPythonFile(kPeer, {"reveal", material, kTableByte, form}, ours);
    ASSERT_TRUE(revealed.ok()) << "exit " << revealed.exitCode << revealed.err.toStdString();
    EXPECT_EQ(revealed.out, expected);

    const auto theirs = RunPythonFile(
        kPeer, {"protect", material, kTableByte, form, QString::number(c.length)}, text);
    ASSERT_TRUE(theirs.ok()) << theirs.err.toStdString();
    EXPECT_EQ(DecryptString(key, theirs.out, c.hex), expected);
  }
}

TEST(StoredPassword, EachStoreDiffersAndOnlyTheRightKeyReads) {
  const QByteArray key = ProgramKey();
  const QByteArray a = EncryptToLength(key, "secret", 64, false);
  const QByteArray b = EncryptToLength(key, "secret", 64, false);
  // The same text and key must not give the same result twice, or equal passwords could be
  // recognised in the stored files.
  EXPECT_NE(a, b);
  EXPECT_EQ(DecryptString(key, a, false), "secret");
  EXPECT_EQ(DecryptText(key, b, false), "secret");

  EXPECT_TRUE(DecryptString(UnscrambleKey(QByteArray(48, '1')), a, false).isEmpty());
  QByteArray damaged = a;
  // Picks whichever of the two characters is not there already, so the text really changes and
  // remains valid Ascii85.
  damaged[50] = damaged[50] == '!' ? '"' : '!';
  EXPECT_TRUE(DecryptString(key, damaged, false).isEmpty());
  // None of the seven pairs is hexadecimal, so FromHex gives seven 0 bytes, and it is the
  // decryption that must refuse them.
  EXPECT_TRUE(DecryptString(key, "not hex at all", true).isEmpty());

  EXPECT_TRUE(EncryptToLength(key, QByteArray(), 64, false).isEmpty());
  EXPECT_TRUE(EncryptString(key, QByteArray(), true).isEmpty());
  EXPECT_TRUE(DecryptString(key, QByteArray(), false).isEmpty());
}

TEST(StoredPassword, Ascii85MatchesTheStandardForm) {
  // Without a key the bytes are prefix + text, so every final group size and an
  // all-zero group can be chosen.
  const QByteArray zeroGroup("abc\0\0\0\0xyz", 10);
  for (const QByteArray& text :
       {QByteArray("a"), QByteArray("ab"), QByteArray("abc"), QByteArray("abcdefg"), zeroGroup}) {
    const QByteArray ours = EncodeCryptText(QByteArray(), text, int(text.size()), false);
    // The script gets the one-byte prefix added by hand, size + 33, as EncodeCryptText puts it in
    // front itself.
    const auto peer = RunPython(
        "import base64,sys; "
        "sys.stdout.buffer.write(base64.a85encode(sys.stdin.buffer.read()))",
        {}, char(text.size() + 33) + text);
    ASSERT_TRUE(peer.ok());
    EXPECT_EQ(ours, peer.out);
    EXPECT_EQ(DecodeCryptText(QByteArray(), ours, false), text);
  }
  EXPECT_TRUE(EncodeCryptText(QByteArray(), zeroGroup, 10, false).contains('z'));
}

}  // namespace
