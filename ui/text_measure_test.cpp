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

}  // namespace
