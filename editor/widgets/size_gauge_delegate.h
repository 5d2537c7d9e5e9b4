#pragma once
// Draws the size column of the type lists: the size gauge (see SizeGauge) before the
// size text. UI thread only.
#include <QStyledItemDelegate>

class TSizeGaugeDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
