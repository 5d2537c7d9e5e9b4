/*
 * Keeps a number field within its bounds: values set by code are clamped at once, while typed ones
 * are checked when the focus leaves. A value that passes, or any value with the check off, goes
 * through SetValue.
 */
#include "ui/widgets/range_edit.h"

#include <QTimer>

#include "ui/widgets/error_beep.h"
#include "ui/widgets/message_box.h"

TRangeEdit::TRangeEdit(QWidget* parent) : TNumberEdit(parent) {}

void TRangeEdit::SetValue(std::int64_t value) {
  TNumberEdit::SetValue(ClampToRange(value, m_min, m_max));
}

void TRangeEdit::SetMinValue(std::int64_t value) {
  m_min = value;
  SetValue(StoredValue());
}

void TRangeEdit::SetMaxValue(std::int64_t value) {
  m_max = value;
  SetValue(StoredValue());
}

bool TRangeEdit::IsInRange(std::int64_t value) const { return ::IsInRange(value, m_min, m_max); }

void TRangeEdit::focusOutEvent(QFocusEvent* event) {
  const std::int64_t value = Value();
  SetStoredValue(value);
  if (m_rangeCheck && !IsInRange(value)) {
    ErrorBeep();
    const QString message = RangeErrorText(m_min, m_max, Format().mode, Format().bits);
    // The base class's own handling is bypassed on this path.
    QLineEdit::focusOutEvent(event);
    // The focus comes back once the change of focus that left the field is over.
    QTimer::singleShot(0, this, [this, message] {
      setFocus();
      Q_EMIT RangeError(message);
      if (ShowErrors)
        ErrorDialogAt(mapToGlobal(QPoint(0, height())), message, TDefaultMonitor::dmActiveForm);
    });
    return;
  }
  SetValue(value);
  TNumberEdit::focusOutEvent(event);
}
