#include "task/huge_page_array.h"

#include <gtest/gtest.h>

#include <QList>

#include "task/source_scan.h"

namespace {

// An array holds the elements it was made for where it begins: a list made of it takes
// them without moving, and a long one begins where a huge page does (its first element
// within the first element's length after the boundary).
TEST(HugePageArray, HoldsItsCapacityFromItsFirstElementOn) {
  constexpr auto kLineBytes = sizeof(TSelectionLine);
  for (const qsizetype capacity :
       {qsizetype{1}, qsizetype{1000}, static_cast<qsizetype>(3 * kHugePageBytes / kLineBytes)}) {
    QList<TSelectionLine> lines(HugePageArray<TSelectionLine>(capacity));
    const TSelectionLine* first = lines.constData();
    for (qsizetype i = 0; i < capacity; ++i)
      lines.append({QString::number(i), static_cast<int>(i)});
    EXPECT_EQ(lines.constData(), first) << capacity;
    if (static_cast<std::size_t>(capacity) * kLineBytes >= kHugePageBytes) {
      EXPECT_LT(reinterpret_cast<std::uintptr_t>(first) % kHugePageBytes, kLineBytes) << capacity;
    }
    ASSERT_EQ(lines.size(), capacity);
    EXPECT_EQ(lines.back(),
              (TSelectionLine{QString::number(capacity - 1), static_cast<int>(capacity - 1)}));
    // Past its capacity the list grows as any list does.
    lines.append({QStringLiteral("one more"), -1});
    EXPECT_EQ(lines.front(), (TSelectionLine{QStringLiteral("0"), 0}));
    EXPECT_EQ(lines.back(), (TSelectionLine{QStringLiteral("one more"), -1}));
  }
}

}  // namespace
