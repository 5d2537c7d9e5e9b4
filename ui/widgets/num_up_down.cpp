/*
 * Draws two stacked buttons and turns clicks and the plus and minus keys into steps of a number
 * field beside them. Both kinds of input end in Step, which changes the field and then emits the
 * signal. ButtonRect serves painting and hit testing alike, and ButtonAt settles the row the two
 * rectangles share. Place copies the field's geometry only when SetAssociate or SetAlignButton
 * runs, so a field that moves later needs one of these calls again.
 */
#include "ui/widgets/num_up_down.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <stdexcept>

#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "ui/widgets/number_edit.h"

TNumUpDown::TNumUpDown(QWidget* parent) : QWidget(parent) {
  resize(16, 21);
  setFocusPolicy(Qt::StrongFocus);
}

void TNumUpDown::SetAssociate(QWidget* edit) {
  // The search covers direct children of the same parent, and a pair without a parent skips it. It
  // runs before m_associate is touched, so a throw leaves the old binding in place.
  if (edit != nullptr && parentWidget() != nullptr) {
    for (const TNumUpDown* other :
         parentWidget()->findChildren<TNumUpDown*>(Qt::FindDirectChildrenOnly))
      if (other != this && other->m_associate == edit)
        throw std::invalid_argument(SafeFormat(Tr("%s is already associated with %s"),
                                               edit->objectName(), other->objectName())
                                        .toStdString());
  }
  // Cleared first, so an edit that fails the tests below leaves no binding; Place then keeps the
  // old geometry.
  m_associate = nullptr;
  auto* number = qobject_cast<TCustomNumEdit*>(edit);
  if (number != nullptr && number->parentWidget() == parentWidget()) m_associate = number;
  Place();
}

void TNumUpDown::SetAlignButton(TUDAlignButton align) {
  m_align = align;
  Place();
}

void TNumUpDown::Place() {
  if (m_associate == nullptr) return;
  const QRect edit = m_associate->geometry();
  // For a field at x 10 and 60 wide, udRight gives 70 and udLeft gives -6.
  const int left =
      m_align == TUDAlignButton::udRight ? edit.left() + edit.width() : edit.left() - 16;
  setGeometry(left, edit.top(), 16, edit.height());
}

QRect TNumUpDown::ButtonRect(TButton button) const {
  // At height 21 half is 10: Up covers rows 0 to 10 and Down rows 10 to 20, so the bevels overlap
  // in row 10.
  const int half = height() / 2;
  if (button == TButton::Up) return {0, 0, width(), half + 1};
  return {0, half, width(), height() - half};
}

TNumUpDown::TButton TNumUpDown::ButtonAt(const QPoint& pos) const {
  // The shared row belongs to Down: at height 21, row 9 is Up and row 10 is Down.
  if (ButtonRect(TButton::Up).contains(pos) && pos.y() < height() / 2) return TButton::Up;
  if (ButtonRect(TButton::Down).contains(pos)) return TButton::Down;
  return TButton::None;
}

void TNumUpDown::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (const TButton button : {TButton::Up, TButton::Down}) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = ButtonRect(button);
    // initFrom copies the focus state of the widget; the focus is shown once, by the frame around
    // the whole pair.
    option.state &= ~QStyle::State_HasFocus;
    if (m_pressed == button) option.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
    option.rect = option.rect.adjusted(3, 2, -3, -2);
    style()->drawPrimitive(
        button == TButton::Up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
        &option, &painter, this);
  }
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

void TNumUpDown::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  m_pressed = ButtonAt(event->position().toPoint());
  update();
}

void TNumUpDown::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Kept before clearing, because a click counts only when press and release hit the same button.
  const TButton pressed = m_pressed;
  m_pressed = TButton::None;
  if (pressed != TButton::None && ButtonAt(event->position().toPoint()) == pressed) Step(pressed);
  update();
}

void TNumUpDown::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Plus)
    Step(TButton::Up);
  else if (event->key() == Qt::Key_Minus)
    Step(TButton::Down);
  else
    QWidget::keyPressEvent(event);
}

// The field is stepped before the signal, so a directly connected slot reads the new value.
// Anything but Up counts as Down, so callers must rule out None first.
void TNumUpDown::Step(TButton button) {
  if (button == TButton::Up) {
    if (m_associate != nullptr) m_associate->IncrementValue(Increment);
    Q_EMIT UpClick();
  } else {
    if (m_associate != nullptr) m_associate->IncrementValue(-Increment);
    Q_EMIT DownClick();
  }
}
