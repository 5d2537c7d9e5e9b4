/*
 * Paints the cells of the task list without calling the base class's paint, and answers the
 * tooltip over the result picture. Both paths get the picture's rectangle from StatusPictureRect
 * and PictureSize, so the spot that shows the hint is the spot that was painted. Both read the
 * result under kResultRole: its sign picks the picture, and a value other than 0 allows the hint.
 */
#include "app/widgets/task_row_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

#include "app/list_row_rules.h"
#include "foundation/system_error.h"
#include "ui/widgets/message_icons.h"

namespace {
constexpr int kNameIndent = 6;
constexpr int kCellIndent = 2;
}  // namespace

TTaskRowDelegate::TTaskRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      m_error(MessageIcon(TMsgIcon::Error)),
      m_success(QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton)) {}

int TTaskRowDelegate::PictureSize(const QStyleOptionViewItem& option) {
  return std::min(16, option.rect.height());
}

void TTaskRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  painter->save();
  painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  QRect text =
      option.rect.adjusted(index.column() == 0 ? kNameIndent : kCellIndent, 0, -kCellIndent, 0);
  if (index.column() == 0) {
    const QRect picture = StatusPictureRect(option.rect, PictureSize(option));
    text.setRight(picture.left() - kCellIndent);
    // A failed HRESULT has its top bit set and is negative as an int: 0x80070005 gets the error
    // picture, 0 or 1 the success one.
    const bool failed = index.data(kResultRole).toInt() < 0;
    (failed ? m_error : m_success).paint(painter, picture);
  }
  // Must follow setRight above, since the text is cut to the width left beside the picture.
  const QString shown = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                      Qt::ElideRight, text.width());
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shown);
  painter->restore();
}

bool TTaskRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip)
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  const QRect picture = StatusPictureRect(option.rect, PictureSize(option));
  const int result = index.data(kResultRole).toInt();
  if (index.column() != 0 || result == 0 || !picture.contains(event->pos())) {
    QToolTip::hideText();
    return true;
  }
  // The mask keeps the code part of the HRESULT: 0x80070005 gives 5. The hint goes away when the
  // mouse leaves picture.
  QToolTip::showText(view->viewport()->mapToGlobal(picture.bottomLeft()),
                     WrapHint(SystemErrorMessage(static_cast<std::uint32_t>(result) & 0xFFFF)),
                     view->viewport(), picture);
  return true;
}
