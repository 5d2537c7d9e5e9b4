#include "foundation/string_utils.h"

#include <gtest/gtest.h>

#include "foundation/testing/locale_scope.h"
#include "platform/testing/qt_printers.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(StringUtils, SearchesIgnoringCase) {
  EXPECT_EQ(PosIgnoreCase(U("WORLD"), U("hello world")), 7);
  EXPECT_EQ(PosIgnoreCase(U("x"), U("hello")), 0);
  EXPECT_EQ(PosIgnoreCase(U(""), U("hello")), 0);
  EXPECT_EQ(PosIgnoreCase(U("ä"), U("xÄ")), 2);
  EXPECT_EQ(PosIgnoreCaseFrom(U("a"), U("abA"), 2), 3);
  EXPECT_EQ(PosIgnoreCaseFrom(U("a"), U("abA"), 4), 0);
  EXPECT_EQ(PosIgnoreCaseFrom(U("a"), U("abA"), -5), 1);
  EXPECT_TRUE(ContainsAnyChar(U("Backup"), U("xK")));
  EXPECT_FALSE(ContainsAnyChar(U("Backup"), U("xyz")));
  EXPECT_FALSE(ContainsAnyChar(U("Backup"), U("")));
}

TEST(StringUtils, ChangesCharacters) {
  struct TCase {
    QString actual;
    const char* expected;
  };
  const TCase cases[] = {
      {RemoveChars(U("a-b_c-d"), U("-_")), "abcd"},
      {CapitalizeFirst(U("backup")), "Backup"},
      {CapitalizeFirst(U("äpfel")), "äpfel"},
      {CapitalizeFirst(U("")), ""},
      {ChangeTextCase(U("AbC"), TTextChange::tcLower), "abc"},
      {ChangeTextCase(U("AbC"), TTextChange::tcUpper), "ABC"},
      {ChangeTextCase(U("AbC"), TTextChange::tcNone), "AbC"},
      {SpaceString(3), "   "},
      {SpaceString(-1), ""},
      {PadRightBlanks(U("ab"), 4), "ab  "},
      {PadRightBlanks(U("abcdef"), 4), "abcdef"},
      {RemoveBlanks(U(" a b  c ")), "abc"},
      {RemoveControlChars(U("a\tb\r\nc\x1f")), "abc"},
      {ReplaceLineBreaks(U("one\r\ntwo\tx\r\n"), QLatin1Char('|')), "one|twox|"},
      {RepeatChar(QLatin1Char('='), 3), "==="},
      {RepeatChar(QLatin1Char('='), -2), ""},
      {ReplaceChar(U("a/b/c"), QLatin1Char('/'), QLatin1Char('\\')), "a\\b\\c"},
      {RemoveLeadingChar(U("00120"), QLatin1Char('0')), "120"},
      {RemoveTrailingChar(U("/a//"), QLatin1Char('/')), "/a"},
      {RemoveTrailingChar(U("///"), QLatin1Char('/')), ""},
      {RemoveChar(U("a.b.c"), QLatin1Char('.')), "abc"},
      {CopyFromChar(U("name=value"), QLatin1Char('=')), "=value"},
      {CopyFromChar(U("name"), QLatin1Char('=')), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, U(c.expected));
  EXPECT_EQ(RepeatChar(QLatin1Char('x'), 1000).size(), 255);
  EXPECT_TRUE(IsEmptyStr(QString()));
  EXPECT_TRUE(NotEmptyStr(U(" ")));
}

TEST(StringUtils, FindsNonDigits) {
  EXPECT_EQ(FindNonDigit(U("123ab"), 1), 4);
  EXPECT_EQ(FindNonDigit(U("a123"), 2), 0);
  EXPECT_EQ(FindNonDigit(U("12"), 5), 0);
  EXPECT_EQ(FindNonDigit(U("x"), 0), 1);
}

TEST(StringUtils, InsertsDigitSeparators) {
  {
    TLocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    struct TCase {
      const char* text;
      QChar sep;
      bool fracOnly;
      const char* expected;
    };
    const TCase cases[] = {
        {"1234567", QLatin1Char(' '), false, "1 234 567"},
        {" 123 ", QLatin1Char(' '), false, "123"},
        {"-1234567.1234", QLatin1Char(','), false, "-1,234,567.123,4"},
        {"1234.5678", QLatin1Char(' '), true, "1234.567 8"},
        {"1234.567", QLatin1Char(' '), true, "1234.567"},
        {"12345 KB", QLatin1Char(' '), false, "12 345 KB"},
        {"12345", QLatin1Char(' '), true, "12345"},
        {"1234", QChar(), false, "1234"},
        {"", QLatin1Char(' '), false, ""},
        {"-", QLatin1Char(' '), false, "-"},
    };
    for (const auto& c : cases)
      EXPECT_EQ(InsertDigitSeparators(U(c.text), c.sep, c.fracOnly), U(c.expected)) << c.text;
  }
  TLocaleScope german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(InsertDigitSeparators(U("-1234,5678"), QLatin1Char(' '), true), U("-1234,567 8"));
}

TEST(StringUtils, EscapesAndUnescapesCharacters) {
  EXPECT_EQ(EscapeChars(U("a,b=c"), U(",=")), U("a%002Cb%003Dc"));
  // A "%" listed later also escapes the "%" of earlier escapes.
  EXPECT_EQ(EscapeChars(U("a,b"), U(",%")), U("a%0025002Cb"));
  const QString texts[] = {U("a,b;c=d %x"), U("100%"), U("ü€,%")};
  for (const QString& t : texts) EXPECT_EQ(UnescapeChars(EscapeChars(t, U("%,;="))), t);
  EXPECT_EQ(UnescapeChars(U("100%")), U("100%"));
  EXPECT_EQ(UnescapeChars(U("%00")), U("%00"));
  EXPECT_EQ(UnescapeChars(U("%00zz%0041")), U("%00zzA"));
  EXPECT_EQ(UnescapeChars(U("%20ac")), QString(QChar(0x20AC)));
}

TEST(StringUtils, EscapesWhatCouldBreakOrForgeALine) {
  const struct {
    QString text;
    QString shown;
  } cases[] = {
      {U("plain \u00e9\u20ac\u200d\u2065"), U("plain \u00e9\u20ac\u200d\u2065")},
      {U("a\tb"), U("a\\x09b")},
      {U("x\u202Egpj.exe"), U("x\\u202egpj.exe")},
      {U("\u061C\u200E\u200F\u202A\u202B\u202C\u202D"),
       U("\\u061c\\u200e\\u200f\\u202a\\u202b\\u202c\\u202d")},
      {U("\u2066\u2067\u2068\u2069\u2029"), U("\\u2066\\u2067\\u2068\\u2069\\u2029")},
      {U("\u200D\u2029\u202F"), U("\u200D\\u2029\u202F")},
      {U("a\nb\r\n  *** forged"), U("a\\x0Ab\\x0D\\x0A  *** forged")},
      {QString(QChar(0)) + U("\x1f\x7f"), U("\\x00\\x1F\\x7F")},
      {U("\u0085\u009f\u00a0"), U("\\x85\\x9F\u00a0")},
      {U("x\u2028y\u2029"), U("x\\u2028y\\u2029")},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeLineControls(c.text), c.shown);
}

TEST(StringUtils, CountsOccurrencesAfterTheFirstPosition) {
  EXPECT_EQ(CountSubStr(U("/"), U("/a/b")), 1);
  EXPECT_EQ(CountSubStr(U("/"), U("a/b")), 1);
  EXPECT_EQ(CountSubStr(U("aa"), U("aaaa")), 2);
  EXPECT_EQ(CountSubStr(U(""), U("aaaa")), 0);
  EXPECT_EQ(CountSubStr(U("x"), U("")), 0);
}

TEST(StringUtils, ExpandsEnvironmentVariables) {
  qputenv("KV_TEST_DIR", "/srv/data");
  qputenv("KV_TEST_EMPTY", "");
  EXPECT_EQ(ExpandEnvVariables(U("%KV_TEST_DIR%/x and %kv_test_dir%")),
            U("/srv/data/x and /srv/data"));
  EXPECT_EQ(ExpandEnvVariables(U("%KV_TEST_EMPTY%/%KV_TEST_UNSET%/100%")),
            U("%KV_TEST_EMPTY%/%KV_TEST_UNSET%/100%"));
  EXPECT_EQ(ExpandEnvVariables(U("50%% of %KV_TEST_DIR%")), U("50%% of /srv/data"));
  qunsetenv("KV_TEST_DIR");
  qunsetenv("KV_TEST_EMPTY");
}

}  // namespace
