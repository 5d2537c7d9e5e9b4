/*
 * Rounds a range inward to whole huge pages and passes only that part to madvise.
 */
#include "platform/huge_pages.h"

#include <sys/mman.h>

THugePageSpan HugePageSpan(std::uintptr_t begin, std::size_t bytes) {
  const std::uintptr_t mask = kHugePageBytes - 1;
  const std::uintptr_t start = (begin + mask) & ~mask;
  const std::uintptr_t end = (begin + bytes) & ~mask;
  // start < begin means that rounding up wrapped around past the highest address.
  if (start < begin || end <= start) return {};
  return {start, end - start};
}

bool AdviseHugePages(const void* begin, std::size_t bytes) {
  const THugePageSpan span = HugePageSpan(reinterpret_cast<std::uintptr_t>(begin), bytes);
  if (span.bytes == 0) return false;
  return madvise(reinterpret_cast<void*>(span.start), span.bytes, MADV_HUGEPAGE) == 0;
}
