/*
 * Keeps a number in m_value and its formatted text in the field. Setters go from the number to the
 * text through ShowValue; key releases and leaving the field go from the text to the number
 * through TryValue.
 */
#include "ui/widgets/float_edit.h"

#include <QLocale>
#include <QTimer>

#include "foundation/string_utils.h"
#include "ui/widgets/error_beep.h"
#include "ui/widgets/message_box.h"

TFloatEdit::TFloatEdit(QWidget* parent) : TCustomNumEdit(parent) { ShowValue(); }

bool TFloatEdit::TryValue(double& value) const {
  return TextToFloat(text(), m_format, m_value, value);
}

void TFloatEdit::SetValue(double value) {
  const bool changed = value != m_value;
  m_value = value;
  ShowValue();
  if (changed) setModified(true);
}

void TFloatEdit::ShowValue() {
  QString shown = NumFloatToStr(m_format, m_digits, m_decimal, m_value);
  if (!m_thSep.isNull()) shown = InsertDigitSeparators(shown, m_thSep, false);
  setText(shown);
}

void TFloatEdit::SetFloatFormat(TNumFloatFormat format) {
  m_format = format;
  ShowValue();
}

void TFloatEdit::SetDigits(int digits) {
  m_digits = digits;
  ShowValue();
}

void TFloatEdit::SetDecimal(int decimal) {
  m_decimal = decimal;
  ShowValue();
}

void TFloatEdit::SetThSeparator(QChar separator) {
  m_thSep = separator;
  ShowValue();
}

bool TFloatEdit::IsValidChar(QChar key) {
  return IsValidFloatChar(key, QLocale().decimalPoint().front());
}

// Steps from the stored number, not from the text: with StepMultiplier 0.5, a delta of -2 takes 3
// to 2.
void TFloatEdit::IncrementValue(int delta) { SetValue(delta * StepMultiplier + m_value); }

void TFloatEdit::keyReleaseEvent(QKeyEvent* event) {
  double value = 0;
  // Only the number is stored here; calling ShowValue would reformat the text under the user's
  // cursor while typing.
  if (TryValue(value)) m_value = value;
  TCustomNumEdit::keyReleaseEvent(event);
}

void TFloatEdit::focusOutEvent(QFocusEvent* event) {
  double value = 0;
  if (TryValue(value)) {
    SetValue(value);
    TCustomNumEdit::focusOutEvent(event);
    return;
  }
  ErrorBeep();
  const QString message = FloatErrorText(text());
  TCustomNumEdit::focusOutEvent(event);
  // Runs from the event loop, after the focus change has finished, so that setFocus is not
  // overtaken by it. With this as context the call is dropped if the field is destroyed first.
  QTimer::singleShot(0, this, [this, message] {
    setFocus();
    Q_EMIT ConvertError(message);
    if (ShowErrors)
      ErrorDialogAt(mapToGlobal(QPoint(0, height())), message, TDefaultMonitor::dmActiveForm);
  });
}
