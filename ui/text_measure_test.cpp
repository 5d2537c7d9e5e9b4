#include "ui/text_measure.h"

#include <gtest/gtest.h>

namespace {

// Ten pixels a character: easy to follow in the table.
int TenPerChar(const QString& s) { return static_cast<int>(s.size()) * 10; }

TEST(TextMeasureTest, LinesAndWidths) {
  EXPECT_EQ(LineCount(QStringLiteral("one")), 1);
  EXPECT_EQ(LineCount(QStringLiteral("one\r\n")), 2);  // a trailing break counts
  EXPECT_EQ(LineCount(QStringLiteral("a\nb\r\nc")), 3);
  EXPECT_EQ(MaxLineWidth(QStringLiteral("ab\r\nabcd\nabc"), TenPerChar), 40);
  EXPECT_EQ(MaxLineWidth(QString(), TenPerChar), 0);
}

struct TShortenCase {
  const char* text;
  int maxWidth;
  const char* expected;
};

TEST(TextMeasureTest, ShortenText) {
  const TShortenCase cases[] = {
      {"abc", 5, "abc"},                  // three characters stay
      {"abcdefgh", 80, "abcdefgh"},       // fits
      {"abcd", 50, "abc..."},             // even three and the dots do not fit
      {"abcdefghij", 90, "abcdef..."},    // as many as fit with the dots
      {"abcdefghij", 100, "abcdefghij"},  // exactly fits
  };
  for (const TShortenCase& c : cases)
    EXPECT_EQ(ShortenText(QString::fromUtf8(c.text), TenPerChar, c.maxWidth),
              QString::fromUtf8(c.expected))
        << c.text;
}

TEST(TextMeasureTest, ShortenPathToWidth) {
  const TShortenCase cases[] = {
      {"/home/ann/docs/report.txt", 250, "/home/ann/docs/report.txt"},  // fits
      {"/home/ann/docs/report.txt", 240, "/home/ann/.../report.txt"},   // the inner folder goes
      {"/home/ann/docs/report.txt", 150, "/.../report.txt"},            // every folder goes
      {"/home/ann/docs/report.txt", 140, ".../report.txt"},             // then the front
      {"/home/ann/docs/report.txt", 90, "...rt.txt"},
      {"/home/ann/docs/report.txt", 10, "...t"},                      // the shortest form
      {"/home/ann/docs/report.txt", 0, "/home/ann/docs/report.txt"},  // not laid out yet
      {"no folders at all", 120, "...rs at all"},
  };
  for (const TShortenCase& c : cases)
    EXPECT_EQ(ShortenPathToWidth(QString::fromUtf8(c.text), TenPerChar, c.maxWidth),
              QString::fromUtf8(c.expected))
        << c.text << " " << c.maxWidth;
}

}  // namespace
