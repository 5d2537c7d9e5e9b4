/*
 * Computes dialog widths that never fall below the width passed in.
 */
#include "ui/text_dialog_sizes.h"

#include <algorithm>
#include <cmath>

int MemoClientWidth(int clientWidth, int widestLine, int workAreaWidth) {
  const int need = static_cast<int>(std::lround(widestLine * 1.1));
  if (clientWidth >= need) return clientWidth;
  return std::max(clientWidth, std::min(need, workAreaWidth / 2));
}

int InputClientWidth(int designWidth, int textWidth) {
  return std::max(designWidth, textWidth + 20);
}
