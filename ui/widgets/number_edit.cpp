/*
 * Filters typed characters, reads the text as a whole number and writes the number back in the
 * chosen form. m_value is the stored number and the text its display: Value parses the text
 * without storing it, a key release stores the result, and loss of focus stores and redraws it.
 * The format setters and IncrementValue start from m_value, so a text placed with setText alone
 * does not count for them until one of those events.
 */
#include "ui/widgets/number_edit.h"

#include <QKeyEvent>

#include "ui/widgets/error_beep.h"

TCustomNumEdit::TCustomNumEdit(QWidget* parent) : QLineEdit(parent) {}

bool TCustomNumEdit::IsValidChar(QChar) { return true; }

void TCustomNumEdit::IncrementValue(int) {}

void TCustomNumEdit::keyPressEvent(QKeyEvent* event) {
  // Arrow keys and the like carry an empty text and go on untested.
  const QString text = event->text();
  // Shortcuts (paste, cut) carry control codes, which every field takes.
  if (text.size() == 1 && !IsValidChar(text.front())) {
    ErrorBeep();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

TNumberEdit::TNumberEdit(QWidget* parent) : TCustomNumEdit(parent) { ShowValue(); }

std::int64_t TNumberEdit::Value() const {
  if (IsEmptyNumberText(text())) return 0;  // the error flag stays as it was
  const std::int64_t value = TextToNumber(text(), m_format, m_convertError);
  if (m_convertError) ErrorBeep();  // a piece that is no number counted as 0
  return value;
}

void TNumberEdit::SetValue(std::int64_t value) {
  const bool changed = value != m_value;
  m_value = value;
  ShowValue();
  // Has to follow ShowValue, because QLineEdit::setText clears the modified flag.
  if (changed) setModified(true);
}

void TNumberEdit::ShowValue() {
  setText(NumberToText(m_value, m_format));
  deselect();
  setCursorPosition(static_cast<int>(text().size()));
}

template <typename F>
void TNumberEdit::Reformat(F change) {
  change(m_format);
  ShowValue();
}

void TNumberEdit::SetNumMode(TNumMode mode) {
  Reformat([mode](TNumberFormat& f) { f.mode = mode; });
}
void TNumberEdit::SetBits(int bits) {
  Reformat([bits](TNumberFormat& f) { f.bits = bits == 0 ? 32 : bits; });
}
void TNumberEdit::SetDigits(int digits) {
  Reformat([digits](TNumberFormat& f) { f.digits = digits; });
}
void TNumberEdit::SetGroupDigits(int group) {
  Reformat([group](TNumberFormat& f) { f.groupDigits = group; });
}
void TNumberEdit::SetPrefix(bool prefix) {
  Reformat([prefix](TNumberFormat& f) { f.prefix = prefix; });
}
void TNumberEdit::SetBytes(bool bytes) {
  Reformat([bytes](TNumberFormat& f) { f.bytes = bytes; });
}

bool TNumberEdit::IsValidChar(QChar key) {
  TNumMode mode = m_format.mode;
  if (m_format.prefix) {
    // The typed character decides the base when it replaces the whole text.
    const QString trimmed = text().trimmed();
    // With "$1f" in the field the existing text sets the base; once all of it is selected, the new
    // key does.
    const bool replacesAll = trimmed.isEmpty() || selectedText().size() == text().size();
    mode = InputModeOf(replacesAll ? QString(key) : trimmed, m_format);
  }
  return IsValidNumberChar(key, mode);
}

void TNumberEdit::IncrementValue(int delta) { SetValue(m_value + delta); }

void TNumberEdit::keyReleaseEvent(QKeyEvent* event) {
  // Stored without ShowValue, so a half-typed text is not rewritten under the cursor.
  m_value = Value();
  TCustomNumEdit::keyReleaseEvent(event);
}

void TNumberEdit::focusOutEvent(QFocusEvent* event) {
  SetValue(Value());
  TCustomNumEdit::focusOutEvent(event);
}
