#include "editor/widgets/size_gauge_delegate.h"

#include <QPainter>

#include "editor/type_moves.h"

namespace {

constexpr int kGaugeWidth = 12;  // the box and the gap before the text

}  // namespace

void TSizeGaugeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  // The row's selection colour fills the gauge's place as well.
  if (option.state & QStyle::State_Selected)
    painter->fillRect(option.rect, option.palette.highlight());
  QStyleOptionViewItem text(option);
  text.rect.adjust(kGaugeWidth, 0, 0, 0);
  QStyledItemDelegate::paint(painter, text, index);
  const TSizeGauge gauge = SizeGauge(index.data(Qt::UserRole + 1).toLongLong());
  painter->save();
  const int top = option.rect.top() + (option.rect.height() - 13) / 2;
  const QRect box(option.rect.left() + 3, top, 7, 13);
  painter->setPen(Qt::black);
  painter->setBrush(gauge.Red ? QColor(Qt::red) : QColor(0, 255, 0));
  painter->drawRect(box);
  // Lime fills with yellow from the bottom; red shows its level below a yellow top.
  const QRect inner = box.adjusted(1, 1, 0, 0);
  const int level = inner.height() * gauge.Level / 10;
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor(Qt::yellow));
  if (!gauge.Red && level > 0)
    painter->drawRect(inner.left(), inner.bottom() - level + 1, inner.width(), level);
  else if (gauge.Red && level < inner.height())
    painter->drawRect(inner.left(), inner.top(), inner.width(), inner.height() - level);
  painter->restore();
}

QSize TSizeGaugeDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.rwidth() += kGaugeWidth;
  size.setHeight(std::max(size.height(), 16));
  return size;
}
