/*
 * Tests the name codec from both ends. A fixed table pins what chosen byte strings decode to, and
 * random strings check that decoding and encoding together lose nothing. Two more tests cover
 * texts that name no file or hold other lone surrogates.
 */
#include "platform/file_name_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/testing/qt_printers.h"

TEST(FileNameCodec, DecodesValidUtf8AndEscapesEveryOtherByte) {
  struct Case {
    QByteArray bytes;
    QString text;
  };
  const Case cases[] = {
      {"plain.txt", u"plain.txt"_qs},
      {"caf\xc3\xa9.txt", u"caf\u00e9.txt"_qs},
      {"caf\xe9.txt", u"caf\xdce9.txt"_qs},                  // Latin-1 byte
      {"\xf0\x9f\x98\x80", u"\U0001F600"_qs},                // 4-byte sequence
      {"\xed\xb2\x80", u"\xdced\xdcb2\xdc80"_qs},            // UTF-8 form of a surrogate
      {"\xc0\x80", u"\xdcc0\xdc80"_qs},                      // overlong NUL
      {"\xf4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80"_qs},  // above U+10FFFF
      {"\xe2\x82", u"\xdce2\xdc82"_qs},                      // truncated at the end
      {"\xe2(\xa1", u"\xdce2(\xdca1"_qs},                    // broken in the middle
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeFileName(c.bytes), c.text) << c.bytes.toHex().toStdString();
    const bool escaped = std::any_of(c.text.begin(), c.text.end(), [](QChar ch) {
      return ch.unicode() >= 0xDC80 && ch.unicode() <= 0xDCFF;
    });
    // Ties the two functions together: a name is valid UTF-8 exactly when its text holds no
    // escape.
    EXPECT_EQ(IsUtf8FileName(c.bytes), !escaped) << c.bytes.toHex().toStdString();
    EXPECT_EQ(EncodeFileName(c.text), c.bytes) << c.bytes.toHex().toStdString();
  }
}

TEST(FileNameCodec, EveryByteStringSurvivesTheRoundTrip) {
  // The fixed seed repeats the same strings on each run. The alphabet leaves out the zero byte,
  // because a text with U+0000 encodes to nothing and would fail the comparison.
  std::mt19937 rng(20261214);
  // Bias towards bytes that start or continue multi-byte sequences.
  const unsigned char alphabet[] = {'a',  '/',  '.',  0x80, 0xBF, 0xC2, 0xC3, 0xE0, 0xE2,
                                    0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0x9F, 0xA0};
  std::uniform_int_distribution<int> pick(0, sizeof(alphabet) - 1), len(0, 12);
  for (int round = 0; round < 20000; ++round) {
    QByteArray bytes;
    for (int n = len(rng); n > 0; --n) bytes.append(static_cast<char>(alphabet[pick(rng)]));
    ASSERT_EQ(EncodeFileName(DecodeFileName(bytes)), bytes) << bytes.toHex().toStdString();
  }
}

TEST(FileNameCodec, LoneSurrogatesThatNoNameDecodesToBecomeReplacementCharacters) {
  // U+D800 has no low half after it and U+DC41 lies below the escapes, so both are written as EF
  // BF BD.
  EXPECT_EQ(EncodeFileName(u"a\xd800z"_qs), QByteArray("a\xef\xbf\xbdz"));
  EXPECT_EQ(EncodeFileName(u"\xdc41"_qs), QByteArray("\xef\xbf\xbd"));
}

TEST(FileNameCodec, TextWithANulCharacterIsRefusedWhereverTheNulStands) {
  // The third name meets its NUL in the character loop, after a non-ASCII character; the others
  // stop at the check behind the ASCII run.
  for (const QString& name : {QString(QChar(0)), u"/src/a"_qs + QChar(0) + u"b"_qs,
                              u"/src/\u00e9"_qs + QChar(0), QChar(0) + u"/etc"_qs}) {
    EXPECT_FALSE(CanEncodeFileName(name));
    EXPECT_EQ(EncodeFileName(name), QByteArray()) << name.toStdString();
  }
  EXPECT_TRUE(CanEncodeFileName(u"/src/a\u0001b"_qs));
  // Split so that the b is not read as another hex digit of the escape.
  EXPECT_EQ(EncodeFileName(u"/src/a\u0001b"_qs), QByteArray("/src/a\x01"
                                                            "b"));
}
