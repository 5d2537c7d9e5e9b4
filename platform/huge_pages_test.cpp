/*
 * Checks the rounding of HugePageSpan on worked numbers, then the effect of AdviseHugePages on a
 * real mapping. The second test advises a range with one whole huge page in it and reads the
 * kernel's flags back through MappingFlags, inside that page and before it. It is skipped where
 * the kernel refuses the advice.
 */
#include "platform/huge_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <QFile>
#include <QString>

namespace {

constexpr std::uintptr_t kHuge = kHugePageBytes;

TEST(HugePages, SpanIsTheWholeAlignedHugePagesWithinTheRange) {
  struct TCase {
    const char* what;
    std::uintptr_t begin;
    std::size_t bytes;
    THugePageSpan span;
  };
  // In the third case the start 4 * kHuge + 1 rounds up to 5 * kHuge and the end 7 * kHuge + 1
  // down to 7 * kHuge, which leaves two pages. In the sixth both ends round to 5 * kHuge, so
  // nothing is left.
  const TCase cases[] = {
      {"aligned, two pages", 4 * kHuge, 2 * kHuge, {4 * kHuge, 2 * kHuge}},
      {"aligned, a byte short of two", 4 * kHuge, 2 * kHuge - 1, {4 * kHuge, kHuge}},
      {"starts a byte past a page", 4 * kHuge + 1, 3 * kHuge, {5 * kHuge, 2 * kHuge}},
      {"ends a byte past a page", 4 * kHuge + 16, 2 * kHuge, {5 * kHuge, kHuge}},
      {"unaligned, less than two pages", 4 * kHuge + 16, 2 * kHuge - 32, {}},
      {"exactly one page", 7 * kHuge, kHuge, {7 * kHuge, kHuge}},
      {"smaller than a page", 7 * kHuge, kHuge - 1, {}},
      {"empty", 7 * kHuge, 0, {}},
      {"near the top of the address space", ~std::uintptr_t{0} - 16, 8, {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(HugePageSpan(c.begin, c.bytes), c.span) << c.what;
}

// The kernel's flags of the mapping that holds address, from /proc/self/smaps.
QString MappingFlags(std::uintptr_t address) {
  QFile smaps(QStringLiteral("/proc/self/smaps"));
  if (!smaps.open(QIODevice::ReadOnly)) return QString();
  bool inside = false;
  for (const QByteArray& line : smaps.readAll().split('\n')) {
    const qsizetype dash = line.indexOf('-');
    const qsizetype blank = line.indexOf(' ');
    // A mapping begins with a line like "7f00-7f20 rw-p", its dash before the first blank; the
    // lines after it describe that mapping until the next such line.
    if (dash > 0 && blank > dash && !line.startsWith("VmFlags")) {
      bool ok = false;
      const auto from = static_cast<std::uintptr_t>(line.left(dash).toULongLong(&ok, 16));
      const auto to = static_cast<std::uintptr_t>(
          line.mid(dash + 1, blank - dash - 1).toULongLong(nullptr, 16));
      inside = ok && from <= address && address < to;
    } else if (inside && line.startsWith("VmFlags:")) {
      return QString::fromLatin1(line.mid(8)).simplified();
    }
  }
  return QString();
}

TEST(HugePages, AdviceReachesOnlyTheWholePagesOfTheRange) {
  // Four pages are enough for any base: aligned lies less than one page past it, and the range
  // ends two pages and 4096 bytes after aligned.
  const std::size_t length = 4 * kHugePageBytes;
  void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  const auto base = reinterpret_cast<std::uintptr_t>(mapped);
  // A range that starts a small page into one huge page and ends a small page into the
  // second one after it: only the huge page between them is whole.
  const std::uintptr_t aligned = (base + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t begin = aligned + 4096;
  const std::size_t bytes = 2 * kHugePageBytes;
  const THugePageSpan span = HugePageSpan(begin, bytes);
  ASSERT_EQ(span, (THugePageSpan{aligned + kHuge, kHugePageBytes}));
  // The span was just found not to be empty, so false can only mean that the system refused.
  if (!AdviseHugePages(reinterpret_cast<const void*>(begin), bytes)) {
    munmap(mapped, length);
    GTEST_SKIP() << "this kernel keeps no huge pages";
  }
  EXPECT_TRUE(MappingFlags(span.start).split(u' ').contains(QStringLiteral("hg")));
  EXPECT_TRUE(MappingFlags(span.start + span.bytes - 1).split(u' ').contains(QStringLiteral("hg")));
  // madvise splits the mapping at the ends of the span, so the memory before it has flags of its
  // own.
  EXPECT_FALSE(MappingFlags(begin).split(u' ').contains(QStringLiteral("hg")));
  // From begin, one page's length reaches 4096 bytes into the next huge page: start and end both
  // round to aligned + kHuge, and no whole page fits.
  EXPECT_FALSE(AdviseHugePages(reinterpret_cast<const void*>(begin), kHugePageBytes));
  munmap(mapped, length);
}

}  // namespace
