#pragma once
// The time-slot dialog "Select time slot for backup": which files a run takes by their
// time stamps (TTimePeriod). A run whose period asks for it (tmPrompt) shows it, so
// that the user chooses the slot for this run. Main thread.
#include <QTime>

#include "task/time_period.h"
#include "ui/widgets/kv_dialog.h"

class QAbstractButton;
class QButtonGroup;
class QDateTimeEdit;
class QLabel;
class TRangeEdit;
class TNumUpDown;

class TTimeSlotDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TTimeSlotDialog(QWidget* parent = nullptr);

  // Shows slot in the controls: the mode's button (values outside 1 to 6 check "All"),
  // the dates, the time of day, the days and the time stamp.
  void Load(const TTimePeriod& slot);
  // The controls into slot as OK does: whole dates, the time of day in whole minutes.
  void Store(TTimePeriod& slot) const;
  // Shows the dialog modally: OK stores into slot and gives true; Cancel sets only
  // Mode to tmOff and gives false.
  bool Execute(TTimePeriod& slot);

 private:
  // Shows the fields that belong to the checked mode.
  void ArrangeFields();
  void FromChanged();
  void ToChanged();

  QButtonGroup* m_modes;
  QButtonGroup* m_stamps;
  QDateTimeEdit* m_from;
  QDateTimeEdit* m_to;
  QLabel* m_fromLabel;
  QLabel* m_toLabel;
  TRangeEdit* m_days;
  TNumUpDown* m_daysUpDown;
  QLabel* m_daysLabel;
  QTime m_dayTime{0, 0};  // the time of "Today from", also while the picker shows a date
};

// Creates, runs and frees the dialog (TTimeSlotDialog::Execute).
bool ShowTimeSlotDialog(TTimePeriod& slot);
