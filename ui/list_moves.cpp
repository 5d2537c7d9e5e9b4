/*
 * Computes reorderings as data: order[i] is the old index of the entry now at i, and the selection
 * marks move along with their entries.
 */
#include "ui/list_moves.h"

#include <algorithm>
#include <utility>

namespace {

TListMove Identity(const QList<bool>& selected) {
  TListMove move;
  move.selected = selected;
  for (int i = 0; i < selected.size(); ++i) move.order << i;
  return move;
}

void Swap(TListMove& move, qsizetype a, qsizetype b) {
  std::swap(move.order[a], move.order[b]);
  std::swap(move.selected[a], move.selected[b]);
}

}  // namespace

TListMove MoveSelectedUp(const QList<bool>& selected) {
  TListMove move = Identity(selected);
  // Ascending order lets a block move as one: for {false, true, true} the first swap frees place 1
  // for the next entry, giving order {1, 2, 0} and current 0. A block already at the top stays
  // put.
  for (qsizetype i = 1; i < move.selected.size(); ++i) {
    if (!move.selected[i] || move.selected[i - 1]) continue;
    Swap(move, i - 1, i);
    if (move.current < 0) move.current = static_cast<int>(i - 1);
  }
  return move;
}

TListMove MoveSelectedDown(const QList<bool>& selected) {
  TListMove move = Identity(selected);
  // Runs from the end for the same reason; the signed index makes lists shorter than two skip the
  // loop.
  for (qsizetype i = move.selected.size() - 2; i >= 0; --i) {
    if (!move.selected[i] || move.selected[i + 1]) continue;
    Swap(move, i, i + 1);
    if (move.current < 0) move.current = static_cast<int>(i + 1);
  }
  return move;
}

int CurrentAfterRemoval(int previousCurrent, int newCount) {
  // This also keeps std::clamp from getting an upper bound below its lower one, which is
  // undefined.
  if (newCount <= 0) return -1;
  return std::clamp(previousCurrent, 0, newCount - 1);
}
