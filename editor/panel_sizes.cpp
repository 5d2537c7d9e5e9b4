/*
 * Turns stored per-mille proportions into sizes, swapping in the design proportion when the stored
 * one puts a panel out of bounds.
 */
#include "editor/panel_sizes.h"

namespace {

int Share(int perMille, int whole) {
  return static_cast<int>(static_cast<long long>(perMille) * whole / 1000);
}

}  // namespace

int PerMille(int part, int whole) {
  return whole == 0 ? 0 : static_cast<int>(static_cast<long long>(part) * 1000 / whole);
}

int RightPaneWidth(int cwidth, int clientWidth, int pcw) {
  const int width = Share(cwidth, clientWidth);
  const int rest = clientWidth - width;
  // For 1000 wide, cwidth 166 gives 830 < 834, so pcw applies; 167 gives 835 against 833 and
  // stays.
  if (width * 5 < rest || width * 5 > rest * 4) return Share(pcw, clientWidth);
  return width;
}

int SelectionPanelHeight(int sheight, int pagesHeight, int psh) {
  const int height = Share(sheight, pagesHeight);
  if (height * 4 < pagesHeight || height * 4 > pagesHeight * 3) return Share(psh, pagesHeight);
  return height;
}
