#pragma once
// An index from keys to the lowest list index that holds each key, for lists too large
// for a string-keyed hash: it keeps only list indexes and 32 bits of each key's hash
// (eight bytes a slot, open addressing), and asks the caller whether an entry holds the
// key sought. The caller hashes its keys (tools/path_store.h). Not thread-safe.
#include <cstdint>
#include <vector>

class TPathIndex final {
 public:
  void Clear() {
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_used = 0;
  }

  // Notes index under hash; same(i) tells whether entry i holds the same key. An entry
  // with the same key and a lower index keeps its place.
  template <typename Same>
  void Insert(std::int32_t index, std::uint64_t hash, Same same) {
    if ((m_used + 1) * 2 > m_slots.size()) Grow();
    const std::uint32_t tag = Tag(hash);
    for (std::size_t s = tag & Mask();; s = (s + 1) & Mask()) {
      TSlot& slot = m_slots[s];
      if (slot.Index < 0) {
        slot = {index, tag};
        ++m_used;
        return;
      }
      if (slot.Tag == tag && same(slot.Index)) {
        if (index < slot.Index) slot.Index = index;
        return;
      }
    }
  }

  // The lowest index whose entry holds the key (same), -1 when none does.
  template <typename Same>
  std::int32_t Find(std::uint64_t hash, Same same) const {
    if (m_slots.empty()) return -1;
    const std::uint32_t tag = Tag(hash);
    for (std::size_t s = tag & Mask();; s = (s + 1) & Mask()) {
      const TSlot& slot = m_slots[s];
      if (slot.Index < 0) return -1;
      if (slot.Tag == tag && same(slot.Index)) return slot.Index;
    }
  }

 private:
  struct TSlot {
    std::int32_t Index = -1;
    std::uint32_t Tag = 0;
  };
  static std::uint32_t Tag(std::uint64_t hash) { return std::uint32_t(hash ^ (hash >> 32)); }
  std::size_t Mask() const { return m_slots.size() - 1; }

  // Doubles the table; the tags place every slot again without the keys.
  void Grow() {
    std::vector<TSlot> old(m_slots.empty() ? 16 : m_slots.size() * 2);
    old.swap(m_slots);
    for (const TSlot& slot : old) {
      if (slot.Index < 0) continue;
      std::size_t s = slot.Tag & Mask();
      while (m_slots[s].Index >= 0) s = (s + 1) & Mask();
      m_slots[s] = slot;
    }
  }

  std::vector<TSlot> m_slots;
  std::size_t m_used = 0;
};
