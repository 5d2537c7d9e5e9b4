/*
 * Checks the three decoders and the code page list against the system's real iconv, so the results
 * depend on the converters installed. Tables of cases pair input bytes with the expected text,
 * where nullopt stands for refused input.
 */
#include "foundation/code_pages.h"

#include <gtest/gtest.h>

TEST(CodePagesTest, DecodesByWindowsNumberAndRefusesWhatTheCodePageDoesNotDefine) {
  const struct {
    const char* what;
    int codePage;
    // Rows with zero bytes pass an explicit length, since a QByteArray made from a bare literal
    // ends at the first zero: "\0a\0b" would be empty.
    QByteArray bytes;
    std::optional<QString> text;
  } cases[] = {
      {"850 listing", 850,
       "\x84rger \x81"
       "ber \x9B",
       QStringLiteral(u"\u00E4rger \u00FCber \u00F8")},
      {"1252 euro", 1252, "\x80 caf\xE9", QStringLiteral(u"\u20AC caf\u00E9")},
      {"utf-8 mark skipped", 65001, "\xEF\xBB\xBFK\xC3\xB6ln", QStringLiteral(u"K\u00F6ln")},
      {"utf-16le mark skipped", 1200,
       QByteArray("\xFF\xFE"
                  "a\0\xE4\0",
                  6),
       QStringLiteral(u"a\u00E4")},
      {"utf-16be without mark", 1201, QByteArray("\0a\0b", 4), QStringLiteral("ab")},
      {"empty", 850, QByteArray(), QString()},
      {"high byte in ascii", 20127, "ab\xC0", std::nullopt},
      {"utf-8 cut off at the end", 65001, "K\xC3", std::nullopt},
      {"odd utf-16", 1200, QByteArray("a\0b", 3), std::nullopt},
      {"unknown number", 4711, "abc", std::nullopt},
      {"automatic is no code page", 0, "abc", std::nullopt},
  };
  // The empty case expects a null QString, which Qt treats as equal to an empty one.
  for (const auto& c : cases) EXPECT_EQ(DecodeCodePage(c.bytes, c.codePage), c.text) << c.what;
}

TEST(CodePagesTest, ListIsSortedWithTheFirstEntryInFront) {
  const QList<TCodePageEntry> list = GetCodePageList(QStringLiteral("Automatic"));
  // ASSERT rather than EXPECT, because front() below must not be called on an empty list.
  ASSERT_GT(list.size(), 10);
  EXPECT_EQ(list.front(), (TCodePageEntry{QStringLiteral(" Automatic"), 0}));
  EXPECT_TRUE(
      list.contains(TCodePageEntry{QStringLiteral("OEM Multilingual Latin 1 - (850)"), 850}));
  // Strictly less, so this also shows that no two entries have the same text.
  for (qsizetype i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1].text, list[i].text);
  // An empty first entry adds nothing, which makes the list shorter by exactly the automatic
  // entry.
  EXPECT_EQ(GetCodePageList(QString()).size(), list.size() - 1);
  EXPECT_EQ(CodePageConverterName(850), "CP850");
  EXPECT_TRUE(CodePageConverterName(4711).isEmpty());
}

// The UTF-16LE row carries a zero character inside the text, which must survive decoding and not
// end the string.
TEST(CodePagesTest, AutomaticDetectionFollowsTheMarkAndElseWantsUtf8) {
  const struct {
    const char* what;
    QByteArray bytes;
    std::optional<QString> text;
  } cases[] = {
      {"utf-8 without mark", "K\xC3\xB6ln\n", QStringLiteral(u"K\u00F6ln\n")},
      {"utf-8 with mark", "\xEF\xBB\xBFK\xC3\xB6ln", QStringLiteral(u"K\u00F6ln")},
      {"utf-16le ini with zeros", QByteArray("\xFF\xFE[\0V\0\0\0]\0", 10),
       QStringLiteral("[V") + QChar(0) + QStringLiteral("]")},
      {"utf-16be", QByteArray("\xFE\xFF\0a\0b", 6), QStringLiteral("ab")},
      {"latin-1 is no utf-8", "caf\xE9", std::nullopt},
      {"broken utf-8 behind a mark", "\xEF\xBB\xBF\xC3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeByByteOrderMark(c.bytes), c.text) << c.what;
  // Covers the three ways a byte is mapped: 0x80 through the table, 0x81 through a gap in it, and
  // 0xE9 and 0xFF by their own value.
  EXPECT_EQ(DecodeWindows1252("caf\xE9 \x80 \x81\xFF"),
            QStringLiteral(u"caf\u00E9 \u20AC \u0081\u00FF"));
}
