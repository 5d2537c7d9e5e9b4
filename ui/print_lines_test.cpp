/*
 * Checks SplitPrintLine with a width function that returns the number of characters, so that the
 * expected pieces can be verified by counting. At a page width of 10 a piece holds at most 9
 * characters, two of them the mark in every piece after the first.
 */
#include "ui/print_lines.h"

#include <gtest/gtest.h>

TEST(PrintLinesTest, LinesAreCutAtWordsOrElseAtTheCharacterThatWouldOverflow) {
  // A fixed-pitch font: each character one unit wide; the page takes less than 10.
  const auto width = [](const QString& text) { return static_cast<double>(text.size()); };
  const QString noBreak = QString(25, u'x');
  const struct {
    const char* what;
    QString line;
    QStringList pieces;
  } cases[] = {
      {"fits", "abc def", {"abc def"}},
      {"as wide as the page", "abcdefghij", {"abcdefghi", "* j"}},
      {"words", "abc def ghi jkl", {"abc def ", "* ghi jkl"}},
      {"path breaks after backslash",
       "C:\\Users\\anna\\x.txt",
       {"C:\\Users\\", "* anna\\", "* x.txt"}},
      {"closing brace", "{a}{bcdefgh}", {"{a}", "* {bcdefg", "* h}"}},
      {"first word too wide", "abcdefghijkl mn", {"abcdefghi", "* jkl mn"}},
      {"no break at all",
       noBreak,
       {QString(9, u'x'), "* " + QString(7, u'x'), "* " + QString(7, u'x'), "* xx"}},
      {"empty", "", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitPrintLine(c.line, width, 10), c.pieces) << c.what;
}

// No character is narrower than a page of width 1, so each piece takes the one character that
// PieceLength grants at least; without that minimum the loop would not end.
TEST(PrintLinesTest, APageNarrowerThanOneCharacterStillMovesOn) {
  const auto width = [](const QString& text) { return static_cast<double>(text.size()); };
  const QStringList pieces = SplitPrintLine(QStringLiteral("abcd"), width, 1);
  EXPECT_EQ(pieces, (QStringList{"a", "* b", "* c", "* d"}));
}
