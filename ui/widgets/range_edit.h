#pragma once
// A whole-number field with bounds: values set are clamped into MinValue..MaxValue
// (equal bounds: no range), and with RangeCheck a value typed out of range keeps the
// focus in the field when it is left: the field beeps, emits RangeError with its text
// ("Range check error (1 .. 100)") and, unless ShowErrors is off, shows that text
// as an error message. Main thread.
#include "ui/widgets/number_edit.h"

class TRangeEdit : public TNumberEdit {
  Q_OBJECT

 public:
  explicit TRangeEdit(QWidget* parent = nullptr);

  void SetValue(std::int64_t value) override;
  std::int64_t MinValue() const { return m_min; }
  std::int64_t MaxValue() const { return m_max; }
  // Stores the bound and clamps the stored value into the new range.
  void SetMinValue(std::int64_t value);
  void SetMaxValue(std::int64_t value);
  bool RangeCheck() const { return m_rangeCheck; }
  void SetRangeCheck(bool check) { m_rangeCheck = check; }
  bool IsInRange(std::int64_t value) const;
  bool ShowErrors = true;

 Q_SIGNALS:
  void RangeError(const QString& message);

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::int64_t m_min = 0;
  std::int64_t m_max = 100;
  bool m_rangeCheck = true;
};
