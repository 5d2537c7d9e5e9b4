#pragma once
// The main window's page of automatic schedules ("Backup schedules"): the sixteen slots
// of korvane's own schedules, the slot shown with its task and start kind, time,
// weekdays, missed-start rule, status window and priority, the list of coming
// backups, and "Keep running in background". The rules of a slot are in
// app/schedule_page_rules.h and app/schedule_slots.h; every change of a slot goes to
// the settings file at once. Main thread.
#include <QWidget>
#include <memory>

#include "app/schedule_page_rules.h"
#include "app/schedule_slots.h"
#include "app/widgets/page_services.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;
class QTreeWidget;
class TCheckComboBox;

class TAutoSchedulesPage final : public QWidget {
  Q_OBJECT
 public:
  using TClock = std::function<TDateTime()>;
  TAutoSchedulesPage(TPageServices& services, QWidget* parent = nullptr, TClock clock = {});
  ~TAutoSchedulesPage() override;

  // Shows the page on slot (the current one, or the first, when slot < 0).
  void ShowAutoBackups(int slot);
  // Shows the page on the first slot that runs task (a path), the first slot when none
  // does: the page button opens on the schedule of the task the user is working on.
  void ShowTaskAutoBackups(const QString& task);
  // Shows slot index (nothing for index < 0).
  void ShowAutoTask(int index);
  // Stores the page into slot index (nothing for index < 0) and writes the settings.
  void StoreAutoTask(int index);
  // Rebuilds the list of coming backups and selects the rows of slot selIndex.
  void UpdateSchedules(int selIndex);
  // The start kind chosen in the combo: asks before an active schedule changes.
  void AutoModeChanged(TAutoStart kind, bool force);
  // Puts task (a path) into a new slot after asking; false when none was made.
  bool AddSchedule(const QString& task, bool noPrompt);
  TScheduleSlots& SlotsForTests() { return *m_slots; }
  // "Keep running in background" is checked.
  bool KeepsRunning() const;

 Q_SIGNALS:
  // "Keep running in background" changed (the quit caption follows it).
  void waitActiveChanged(bool waitActive);
  // A slot's task was chosen to become the current backup task.
  void backupTaskChosen(const QString& file);
  // The flags of the slots (automatic, waiting, at log-off) were taken anew.
  void flagsChanged();

 private:
  QWidget* BuildSlotGroup();
  QWidget* BuildListGroup();
  TSlotPage PageValues() const;
  void ShowPageValues(const TSlotPage& page);
  void UpdatePlacement(TAutoStart kind);
  void UpdateFlags();
  void UpdateButtonHints();
  void TimeOrDaysChanged();
  void SelectTask();
  void DeleteSlot();
  void RunSlot();
  void EditAlternating();
  void CopyList();
  void SlotClicked(int index);
  TDateTime Now() const;

  TPageServices& m_services;
  TClock m_clock;
  std::unique_ptr<IScheduleSlotsUi> m_ui;
  std::unique_ptr<TScheduleSlots> m_slots;
  TAutoStart m_autoMode = TAutoStart::asNone;
  TAutoFlags m_flags;
  bool m_atShowing = false;
  QCheckBox* m_sysTray;
  QGroupBox* m_slotGroup;
  QToolButton* m_slotButtons[kScheduleSlotCount] = {};
  QLineEdit* m_name;
  QPushButton* m_editTask;
  QComboBox* m_autoStart;
  QLabel* m_timeLabel;
  QTimeEdit* m_time;
  QLabel* m_daysLabel;
  TCheckComboBox* m_weekdays;
  QCheckBox* m_runIfMissed;
  QLabel* m_altText;
  QComboBox* m_autoEnd;
  QComboBox* m_priority;
  QLabel* m_lastRun;
  QLabel* m_logText;
  QTreeWidget* m_list;
};
