/*
 * An event filter on the list's viewport and on its window drives one label that is reused for
 * each hint. Mouse moves over the viewport go to ShowAt, which fills, moves or hides the label
 * according to the row's text. Leave, hide and deactivation events of either watched widget hide
 * it.
 */
#include "tools/widgets/row_hint.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>

TRowHint::TRowHint(QAbstractItemView* view) : QObject(view), m_view(view) {
  m_label = new QLabel(view, Qt::ToolTip | Qt::FramelessWindowHint);
  m_label->setObjectName(QStringLiteral("RowHint"));
  m_label->setForegroundRole(QPalette::ToolTipText);
  m_label->setBackgroundRole(QPalette::ToolTipBase);
  m_label->setAutoFillBackground(true);
  m_label->setAlignment(Qt::AlignCenter);
  m_label->hide();
  view->setMouseTracking(true);
  view->viewport()->installEventFilter(this);
  // The filter goes on the window the view has at this moment, so the view must already stand in
  // its window when the hint is made.
  view->window()->installEventFilter(this);
}

bool TRowHint::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
      if (watched == m_view->viewport()) {
        const auto* move = static_cast<QMouseEvent*>(event);
        ShowAt(move->position().toPoint(), move->globalPosition().toPoint());
      }
      break;
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
      Hide();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void TRowHint::ShowAt(const QPoint& viewportPos, const QPoint& globalPos) {
  const QString text = m_view->indexAt(viewportPos).data(kRowHintRole).toString();
  if (text.isEmpty()) {
    Hide();
    return;
  }
  // The label is measured again when the text or font changed: a text 200 px wide in a font 16 px
  // high gives 210 x 19.
  if (m_label->text() != text || m_label->font() != m_view->font()) {
    m_label->setFont(m_view->font());
    m_label->setText(text);
    const QFontMetrics metrics(m_view->font());
    m_label->setFixedSize(metrics.horizontalAdvance(text) + 10, metrics.height() + 3);
  }
  m_label->move(globalPos + QPoint(10, 10));
  m_label->show();
}

void TRowHint::Hide() { m_label->hide(); }
