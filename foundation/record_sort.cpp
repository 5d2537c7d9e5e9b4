#include "foundation/record_sort.h"

#include <cstring>
#include <vector>

namespace {

class TRecordSorter final {
 public:
  TRecordSorter(unsigned char* data, qsizetype recordSize, const TRecordLess& less)
      : m_data(data),
        m_size(static_cast<std::size_t>(recordSize)),
        m_less(less),
        m_pivot(m_size),
        m_swap(m_size) {}

  // Hoare partition around a copy of the middle record; loops over the larger
  // part and recurses into the smaller one.
  void Sort(qsizetype lo, qsizetype hi) {
    while (lo < hi) {
      std::memcpy(m_pivot.data(), At(lo + (hi - lo) / 2), m_size);
      qsizetype i = lo;
      qsizetype j = hi;
      while (i <= j) {
        // The bounds keep a comparison that is not a strict order inside the range.
        while (i < hi && m_less(At(i), m_pivot.data())) ++i;
        while (j > lo && m_less(m_pivot.data(), At(j))) --j;
        if (i <= j) {
          if (i != j) Swap(i, j);
          ++i;
          --j;
        }
      }
      if (j - lo < hi - i) {
        Sort(lo, j);
        lo = i;
      } else {
        Sort(i, hi);
        hi = j;
      }
    }
  }

 private:
  unsigned char* At(qsizetype index) const {
    return m_data + static_cast<std::size_t>(index) * m_size;
  }

  void Swap(qsizetype a, qsizetype b) {
    std::memcpy(m_swap.data(), At(a), m_size);
    std::memcpy(At(a), At(b), m_size);
    std::memcpy(At(b), m_swap.data(), m_size);
  }

  unsigned char* m_data;
  std::size_t m_size;
  const TRecordLess& m_less;
  std::vector<unsigned char> m_pivot;
  std::vector<unsigned char> m_swap;
};

}  // namespace

void SortRecords(void* data, qsizetype count, qsizetype recordSize, const TRecordLess& less) {
  if (!data || count < 2 || recordSize < 1 || !less) return;
  TRecordSorter(static_cast<unsigned char*>(data), recordSize, less).Sort(0, count - 1);
}
