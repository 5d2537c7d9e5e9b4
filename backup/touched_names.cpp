#include "backup/touched_names.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;
// A folder's copy touches seven names per file: a first table for a few dozen files.
constexpr std::size_t kFirstSlots = 256;

// The table of the last set let go on this thread, all slots free, for the next set.
thread_local std::vector<std::uint32_t> tSpareSlots;

std::uint64_t Fold(std::uint64_t h, QStringView text) {
  for (const QChar c : text) h = (h ^ c.unicode()) * kFnvPrime;
  return h;
}

}  // namespace

std::uint64_t TTouchedNames::BaseState(QStringView base) const {
  if (m_baseKnown && QStringView(m_base) == base) return m_baseState;
  m_base.assign(base.utf16(), static_cast<std::size_t>(base.size()));
  m_baseState = Fold(kFnvOffset, base);
  m_baseKnown = true;
  return m_baseState;
}

std::uint32_t TTouchedNames::HashOf(QStringView base, QStringView extension,
                                    QStringView tail) const {
  // The same text gives the same hash however it is split into parts.
  std::uint64_t h = Fold(Fold(BaseState(base), extension), tail);
  // Mixed so that the low bits, which pick the slot, depend on every character.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  const auto small = static_cast<std::uint32_t>(h ^ (h >> 32));
  return small == 0 ? 1 : small;
}

bool TTouchedNames::Insert(QStringView base, QStringView extension, QStringView tail) {
  if ((m_count + 1) * 2 > m_slots.size()) Grow();
  const std::uint32_t h = HashOf(base, extension, tail);
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    if (m_slots[i] == h) return true;
    if (m_slots[i] == 0) {
      m_slots[i] = h;
      ++m_count;
      return false;
    }
  }
}

bool TTouchedNames::Contains(QStringView base, QStringView extension, QStringView tail) const {
  if (m_count == 0) return false;
  const std::uint32_t h = HashOf(base, extension, tail);
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    if (m_slots[i] == h) return true;
    if (m_slots[i] == 0) return false;
  }
}

TTouchedNames::~TTouchedNames() {
  // A table grows when it is half full, so one that holds a quarter of its slots or
  // more costs no more to clear than its names cost to put in. A large table that
  // holds a few names is not kept: each folder after it would clear it whole.
  if (m_slots.size() <= tSpareSlots.size() ||
      (m_slots.size() > kFirstSlots && m_count * 4 < m_slots.size()))
    return;
  std::fill(m_slots.begin(), m_slots.end(), 0u);
  tSpareSlots.swap(m_slots);
}

void TTouchedNames::Grow() {
  if (m_slots.empty() && !tSpareSlots.empty()) {
    m_slots.swap(tSpareSlots);
    return;
  }
  std::vector<std::uint32_t> old(m_slots.empty() ? kFirstSlots : m_slots.size() * 2, 0);
  old.swap(m_slots);
  const std::size_t mask = m_slots.size() - 1;
  for (const std::uint32_t h : old) {
    if (h == 0) continue;
    std::size_t i = h & mask;
    while (m_slots[i] != 0) i = (i + 1) & mask;
    m_slots[i] = h;
  }
}
