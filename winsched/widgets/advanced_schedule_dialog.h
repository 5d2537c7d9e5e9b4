#pragma once
// The advanced options of a scheduled task ("Advanced Schedule Options"): expiry,
// repetition within a duration, a run-time limit, a late start after a missed one,
// power and network conditions and waking the computer. It edits a TAdvancedSettings
// in place; the options that the user's timers cannot carry out are shown disabled
// with their reason. Main thread.
#include "ui/widgets/kv_dialog.h"
#include "winsched/schedule_values.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QSpinBox;
class QTimeEdit;

class TAdvancedScheduleDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TAdvancedScheduleDialog(QWidget* parent = nullptr);
  // Shows settings without running the dialog; today is the day of the default expiry.
  void prepare(const TAdvancedSettings& settings, const QDate& today);
  // The settings as the controls hold them (unchanged fields from the shown ones).
  TAdvancedSettings Settings() const;
  // True on OK with settings written back; Cancel leaves them.
  bool Execute(TAdvancedSettings& settings);

 private:
  struct TSpanControls {
    QSpinBox* number = nullptr;
    QComboBox* unit = nullptr;
  };
  TSpanControls SpanRow(QWidget* parent, const char* name, bool withDays);
  static void ShowSpan(const TSpanControls& c, const TSpanValue& value, bool withDays);
  static int SpanOf(const TSpanControls& c, bool withDays);
  void UpdateEnabling();

  TAdvancedSettings m_shown;
  QCheckBox* m_expire;
  QDateEdit* m_endDate;
  QTimeEdit* m_endTime;
  QCheckBox* m_repeat;
  TSpanControls m_interval;
  TSpanControls m_duration;
  QCheckBox* m_stopEnd;
  QCheckBox* m_limit;
  TSpanControls m_limitSpan;
  QCheckBox* m_reRun;
  QCheckBox* m_powerOnly;
  QCheckBox* m_stopBattery;
  QCheckBox* m_wakeUp;
  QCheckBox* m_networkOnly;
};

bool ShowAdvancedScheduleDialog(TAdvancedSettings& settings);
