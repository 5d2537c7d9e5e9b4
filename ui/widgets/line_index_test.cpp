#include "ui/widgets/line_index.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

namespace {

// The lines of text as an index built from pieces of size `piece` finds them.
QList<QByteArray> Lines(const QByteArray& text, qint64 piece, qint64* longest = nullptr) {
  TLineIndex index;
  qint64 next = 0;
  while (true) {
    const qint64 to = std::min<qint64>(text.size(), next + piece);
    std::vector<qint64> starts;
    next = TLineIndex::Scan(text.constData(), next, to, to == text.size(), starts);
    index.Append(starts);
    if (to == text.size()) break;
  }
  index.Finish(text.size());
  QList<QByteArray> lines;
  for (qint64 i = 0; i < index.Count(); ++i) {
    const qint64 start = index.Start(i);
    // A line ends before its break: one byte, or two for a CRLF.
    qint64 end = text.size();
    if (i + 1 < index.Count()) {
      end = index.Start(i + 1) - 1;
      if (text[end] == '\n' && end > start && text[end - 1] == '\r') --end;
    }
    lines.append(text.mid(start, end - start));
  }
  if (longest) *longest = index.LongestLine();
  return lines;
}

TEST(LineIndex, BreaksAreLfCrAndCrLfWhereverThePiecesEnd) {
  const struct {
    const char* what;
    QByteArray text;
    QList<QByteArray> lines;
    qint64 longest;
  } cases[] = {
      {"empty text: one empty line", "", {""}, 0},
      {"last line without a break", "ab\ncd", {"ab", "cd"}, 0},
      {"a final break ends with an empty line", "ab\ncde\n", {"ab", "cde", ""}, 3},
      {"crlf is one break", "a\r\nbc\r\n", {"a", "bc", ""}, 3},
      {"a lone cr breaks", "a\rb\r", {"a", "b", ""}, 0},
      {"lf before cr: two breaks", "a\n\rb", {"a", "", "b"}, 0},
      {"cr cr lf: a break and a crlf", "a\r\r\nb", {"a", "", "b"}, 0},
      {"only breaks", "\n\r\n\r", {"", "", "", ""}, 1},  // the crlf is the longest
      {"other control characters and zero bytes stay in the line",
       QByteArray("a\tb\x0B\x0C\0c", 7),
       {QByteArray("a\tb\x0B\x0C\0c", 7)},
       0},
  };
  for (const auto& c : cases) {
    // Whole, and in pieces of two and three bytes, so that a CR ends a piece before its LF.
    for (const qint64 piece : {qint64{1000}, qint64{2}, qint64{3}}) {
      qint64 longest = -1;
      EXPECT_EQ(Lines(c.text, piece, &longest), c.lines) << c.what << " piece " << piece;
      EXPECT_EQ(longest, c.longest) << c.what << " piece " << piece;
    }
  }
}

TEST(LineIndex, OffsetsAreNumberedOnlyOnceTheScanReachedThem) {
  const QByteArray text = "ab\r\ncd\n\nef";
  TLineIndex index;
  std::vector<qint64> starts;
  // The first piece ends between the CR and the LF: the CR waits for the next piece.
  EXPECT_EQ(TLineIndex::Scan(text.constData(), 0, 3, false, starts), 2);
  index.Append(starts);
  EXPECT_EQ(index.Count(), 1);
  EXPECT_EQ(index.LineOf(0), 0);
  EXPECT_EQ(index.LineOf(1), -1);  // line 0 may go on
  starts.clear();
  EXPECT_EQ(TLineIndex::Scan(text.constData(), 2, text.size(), true, starts), text.size());
  index.Append(starts);
  index.Finish(text.size());
  ASSERT_EQ(index.Count(), 4);
  // Offsets 0..10: "ab" and its crlf on line 0, "cd" and its lf on 1, the empty line 2,
  // "ef" and one past the text on 3.
  const qint64 lineOf[] = {0, 0, 0, 0, 1, 1, 1, 2, 3, 3, 3};
  for (qint64 offset = 0; offset <= text.size(); ++offset)
    EXPECT_EQ(index.LineOf(offset), lineOf[offset]) << offset;
  EXPECT_EQ(index.LineOf(text.size() + 1), -1);

  index.Reset();  // a new text starts afresh
  EXPECT_EQ(index.Count(), 1);
  EXPECT_FALSE(index.Complete());
}

}  // namespace
