#pragma once
// A real-number field (the printer margins): its value is shown in FloatFormat with
// Digits significant digits and Decimal decimals, an optional digit-group separator,
// and read back at each key release and when the field is left. A text that is no
// number keeps the focus in the field when it is left: the field beeps, emits
// ConvertError with "'%s' is not a valid floating point value" and, unless
// ShowErrors is off, shows it as an error message. Main thread.
#include "ui/widgets/number_edit.h"

class TFloatEdit : public TCustomNumEdit {
  Q_OBJECT

 public:
  explicit TFloatEdit(QWidget* parent = nullptr);

  // The text read as a number: the stored value for an empty text, a blank, "+" or
  // "-"; false for a text that is no number.
  bool TryValue(double& value) const;
  double StoredValue() const { return m_value; }
  // Stores and shows value; the edit counts as modified when the value changed.
  void SetValue(double value);

  void SetFloatFormat(TNumFloatFormat format);
  void SetDigits(int digits);
  void SetDecimal(int decimal);
  // The digit-group separator; a null character: none.
  void SetThSeparator(QChar separator);
  // The amount of one step of the up and down buttons.
  double StepMultiplier = 1.0;
  bool ShowErrors = true;

  bool IsValidChar(QChar key) override;
  void IncrementValue(int delta) override;

 Q_SIGNALS:
  void ConvertError(const QString& message);

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ShowValue();

  TNumFloatFormat m_format = TNumFloatFormat::ffFixed;
  int m_digits = 10;
  int m_decimal = 2;
  QChar m_thSep;
  double m_value = 0;
};
