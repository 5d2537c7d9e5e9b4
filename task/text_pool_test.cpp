#include "task/text_pool.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/testing/qt_printers.h"

namespace {

// Texts that share blocks behave as strings of their own: they keep their characters
// after the pool is gone, end with a '\0' as any string's characters do, and a change to
// one (while others share its block, or once it is the last one left there) changes no
// other.
TEST(TextPool, TextsInSharedBlocksAreStringsOfTheirOwn) {
  QStringList expected;
  QStringList made;
  {
    TTextPool pool;
    // More lines than the first block holds, a text longer than the first block, one
    // longer than any block (some million characters), and an empty one.
    for (int i = 0; i < 3000; ++i)
      expected << QStringLiteral(" file%1.txt|18.12.2026 06:30:00|%2 B").arg(i).arg(i % 512);
    expected << QString(40000, u'x') << QString(5'000'000, u'y') << QString()
             << QStringLiteral("after them");
    for (const QString& text : expected) made << pool.Make(text);
  }
  ASSERT_EQ(made, expected);
  for (const QString& text : made) EXPECT_EQ(text.utf16()[text.size()], u'\0');

  made[10] += QStringLiteral(" and more");
  made[12][0] = u'#';
  EXPECT_EQ(made[10], expected[10] + QStringLiteral(" and more"));
  EXPECT_EQ(made[11], expected[11]);
  EXPECT_EQ(made[12], u'#' + expected[12].mid(1));
  EXPECT_EQ(made[13], expected[13]);

  QString last = made[20];
  made.clear();
  last += QStringLiteral(" and more");
  EXPECT_EQ(last, expected[20] + QStringLiteral(" and more"));
}

}  // namespace
