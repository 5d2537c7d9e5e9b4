#pragma once
// What the list editors do to the order and the selection of their entries: moving
// the selected entries one place up or down, and which entry is current after some
// were removed. The editors apply the result to their list box, so that the entries
// keep their attached objects. Pure functions; any thread.
#include <QList>

struct TListMove {
  QList<int> order;      // order[i]: the old index of the entry now at i
  QList<bool> selected;  // the selection in the new order
  int current = -1;      // the entry to make current; -1: none moved, keep it
};

// Each selected entry, taken from the top, moves one place up, except a selected block
// that already starts at the top; current is the top-most moved entry.
TListMove MoveSelectedUp(const QList<bool>& selected);
// The mirror image: from the bottom, one place down; current is the bottom-most moved.
TListMove MoveSelectedDown(const QList<bool>& selected);

// The current entry after removing entries: the previous current position, or the
// last entry when the list got shorter; -1 for an empty list.
int CurrentAfterRemoval(int previousCurrent, int newCount);
