/*
 * Paints the cells of a schedule list without the base delegate's drawing. Each cell takes its
 * row's look from the text and the Qt::UserRole number in column 0, then fills its background,
 * picks font and pen, and draws an error picture if needed and its own elided text. The colour
 * helpers choose a shade by the palette's base colour.
 */
#include "app/widgets/schedule_row_delegate.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "app/list_row_rules.h"
#include "ui/widgets/message_icons.h"

namespace {
constexpr int kCaptionIndent = 2;

// A colour that stands out on the window colour: the darker shade on a light window.
QColor OnWindow(const QPalette& palette, const QColor& dark, const QColor& light) {
  // Lightness runs from 0 to 255; exactly 128 still counts as dark and gets the light shade.
  return palette.color(QPalette::Base).lightness() > 128 ? dark : light;
}
}  // namespace

TScheduleRowDelegate::TScheduleRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_error(MessageIcon(TMsgIcon::Error)) {}

QColor TScheduleRowDelegate::ActiveColour(const QPalette& palette) {
  return OnWindow(palette, QColor(0, 128, 0), QColor(110, 220, 110));
}

QColor TScheduleRowDelegate::InactiveColour(const QPalette& palette) {
  return OnWindow(palette, QColor(200, 0, 0), QColor(255, 120, 120));
}

void TScheduleRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const QModelIndex first = index.siblingAtColumn(0);
  const TScheduleRowLook look =
      ScheduleRowLook(first.data(Qt::DisplayRole).toString(), first.data(Qt::UserRole).toInt());
  // Only task rows show a selection, so the schedule colours below always lie on the base colour
  // they were chosen for.
  const bool selected =
      look.kind == TScheduleRowKind::kTask && (option.state & QStyle::State_Selected);
  painter->save();
  painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
  QFont font = option.font;
  font.setBold(look.kind == TScheduleRowKind::kTask);
  painter->setFont(font);
  QColor pen = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  if (look.kind == TScheduleRowKind::kSchedule)
    pen = look.active ? ActiveColour(option.palette) : InactiveColour(option.palette);
  painter->setPen(pen);
  QRect text = option.rect.adjusted(kCaptionIndent, 0, -kCaptionIndent, 0);
  if (index.column() == 0 && look.error) {
    const int size = std::min(16, option.rect.height());
    // Centred vertically: a 20 pixel row gives size 16 and offset 2, a 12 pixel row size 12 and
    // offset 0.
    m_error.paint(painter, QRect(text.left(), option.rect.top() + (option.rect.height() - size) / 2,
                                 size, size));
  }
  // Measured with the font set above, since bold task names are usually wider than option.font
  // suggests.
  const QString shown = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(),
                                                      Qt::ElideRight, text.width());
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shown);
  painter->restore();
}
