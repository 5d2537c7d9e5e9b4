/*
 * Checks the choice of a decoding, the byte offsets kept for each character, the validity test and
 * the column lookup. The first two tests are tables of literal bytes with the expected result, and
 * a failure prints the row's bytes or label. A further case is therefore one more row.
 */
#include "ui/widgets/line_decoder.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

TEST(LineDecoder, TheDecodingFollowsTheCodePageOrTheByteOrderMark) {
  using K = TTextKind;
  // Code page 0 lets the mark decide, while an explicit one wins over it: EF BB BF is skipped as 3
  // bytes under 65001 but stays in the text under 850.
  const struct {
    // A QByteArray made from a plain literal ends at the first zero byte, so the FE FF row holds
    // just its two mark bytes, which are enough for the choice.
    QByteArray head;
    int codePage;
    TTextEncoding encoding;
  } cases[] = {
      {"Korv", 0, {K::kUtf8, 0, 0}},
      {"\xEF\xBB\xBFK", 0, {K::kUtf8, 0, 3}},
      {"\xFF\xFEK\0", 0, {K::kWhole, 0, 0}},
      {"\xFE\xFF\0K", 0, {K::kWhole, 0, 0}},
      {"\xEF\xBB\xBFK", 65001, {K::kUtf8, 0, 3}},
      {"Korv", 65001, {K::kUtf8, 0, 0}},
      {"Korv", 1252, {K::kWindows1252, 1252, 0}},
      {"Korv", 850, {K::kCodePage, 850, 0}},
      {"\xEF\xBB\xBFK", 850, {K::kCodePage, 850, 0}},  // a mark is a mark only where it is one
      {"K\0o\0", 1200, {K::kWhole, 1200, 0}},
      {"\xD2\x96", 500, {K::kWhole, 500, 0}},  // EBCDIC breaks lines with other bytes
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseTextEncoding(c.head, c.codePage), c.encoding)
        << c.head.toHex().toStdString() << " " << c.codePage;
}

TEST(LineDecoder, EachCharacterKnowsWhereItsBytesBegin) {
  using K = TTextKind;
  const struct {
    const char* what;
    TTextEncoding encoding;
    // The row with zero bytes passes its length of 4, since the literal alone would end after "a".
    QByteArray bytes;
    QString text;
    // One entry per UTF-16 unit, then the line's length. In the first row the four-byte character
    // at 6 is a surrogate pair, so 6 stands twice before 10 for "z" and 11 for the end.
    std::vector<qint32> byteOf;
  } cases[] = {
      {"utf-8 of one to four bytes",
       {},
       "a\xC3\xB6\xE2\x82\xAC\xF0\x9F\x98\x80z",
       QStringLiteral(u"a\u00F6\u20AC\U0001F600z"),
       {0, 1, 3, 6, 6, 10, 11}},
      {"zero bytes give no character", {}, QByteArray("a\0\0b", 4), "ab", {0, 3, 4}},
      {"bytes that are no utf-8 show as replacement characters",
       {},
       "a\xC3(\xE2\x82",
       QStringLiteral(u"a\uFFFD(\uFFFD\uFFFD"),
       {0, 1, 2, 3, 4, 5}},
      {"overlong and surrogate forms are no utf-8",
       {},
       "\xC0\xAF\xED\xA0\x80",
       QStringLiteral(u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"),
       {0, 1, 2, 3, 4, 5}},
      {"1252: one character per byte",
       {K::kWindows1252, 1252, 0},
       "\x80\x81x",
       QStringLiteral(u"\u20AC\u0081x"),
       {0, 1, 2, 3}},
      {"850",
       {K::kCodePage, 850, 0},
       "\x81"
       "ber",
       QStringLiteral(u"\u00FCber"),
       {0, 1, 2, 3, 4}},
      {"a multi-byte code page",
       {K::kCodePage, 932, 0},
       "a\x82\xA0"
       "b",
       QStringLiteral(u"a\u3042b"),
       {0, 1, 3, 4}},
      {"a byte the code page lacks",
       {K::kCodePage, 20127, 0},
       "a\xC0"
       "b",
       QStringLiteral(u"a\uFFFDb"),
       {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    const TDecodedLine line = TLineDecoder(c.encoding).Decode(c.bytes);
    EXPECT_EQ(line.text, c.text) << c.what;
    EXPECT_EQ(line.byteOf, c.byteOf) << c.what;
  }
}

TEST(LineDecoder, ValidityAndColumns) {
  const TLineDecoder utf8;
  EXPECT_TRUE(utf8.Valid("K\xC3\xB6ln\n"));
  // E9 opens a three-byte sequence, but a line feed follows it.
  EXPECT_FALSE(utf8.Valid("caf\xE9\n"));
  // The 1252 branch accepts any bytes without looking at them, 0x81 included.
  EXPECT_TRUE(TLineDecoder({TTextKind::kWindows1252, 1252, 0}).Valid("caf\xE9\x81"));
  EXPECT_TRUE(TLineDecoder({TTextKind::kCodePage, 850, 0}).Valid("\x81"));
  EXPECT_FALSE(TLineDecoder({TTextKind::kCodePage, 20127, 0}).Valid("ab\xC0"));

  // "a", "ö" (two bytes), "b": a byte inside a character belongs to the next one.
  const TDecodedLine line = utf8.Decode(
      "a\xC3\xB6"
      "b");
  // byteOf is {0, 1, 3, 4} here. Byte 2 lies inside the second character and moves on to column 2;
  // bytes 4 and 5 both give 3, the text's length, because the search stops at the closing entry.
  const qsizetype columns[] = {0, 1, 2, 2, 3, 3};
  for (qint64 byte = 0; byte < 6; ++byte) EXPECT_EQ(line.ColumnOf(byte), columns[byte]) << byte;
}

}  // namespace
