#pragma once
// Arrays for the megabytes of a long list whose elements lie in whole huge pages: the
// array is allocated with a huge page more than asked for, its elements begin at the
// first huge page boundary in it, and the small pages before it are never touched. Where
// the system keeps no huge pages, the array is an array like any other. (Qt's own
// growth of an array cannot be told where its elements begin; these are made here and
// grown by their users.)
#include <QArrayDataPointer>
#include <cstdint>

#include "platform/huge_pages.h"

// An empty array with room for capacity elements from its first element on.
template <class T>
QArrayDataPointer<T> HugePageArray(qsizetype capacity) {
  constexpr auto kHead = static_cast<qsizetype>(kHugePageBytes / sizeof(T)) + 1;
  const auto [header, data] = QTypedArrayData<T>::allocate(capacity + kHead);
  const auto bytes = static_cast<std::size_t>(capacity + kHead) * sizeof(T);
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const THugePageSpan span = HugePageSpan(begin, bytes);
  AdviseHugePages(data, bytes);
  // The first element at or after the boundary: the array counts its room in elements.
  const qsizetype head =
      span.bytes == 0 ? 0
                      : static_cast<qsizetype>((span.start - begin + sizeof(T) - 1) / sizeof(T));
  return QArrayDataPointer<T>(header, data + head, 0);
}
