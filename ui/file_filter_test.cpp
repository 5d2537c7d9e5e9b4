#include "ui/file_filter.h"

#include <gtest/gtest.h>

namespace {

TEST(FileFilterTest, IndexOfTheFirstMaskHoldingTheText) {
  const QString filter = QStringLiteral("Task files|*.buj|Zip archives|*.zip;*.ZIPX|All files|*");
  const struct {
    const char* text;
    int index;
  } cases[] = {{".buj", 1}, {".zipx", 2}, {"*", 1}, {".gz", 3}, {"Zip", 2}};
  for (const auto& c : cases) EXPECT_EQ(GetFilterIndex(filter, QString::fromLatin1(c.text)), c.index) << c.text;
  EXPECT_EQ(GetFilterIndex(QString(), QStringLiteral("x")), 0);
  EXPECT_EQ(GetFilterIndex(QStringLiteral("Odd|*.a|dangling"), QStringLiteral(".b")), 1);
}

}  // namespace
