#pragma once
// The decisions of the "Types" page: moving file types between the backed-up and the
// excluded side of a source entry with their counts, the sort order of the two type
// lists, and the size gauge drawn beside each type. Pure functions; any thread.
#include <QList>
#include <cstdint>

#include "task/extension_list.h"

// The selection anchors of both lists after a move (see SelectTypeListItem).
struct TTypeAnchors {
  int Include = -1;
  int Exclude = -1;
  friend bool operator==(const TTypeAnchors&, const TTypeAnchors&) = default;
};

// Moves the types at the given positions of the giving list (Exclude when toInclude,
// else Include) to the end of the other list, the highest position first, with their
// counters; the entry's counts follow. anchorRow is the list row that the giving
// list's selection falls back to.
TTypeAnchors MoveTypes(TExtensionList& entry, bool toInclude, QList<int> positions, int anchorRow);
// Moves every type of the giving list, the last first; its counts become 0.
TTypeAnchors MoveAllTypes(TExtensionList& entry, bool toInclude);

// Sort state of a type list: bits 0-3 the column (0 type, 1 file count, 2 size),
// 0x10 descending.
inline constexpr int kSortDescending = 0x10;
// The state after a click on a column: the sort column reverses its direction; another
// column sorts the types ascending, counts and sizes descending.
int NextSortState(int state, int column);
// True when row a comes before row b under the sort state.
bool TypeRowLess(const TTypeList::Item& a, const TTypeList::Item& b, int state);

// The gauge of a size: a lime box that fills with yellow from the bottom up to 1 MiB,
// a red one whose red level rises above it; Level is 0..10.
struct TSizeGauge {
  bool Red = false;
  int Level = 0;
  friend bool operator==(const TSizeGauge&, const TSizeGauge&) = default;
};
TSizeGauge SizeGauge(std::int64_t size);
