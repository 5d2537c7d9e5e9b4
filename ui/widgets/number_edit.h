#pragma once
// The number fields of the dialogs. TCustomNumEdit is a one-line edit that tests each
// typed character (a refused one beeps and is dropped; pasted text is not tested) and
// can be stepped by a TNumUpDown; TNumberEdit holds a whole number shown in decimal,
// hexadecimal, octal or binary (ui/number_format.h) that it reads from the text at
// each key release and shows again in its own form when it loses the focus.
// Main thread.
#include <QLineEdit>
#include <cstdint>

#include "ui/number_format.h"

class TCustomNumEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TCustomNumEdit(QWidget* parent = nullptr);

  // Whether a typed character is taken; every one by default.
  virtual bool IsValidChar(QChar key);
  // One step of delta (the up and down buttons); nothing by default.
  virtual void IncrementValue(int delta);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class TNumberEdit : public TCustomNumEdit {
  Q_OBJECT

 public:
  explicit TNumberEdit(QWidget* parent = nullptr);

  // The text read as a number (without changing it); 0 for an empty text.
  std::int64_t Value() const;
  // Stores and shows value; the edit counts as modified when the value changed.
  virtual void SetValue(std::int64_t value);
  // The last reading met a piece that is no number.
  bool CheckError() const { return m_convertError; }

  // The form of the text; each setter shows the stored value again in the new form.
  const TNumberFormat& Format() const { return m_format; }
  void SetNumMode(TNumMode mode);
  void SetBits(int bits);
  void SetDigits(int digits);
  void SetGroupDigits(int groupDigits);
  void SetPrefix(bool prefix);
  void SetBytes(bool bytes);

  bool IsValidChar(QChar key) override;
  void IncrementValue(int delta) override;

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // The stored value, as last set or read.
  std::int64_t StoredValue() const { return m_value; }
  void SetStoredValue(std::int64_t value) { m_value = value; }
  // Shows the stored value in the current form.
  void ShowValue();

 private:
  // Changes the form and shows the stored value in it.
  template <typename F>
  void Reformat(F change);

  TNumberFormat m_format;
  std::int64_t m_value = 0;
  mutable bool m_convertError = false;
};
