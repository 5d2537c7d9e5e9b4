/*
 * Works out the pop-up list's size from its entries and the message list's position from the work
 * area, with nothing kept between calls.
 */
#include "ui/list_window_layout.h"

namespace {
constexpr int kCornerGap = 5;
}  // namespace

QSize PopupListSize(int minWidth, int widestEntry, int entryCount, int requestedHeight,
                    int itemHeight) {
  const int width = minWidth > widestEntry + 11 ? minWidth : widestEntry + 22;
  const int all = itemHeight * entryCount;
  // A request equal to the full height fails the test: 3 entries of 17 and a request of 51 give
  // 57.
  const int height = requestedHeight != 0 && requestedHeight < all ? requestedHeight : all + 6;
  return {width, height};
}

QPoint StatusListCorner(TStatusListPos pos, const QRect& workArea, const QSize& size) {
  const int left = workArea.left() + kCornerGap;
  const int top = workArea.top() + kCornerGap;
  // Left plus width is used because QRect::right() lies one pixel further in: 100 + 1000 - 200 - 5
  // = 895.
  const int right = workArea.left() + workArea.width() - size.width() - kCornerGap;
  const int bottom = workArea.top() + workArea.height() - size.height() - kCornerGap;
  switch (pos) {
    case TStatusListPos::spTopLeft:
      return {left, top};
    case TStatusListPos::spTopRight:
      return {right, top};
    case TStatusListPos::spBottomLeft:
      return {left, bottom};
    case TStatusListPos::spBottomRight:
      return {right, bottom};
    case TStatusListPos::spCenter:
      break;
  }
  return {workArea.left() + (workArea.width() - size.width()) / 2,
          workArea.top() + (workArea.height() - size.height()) / 2};
}
