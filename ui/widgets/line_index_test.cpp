#include "ui/widgets/line_index.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The lines the index finds, each as its text, so that a wrong start or end shows.
QStringList Lines(const QString& text, const TLineIndex& index) {
  QStringList lines;
  for (qsizetype i = 0; i < index.Count(); ++i)
    lines.append(text.sliced(index.Start(i), index.End(i) - index.Start(i)));
  return lines;
}

TEST(LineIndex, BreaksAreLfCrAndCrLf) {
  const struct {
    const char* what;
    QString text;
    QStringList lines;
    qsizetype longest;
  } cases[] = {
      {"empty text: one empty line", QString(), {""}, 0},
      {"last line without a break", QStringLiteral("ab\ncd"), {"ab", "cd"}, 0},
      {"a final break ends with an empty line", QStringLiteral("ab\ncde\n"), {"ab", "cde", ""}, 1},
      {"crlf is one break", QStringLiteral("a\r\nbc\r\n"), {"a", "bc", ""}, 1},
      {"a lone cr breaks", QStringLiteral("a\rb\r"), {"a", "b", ""}, 0},
      {"lf before cr: two breaks", QStringLiteral("a\n\rb"), {"a", "", "b"}, 0},
      {"cr cr lf: a break and a crlf", QStringLiteral("a\r\r\nb"), {"a", "", "b"}, 0},
      {"only breaks", QStringLiteral("\n\r\n\r"), {"", "", "", ""}, 0},
      {"other control characters stay in the line",
       QStringLiteral("a\tb\x0B\x0C"
                      "c\x0E"),
       {"a\tb\x0B\x0C"
        "c\x0E"},
       0},
      {"the first of equal longest lines",
       QStringLiteral("x\nabc\nxyz\n"),
       {"x", "abc", "xyz", ""},
       1},
  };
  for (const auto& c : cases) {
    TLineIndex index;
    index.Build(c.text);
    EXPECT_EQ(Lines(c.text, index), c.lines) << c.what;
    EXPECT_EQ(index.LongestLine(), c.longest) << c.what;
  }
}

TEST(LineIndex, EveryOffsetBelongsToTheLineItEndsOrStarts) {
  const QString text = QStringLiteral("ab\r\ncd\n\nef");
  TLineIndex index;
  index.Build(text);
  ASSERT_EQ(index.Count(), 4);
  // Offsets 0..10: "ab" and its crlf on line 0, "cd" and its lf on 1, the empty line 2,
  // "ef" and one past the text on 3.
  const qsizetype lineOf[] = {0, 0, 0, 0, 1, 1, 1, 2, 3, 3, 3};
  for (qsizetype offset = 0; offset <= text.size(); ++offset)
    EXPECT_EQ(index.LineOf(offset), lineOf[offset]) << offset;

  index.Build(QStringLiteral("x\n"));  // a new text replaces the old index
  EXPECT_EQ(index.Count(), 2);
  EXPECT_EQ(index.LineOf(2), 1);
}

}  // namespace
