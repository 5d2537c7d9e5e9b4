#pragma once
// The sixteen automatic schedule slots as the rest of the program sees them: finding
// the slot of a task, a free slot, the schedule texts, putting a task into a new
// slot, the refusal of direct starts of tasks on an alternating schedule, and the
// flags that say whether the program must stay in the background.
//
// The slots themselves belong to the global settings, which load and save them; this
// class holds the rules and the page's current slot. A slot is used when its
// TaskName is set. Paths compare exactly (file names are case-sensitive here).
// UI thread.
#include <QString>
#include <vector>

#include "foundation/auto_task.h"

inline constexpr int kScheduleSlotCount = 16;

// Questions and errors of AddSchedule. The quiet form answers every question No.
class IScheduleSlotsUi {
 public:
  virtual ~IScheduleSlotsUi() = default;
  virtual bool Confirm(const QString& question) = 0;
  virtual void ShowError(const QString& message) = 0;
};

// For uses of the slots on which no question comes up: every question is declined and
// every error passes unseen.
class TNoScheduleQuestions final : public IScheduleSlotsUi {
 public:
  bool Confirm(const QString&) override { return false; }
  void ShowError(const QString&) override {}
};

// Whether the program must keep running: AutoActive any used slot has a kind,
// WaitActive one of asDailyAt, asLogoff, asWeekDay, LogOffActive asLogoff or asWeekDay.
struct TAutoFlags {
  bool AutoActive = false;
  bool WaitActive = false;
  bool LogOffActive = false;
};

// A schedule chosen in the new-task wizard, for SetAutoTask.
struct TWizardSchedule {
  int AutoNr = 0;       // slot index 0..15
  QString NewTaskName;  // path of the new task file
  TAutoStart AutoMode = TAutoStart::asNone;
  TDateTime AutoTime = 0;
  quint32 AutoDays = 127;
  bool Resume = true;  // RunIfMissed
};

class TScheduleSlots final {
 public:
  // slots: the settings' slot list, which outlives this object.
  TScheduleSlots(std::vector<TAutoTask>& slots, IScheduleSlotsUi& ui);

  // The first used slot at or after fromIndex whose TaskPath is path; -1 for an empty
  // path or none.
  int AutoTaskIndexOf(const QString& path, int fromIndex = 0) const;
  // False outside 0..15, else whether the slot has a start kind.
  bool AutoTaskIsActive(int index) const;
  // The first unused slot; -1 when all are used.
  int GetFreeAutoTask() const;
  // The slot's next-start text; empty outside the list.
  QString GetSchedule(int index) const;
  // Two lines per used slot ("Schedule 1, backup task: name", "     - Next backup: ..."),
  // or "No automatic backups configured". Shown only, never read back.
  QString GetSchedulesAsText() const;
  // Puts taskPath into the first free slot, after asking unless noPrompt. False for
  // an empty name, a No, or no free slot (with its error). The page's slot is -1
  // after the question; on success it is the new slot.
  bool AddSchedule(const QString& taskPath, bool noPrompt);
  // Whether an active slot runs taskPath on an alternating schedule: such a task is
  // not started directly.
  bool CheckSchedule(const QString& taskPath) const;
  // The slot runs taskPath from now on, named by its file name; its schedule stays.
  // Nothing for an index outside the list.
  void SetAutoTaskPath(int index, const QString& taskPath);
  // Fills the wizard's slot with its task and schedule (the other values reset).
  void SetAutoTask(const TWizardSchedule& schedule);
  TAutoFlags UpdateAutoFlags() const;

  // The slot the page shows; -1 none.
  int AutoTaskNr() const { return m_autoTaskNr; }
  void SetAutoTaskNr(int index) { m_autoTaskNr = index; }

 private:
  bool IsUsed(int index) const;
  void FillSlot(int index, const QString& taskPath);

  std::vector<TAutoTask>& m_slots;
  IScheduleSlotsUi& m_ui;
  int m_autoTaskNr = -1;
};
