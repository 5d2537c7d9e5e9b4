/*
 * Checks the field readers by walking sample texts from front to back and comparing both the field
 * returned and, at key points, what is left of the text. The writers are checked by their output
 * and by reading a quoted text back. Empty, malformed, overflowing and unclosed input is covered
 * along with the ordinary kind. The tests share no state beyond the helper that makes a QString
 * from UTF-8.
 */
#include "foundation/text_fields.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(TextFields, ReadsIntegersFieldByField) {
  QString s = U("  12, -7,x,,99999999999");
  EXPECT_EQ(ReadNextInt(s, QLatin1Char(','), -1), 12);
  EXPECT_EQ(s, U(" -7,x,,99999999999"));
  EXPECT_EQ(ReadNextInt(s, QLatin1Char(','), -1), -7);
  EXPECT_EQ(ReadNextInt(s, QLatin1Char(','), -1), -1);  // not a number, still consumed
  EXPECT_EQ(ReadNextInt(s, QLatin1Char(','), -1), -1);  // empty field
  // This value lies beyond 32 bits, so it survives only if it is handled as a 64-bit integer all
  // the way.
  EXPECT_EQ(ReadNextInt(s, QLatin1Char(','), -1), 99999999999);
  EXPECT_TRUE(s.isEmpty());
  EXPECT_EQ(ReadNextInt(s, QLatin1Char(','), 5), 5);

  // Either character of seps ends a field, so one text can mix them. The last number has 20
  // digits, more than a signed 64-bit integer can hold.
  QString t = U("3;4 99999999999999999999");
  bool error = true;
  EXPECT_EQ(ReadNextInt(t, U("; "), 0, error), 3);
  EXPECT_FALSE(error);
  EXPECT_EQ(ReadNextInt(t, U("; "), 0, error), 4);
  EXPECT_FALSE(error);
  EXPECT_EQ(ReadNextInt(t, U("; "), 0, error), 0);  // overflow
  EXPECT_TRUE(error);
}

TEST(TextFields, ReadsAndCopiesTextFields) {
  QString s = U("a|b c||");
  EXPECT_EQ(ReadNextStr(s, QLatin1Char('|')), U("a"));
  EXPECT_EQ(ReadNextStr(s, QLatin1Char('|')), U("b c"));
  // The rest is a lone | here, which gives one empty field and uses up the text. The read after
  // that returns an empty string as well, so a loop has to test s and not the result.
  EXPECT_EQ(ReadNextStr(s, QLatin1Char('|')), U(""));
  EXPECT_TRUE(s.isEmpty());
  EXPECT_EQ(ReadNextStr(s, QLatin1Char('|')), U(""));

  EXPECT_EQ(CopyToChar(U("key=value"), QLatin1Char('=')), U("key"));
  EXPECT_EQ(CopyToChar(U("key"), QLatin1Char('=')), U("key"));
  EXPECT_EQ(CopyToCharTrim(U(" key =value"), QLatin1Char('=')), U("key"));
  EXPECT_EQ(CopyToCharInt(U(" 42 ;x"), QLatin1Char(';'), 0), 42);
  EXPECT_EQ(CopyToCharInt(U("4x2;x"), QLatin1Char(';'), -3), -3);
}

TEST(TextFields, ReadsQuotedFields) {
  // The blank between the first closing quote and its comma is trimmed, while the one in the fifth
  // field is kept because it stands inside the quotes.
  QString s = U(R"(  "C:, D:" , plain text,"say ""hi""",""," ",last)");
  const char* expected[] = {"C:, D:", "plain text", R"(say "hi")", "", " ", "last"};
  for (const char* field : expected)
    EXPECT_EQ(ReadNextQuotedStr(s, QLatin1Char(','), QLatin1Char('"')), U(field));
  EXPECT_TRUE(s.isEmpty());
  EXPECT_EQ(ReadNextQuotedStr(s, QLatin1Char(','), QLatin1Char('"')), U(""));

  // The quotation is still open at the comma, so the comma does not end the field.
  QString open = U("\"never closed, at all");
  EXPECT_EQ(ReadNextQuotedStr(open, QLatin1Char(','), QLatin1Char('"')), U("never closed, at all"));
  EXPECT_TRUE(open.isEmpty());
}

TEST(TextFields, QuotesWhenNeeded) {
  EXPECT_EQ(QuoteIfBlank(U("my file")), U("\"my file\""));
  EXPECT_EQ(QuoteIfBlank(U("file")), U("file"));
  EXPECT_EQ(QuoteIfBlank(U("")), U(""));
  EXPECT_EQ(QuoteIfContains(U("say \"hi\""), U("")), U("\"say \"\"hi\"\"\""));
  EXPECT_EQ(QuoteIfContains(U("a;b"), U(",;")), U("\"a;b\""));
  // What is quoted reads back as it was.
  QString back = QuoteIfContains(U("a, \"b\""), U(","));
  EXPECT_EQ(ReadNextQuotedStr(back, QLatin1Char(','), QLatin1Char('"')), U("a, \"b\""));
}

TEST(TextFields, SortsCommaTexts) {
  EXPECT_EQ(SortCommaText(U("zip,rar, 7z,ZIP,,gz")), U("7z,gz,rar,zip"));
  // The blank after b separates two items and the one inside the quotes does not, so that item
  // needs its quotes again on output.
  EXPECT_EQ(SortCommaText(U("b \"a b\",a")), U("a,\"a b\",b"));
  EXPECT_EQ(SortCommaText(U("")), U(""));
  EXPECT_EQ(SortCommaText(U("\"unclosed")), U("unclosed"));
}

TEST(TextFields, SplitsFieldsIntoLines) {
  // No text has -1 fields, so a call that left count unwritten would fail the check below.
  qsizetype count = -1;
  EXPECT_EQ(CsvToLinesCount(U(R"(one,"two, three",four)"), count), U("one\r\ntwo, three\r\nfour"));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(CsvToLinesCount(U(""), count), U(""));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(CsvToLines(U("a,b")), U("a\r\nb"));
  EXPECT_EQ(QuotedFieldsToLines(U("'x;y';z"), QLatin1Char(';'), QLatin1Char('\'')), U("x;y\r\nz"));
}

}  // namespace
