/*
 * Lays out columns either in one row or stacked, depending on the width it is given. Arrange holds
 * the whole calculation: heightForWidth runs it without moving anything and setGeometry runs it to
 * place the items, so the height promised and the height used follow the same rules. sideBySide
 * makes the choice between the two forms from the columns' least widths.
 */
#include "editor/widgets/column_flow_layout.h"

#include <QVBoxLayout>
#include <QWidget>
#include <QWidgetItem>
#include <algorithm>

namespace {

// The height item needs at width: group boxes with wrapped texts grow as they narrow.
int ItemHeight(const QLayoutItem& item, int width) {
  // The least height is a floor, so a smaller hint cannot squeeze the item.
  const int least = item.minimumSize().height();
  if (item.hasHeightForWidth()) return std::max(item.heightForWidth(width), least);
  return std::max(item.sizeHint().height(), least);
}

}  // namespace

TColumnFlowLayout::TColumnFlowLayout(QWidget* parent) : QLayout(parent) {}

// Deletes the layout items only; the widgets belong to their parent widget. takeAt returns null
// once the list is empty, which ends the loop.
TColumnFlowLayout::~TColumnFlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void TColumnFlowLayout::addColumn(QWidget* column, int stretch) {
  addChildWidget(column);
  // A negative stretch counts as 0, which keeps the shares in Arrange from going negative.
  m_columns.append({new QWidgetItem(column), std::max(stretch, 0)});
  invalidate();
}

void TColumnFlowLayout::addGroups(std::initializer_list<QWidget*> groups, int stretch) {
  auto* column = new QWidget;
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 0, 0, 0);
  for (QWidget* group : groups) v->addWidget(group);
  v->addStretch(1);
  addColumn(column, stretch);
}

void TColumnFlowLayout::addItem(QLayoutItem* item) { m_columns.append({item, 1}); }

int TColumnFlowLayout::count() const { return static_cast<int>(m_columns.size()); }

QLayoutItem* TColumnFlowLayout::itemAt(int index) const {
  return index >= 0 && index < m_columns.size() ? m_columns[index].item : nullptr;
}

// The caller owns the item returned.
QLayoutItem* TColumnFlowLayout::takeAt(int index) {
  if (index < 0 || index >= m_columns.size()) return nullptr;
  return m_columns.takeAt(index).item;
}

int TColumnFlowLayout::Spacing() const {
  const int gap = spacing();
  return gap >= 0 ? gap : 6;
}

bool TColumnFlowLayout::sideBySide(int width) const {
  const QMargins m = contentsMargins();
  // With margins of 9 on both sides, a gap of 6 and least widths of 200 and 300, the row needs 18
  // + 6 + 500 = 524; at 523 the columns stack.
  int least = m.left() + m.right() + Spacing() * static_cast<int>(m_columns.size() - 1);
  for (const TColumn& c : m_columns) least += c.item->minimumSize().width();
  return width >= least;
}

QSize TColumnFlowLayout::sizeHint() const {
  const QMargins m = contentsMargins();
  int width = m.left() + m.right() + Spacing() * static_cast<int>(m_columns.size() - 1);
  for (const TColumn& c : m_columns) width += c.item->sizeHint().width();
  return {width, heightForWidth(width)};
}

QSize TColumnFlowLayout::minimumSize() const {
  const QMargins m = contentsMargins();
  int width = 0;
  // The widest column decides, not the sum, since the columns can stack when the pane gets narrow.
  for (const TColumn& c : m_columns) width = std::max(width, c.item->minimumSize().width());
  width += m.left() + m.right();
  return {width, heightForWidth(width)};
}

int TColumnFlowLayout::heightForWidth(int width) const {
  return Arrange(QRect(0, 0, width, 0), false);
}

void TColumnFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

int TColumnFlowLayout::Arrange(const QRect& rect, bool place) const {
  const QMargins m = contentsMargins();
  const QRect r = rect.marginsRemoved(m);
  const int gap = Spacing();
  const int n = static_cast<int>(m_columns.size());
  int height = 0;
  if (n > 0 && sideBySide(rect.width())) {
    // Each column gets its least width and its share of what is left.
    int extra = r.width() - gap * (n - 1);
    int stretch = 0;
    for (const TColumn& c : m_columns) {
      extra -= c.item->minimumSize().width();
      stretch += c.stretch;
    }
    QList<int> widths;
    int given = 0;
    for (int i = 0; i < n; ++i) {
      // Whole-number division loses pixels, so the last column takes the remainder: 100 extra over
      // three equal stretches gives 33, 33 and 34. When every stretch is 0, the extra is split
      // evenly.
      const int share = stretch > 0 ? extra * m_columns[i].stretch / stretch : extra / n;
      widths << m_columns[i].item->minimumSize().width() + (i == n - 1 ? extra - given : share);
      given += share;
      height = std::max(height, ItemHeight(*m_columns[i].item, widths.back()));
    }
    if (place) {
      int x = r.x();
      for (int i = 0; i < n; ++i) {
        m_columns[i].item->setGeometry(QRect(x, r.y(), widths[i], std::max(height, r.height())));
        x += widths[i] + gap;
      }
    }
  } else {
    // One below the other, the last taking what is left of the height.
    int y = r.y();
    for (int i = 0; i < n; ++i) {
      int h = ItemHeight(*m_columns[i].item, r.width());
      // bottom() is the last row inside the rectangle, hence the + 1. When only measuring, the
      // rectangle has no height, the difference is not positive and h stays as it is.
      if (i == n - 1) h = std::max(h, r.bottom() + 1 - y);
      if (place) m_columns[i].item->setGeometry(QRect(r.x(), y, r.width(), h));
      height += h + (i > 0 ? gap : 0);
      y += h + gap;
    }
  }
  return height + m.top() + m.bottom();
}
