#pragma once
// Memory of long lists backed by huge pages where the system offers them. The first
// touch of every small page of fresh memory costs a fault, and a fault is dear on some
// machines (a virtual machine traps each one): a preview of 10^5 files touches
// thousands of pages for its lines alone. A huge page is taken with one fault instead
// of 512. Only advice: where the system keeps no huge pages, memory stays as it was.
#include <cstddef>
#include <cstdint>

// The size of a huge page whose advice is asked for.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// The part of [begin, begin + bytes) that whole, aligned huge pages cover: its start
// and length (0 where no whole huge page fits), so that memory outside the range, which
// may belong to others, is never advised.
struct THugePageSpan {
  std::uintptr_t start = 0;
  std::size_t bytes = 0;
  friend bool operator==(const THugePageSpan&, const THugePageSpan&) = default;
};
THugePageSpan HugePageSpan(std::uintptr_t begin, std::size_t bytes);

// Advises huge pages for the span of [begin, begin + bytes), which should not have been
// touched yet (pages already there stay small). False when nothing was advised: no
// whole huge page fits, or the system refused.
bool AdviseHugePages(const void* begin, std::size_t bytes);
