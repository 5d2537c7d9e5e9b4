/*
 * Checks the pair numbering and the building of name filters on literal filter texts, among them
 * empty input, dangling names and masks with their own classes.
 */
#include "ui/file_filter.h"

#include <gtest/gtest.h>

namespace {

TEST(FileFilterTest, IndexOfTheFirstMaskHoldingTheText) {
  const QString filter = QStringLiteral("Task files|*.buj|Zip archives|*.zip;*.ZIPX|All files|*");
  const struct {
    const char* text;
    int index;
  } cases[] = {{".buj", 1}, {".zipx", 2}, {"*", 1}, {".gz", 3}, {"Zip", 2}};
  // ".gz" is in none of the masks, so the pair count 3 comes back; "*" already occurs in "*.buj"
  // and gives 1.
  for (const auto& c : cases)
    EXPECT_EQ(GetFilterIndex(filter, QString::fromLatin1(c.text)), c.index) << c.text;
  EXPECT_EQ(GetFilterIndex(QString(), QStringLiteral("x")), 0);
  // Three parts hold one complete pair, so the fallback is 1.
  EXPECT_EQ(GetFilterIndex(QStringLiteral("Odd|*.a|dangling"), QStringLiteral(".b")), 1);
}

TEST(FileFilterTest, NameFiltersMatchTheMasksWithoutRegardToCase) {
  // The blank after ";" is trimmed away, and the closing "|" leaves an empty last part that forms
  // no pair.
  EXPECT_EQ(
      FileTypeFilters(QStringLiteral("Task files|*.buj|Zip archives|*.zip; *.7z|All files|*.*|")),
      QStringList({QStringLiteral("Task files (*.[bB][uU][jJ])"),
                   QStringLiteral("Zip archives (*.[zZ][iI][pP] *.7[zZ])"),
                   QStringLiteral("All files (*)")}));
  const struct {
    const char* text;
    QStringList filters;
  } cases[] = {
      {"", {}},
      {"Logs|*.log|dangling", {"Logs (*.[lL][oO][gG])"}},
      {"Nothing||Sets|[ab]*.txt", {"Sets ([ab]*.txt)"}},
      {"Report|report_?.odt", {"Report ([rR][eE][pP][oO][rR][tT]_?.[oO][dD][tT])"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileTypeFilters(QString::fromUtf8(c.text)), c.filters) << c.text;
}

}  // namespace
