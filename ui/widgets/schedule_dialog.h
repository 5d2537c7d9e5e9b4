#pragma once
// The dialog "Alternating schedule": edits how an automatic task alternates full and
// partial backups (TSchedule) in cycles of days or weeks: the recurrence, the backup
// mode, the steps per cycle and the current step, and for daily cycles of whole weeks
// the weekday of the full backup and whether the cycle starts now. How the controls
// follow each other is decided by ui/schedule_view.h. Main thread.
#include <QDate>
#include <functional>

#include "foundation/settings_types.h"
#include "ui/schedule_view.h"
#include "ui/widgets/kv_dialog.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QRadioButton;
class TNumUpDown;
class TRangeEdit;

class TScheduleDialog final : public TKvDialog {
  Q_OBJECT
 public:
  // today: the date whose weekday a daily cycle of whole weeks follows.
  explicit TScheduleDialog(QWidget* parent = nullptr,
                           std::function<QDate()> today = &QDate::currentDate);

  // Shows schedule in the controls and keeps it as the working copy.
  void Load(const TSchedule& schedule);
  // The working copy with the controls applied as OK does.
  TSchedule Store() const;
  // Shows the dialog modally: OK writes into schedule and gives true; Cancel changes
  // nothing and gives false.
  bool Execute(TSchedule& schedule);

 private:
  int Weekday() const;
  // Puts the view into the controls; keepSteps leaves the steps field as typed.
  void ShowView(bool keepSteps = false);
  void StepsEdited();
  void UpdateStartText();

  std::function<QDate()> m_today;
  TSchedule m_schedule;
  TScheduleView m_view;
  QButtonGroup* m_recurrence;
  QButtonGroup* m_modes;
  QGroupBox* m_modeBox;
  TRangeEdit* m_current;
  TNumUpDown* m_currentUpDown;
  TRangeEdit* m_steps;
  TNumUpDown* m_stepsUpDown;
  QGroupBox* m_fullBox;
  QComboBox* m_fullDay;
  QGroupBox* m_startBox;
  QRadioButton* m_immediately;
  QRadioButton* m_onNext;
};

// Creates, runs and frees the dialog (TScheduleDialog::Execute).
bool ShowScheduleDialog(TSchedule& schedule);
