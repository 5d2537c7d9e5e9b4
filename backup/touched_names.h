#pragma once
// The names of a destination folder that the run has written or deleted since it read
// the folder's listing: those are looked up on the disk again instead of in the
// listing. A file's copy touches several names at once (its base name with every
// form's extension, and the temporary names), so a name is kept as its base and an
// extension, hashed without building the joined string.
//
// The set keeps 32-bit hashes only: a name that was never touched may in the rare
// case (about one in 10^5 lookups in a folder of 5,000 files) count as touched, which
// only costs a look at the disk; a touched name always counts as touched. Small hashes
// keep the table of a large folder small. A run walks folder after folder, each with a
// set of its own: a set let go leaves its table, cleared, to the next set made on the
// same thread, so that a folder of the size of the last one neither allocates nor grows
// a table again.
// A file's names share its base, which is hashed once for them all.
// Not thread-safe: one folder walk owns it.
#include <QStringView>
#include <cstdint>
#include <string>
#include <vector>

class TTouchedNames final {
 public:
  TTouchedNames() = default;
  ~TTouchedNames();
  TTouchedNames(const TTouchedNames&) = default;
  TTouchedNames(TTouchedNames&&) noexcept = default;
  TTouchedNames& operator=(const TTouchedNames&) = default;
  TTouchedNames& operator=(TTouchedNames&&) noexcept = default;

  // Marks base + extension + tail as touched. Answers what Contains answered before, so
  // that a name looked up and then marked is hashed once.
  bool Insert(QStringView base, QStringView extension = {}, QStringView tail = {});
  // True when base + extension + tail was marked (or, rarely, collides with a marked
  // name).
  bool Contains(QStringView base, QStringView extension = {}, QStringView tail = {}) const;
  // True while no name has been marked.
  bool Empty() const { return m_count == 0; }

 private:
  std::uint32_t HashOf(QStringView base, QStringView extension, QStringView tail) const;
  // The hash state after base, from the last base asked for when it is the same text.
  std::uint64_t BaseState(QStringView base) const;
  void Grow();

  // Open addressing with linear probing; 0 marks a free slot (no hash is 0).
  std::vector<std::uint32_t> m_slots;
  std::size_t m_count = 0;
  mutable std::u16string m_base;  // the last base hashed, and its state
  mutable std::uint64_t m_baseState = 0;
  mutable bool m_baseKnown = false;
};
