/*
 * Works out picture positions, hint line breaks and row states from plain values, without touching
 * a widget.
 */
#include "app/list_row_rules.h"

#include <QStringList>
#include <algorithm>

namespace {
constexpr int kPictureInset = 23;  // from the end of the first cell to the picture's left edge
}  // namespace

QRect StatusPictureRect(const QRect& firstCell, int size) {
  // A cell 196 wide starting at 0 gives 173; one narrower than the inset gives its own left edge.
  const int left = firstCell.left() + std::max(0, firstCell.width() - kPictureInset);
  const int top = firstCell.top() + (firstCell.height() - size) / 2;
  return {left, top, size, size};
}

QString WrapHint(const QString& text, int width) {
  QStringList lines;
  QString line;
  for (QString word : text.simplified().split(u' ', Qt::SkipEmptyParts)) {
    // Each pass cuts off width characters, so width must be at least 1. The rest of the word can
    // share its line with the next word.
    while (word.size() > width) {
      if (!line.isEmpty()) lines << line;
      line.clear();
      lines << word.left(width);
      word = word.mid(width);
    }
    if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
      lines << line;
      line.clear();
    }
    line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
  }
  if (!line.isEmpty()) lines << line;
  return lines.join(u'\n');
}

TScheduleRowLook ScheduleRowLook(const QString& caption, int data) {
  TScheduleRowLook look;
  if (data <= 0) return look;
  // The low seven bits hold the slot number from 1: 131 is 128 + 3, which gives slot 2.
  look.slot = (data & 127) - 1;
  look.kind = caption.isEmpty() ? TScheduleRowKind::kSchedule : TScheduleRowKind::kTask;
  if (look.kind == TScheduleRowKind::kSchedule) {
    look.active = (data & kScheduleActiveMark) != 0;
    look.error = (data & kScheduleErrorMark) != 0;
  }
  return look;
}
