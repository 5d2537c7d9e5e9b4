/*
 * Computes the rectangles of a progress bar from plain numbers. For a moving block the caller
 * advances position with StepReverse or StepContinuous and passes it to ReverseBlock or
 * ContinuousBlock; the two pairs measure position differently and cannot be mixed.
 */
#include "ui/progress_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

int ProgressInset(int height, int border) {
  const int inset = 1 + border;
  return height / 2 < inset ? height / 2 - 1 : inset;
}

QRect NormalFill(int width, int height, int inset, int position, int min, int max) {
  if (max == min) return {};
  // Needs 64 bits: position 2'000'000'000 times a usable width of 147 overflows an int.
  const std::int64_t share = static_cast<std::int64_t>(position - min) * (width - 2 * inset);
  const auto right =
      inset + static_cast<int>(std::lround(static_cast<double>(share) / (max - min)));
  // QRect counts both corners as inside, hence the far one moves in by a pixel. At position = min
  // this puts right before left, an empty rectangle.
  return QRect(QPoint(inset, inset), QPoint(right, height - inset)).adjusted(0, 0, -1, -1);
}

void StepReverse(int width, int barWidth, int increment, int& position, bool& forward) {
  position += increment;
  if (position >= width - barWidth - 2) {
    // position is the distance from the end where the block set out, so 0 after a turn means the
    // far end: width 151, block 50 and inset 2 give left 99.
    position = 0;
    forward = !forward;
  }
}

QRect ReverseBlock(int width, int height, int inset, int barWidth, int position, bool forward) {
  const int left = forward ? inset + position : width - barWidth - inset - position;
  return {left, inset, barWidth, height - 2 * inset};
}

void StepContinuous(int width, int barWidth, int increment, int& position) {
  position += increment;
  // position is the block's right edge. The block restarts when only a tenth of it is left before
  // the bar's end, and again shows a tenth: 196 becomes 5 for width 151 and block 50.
  if (position >= barWidth + width - barWidth / 10) position = barWidth / 10;
}

QRect ContinuousBlock(int width, int height, int inset, int barWidth, int position) {
  const int left = position - barWidth > 1 ? position - barWidth : inset;
  const int right = std::min(position, width - inset);
  return QRect(QPoint(left, inset), QPoint(right, height - inset)).adjusted(0, 0, -1, -1);
}
