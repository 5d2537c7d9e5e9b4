/*
 * Looks up, fills and describes the schedule slots in a list that the caller owns, so each write
 * is seen there at once. A slot with a name is used, whatever its start kind, and the searches,
 * the text list and the flags build on that. The class itself keeps just the number of the page's
 * current slot, which AddSchedule and SetAutoTask move to the slot they fill.
 */
#include "app/schedule_slots.h"

#include <QStringList>
#include <algorithm>

#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/translate.h"

TScheduleSlots::TScheduleSlots(std::vector<TAutoTask>& slots, IScheduleSlotsUi& ui)
    : m_slots(slots), m_ui(ui) {}

// Checks the range first, so an index outside the list counts as unused.
bool TScheduleSlots::IsUsed(int index) const {
  return index >= 0 && index < static_cast<int>(m_slots.size()) &&
         !m_slots[static_cast<std::size_t>(index)].TaskName.isEmpty();
}

int TScheduleSlots::AutoTaskIndexOf(const QString& path, int fromIndex) const {
  if (path.isEmpty()) return -1;
  // Passing the last hit plus one finds the next slot of the same task: with it in slots 2 and 5,
  // a search from 3 gives 5. A negative start begins at 0.
  for (int i = std::max(fromIndex, 0); i < static_cast<int>(m_slots.size()); ++i)
    if (IsUsed(i) && m_slots[static_cast<std::size_t>(i)].TaskPath == path) return i;
  return -1;
}

bool TScheduleSlots::AutoTaskIsActive(int index) const {
  return index >= 0 && index < static_cast<int>(m_slots.size()) &&
         m_slots[static_cast<std::size_t>(index)].IsActive();
}

int TScheduleSlots::GetFreeAutoTask() const {
  for (int i = 0; i < static_cast<int>(m_slots.size()); ++i)
    if (!IsUsed(i)) return i;
  return -1;
}

QString TScheduleSlots::GetSchedule(int index) const {
  if (index < 0 || index >= static_cast<int>(m_slots.size())) return QString();
  return m_slots[static_cast<std::size_t>(index)].GetScheduleDesc();
}

QString TScheduleSlots::GetSchedulesAsText() const {
  QStringList lines;
  for (int i = 0; i < static_cast<int>(m_slots.size()); ++i) {
    if (!IsUsed(i)) continue;
    const TAutoTask& slot = m_slots[static_cast<std::size_t>(i)];
    lines << ScheduleHeading(i + 1, slot.TaskName);
    // A slot without a start kind gets no prefix, so its line reads "- Deactivated".
    lines << QStringLiteral("     - ") + (slot.IsActive() ? Tr("Next backup: ") : QString()) +
                 GetSchedule(i);
  }
  if (lines.isEmpty()) return Tr("No automatic backups configured");
  return lines.join(QLatin1Char('\n'));
}

// Does not check index; callers must. "/t/New task.buj" gives the name "New task", and a path
// without a slash is taken whole, since -1 + 1 is 0.
void TScheduleSlots::FillSlot(int index, const QString& taskPath) {
  TAutoTask& slot = m_slots[static_cast<std::size_t>(index)];
  slot.TaskPath = taskPath;
  slot.TaskName = RemoveExt(taskPath.mid(taskPath.lastIndexOf(u'/') + 1));
}

bool TScheduleSlots::AddSchedule(const QString& taskPath, bool noPrompt) {
  if (taskPath.isEmpty()) return false;
  const bool confirmed = noPrompt || m_ui.Confirm(Tr("Add new schedule for this backup?"));
  // Cleared before the answer is looked at, so a No or a full list leaves no current slot. An
  // empty path returned earlier and keeps it.
  m_autoTaskNr = -1;
  if (!confirmed) return false;
  const int index = GetFreeAutoTask();
  if (index < 0) {
    m_ui.ShowError(Tr("The maximum number of 16 backup schedules is exceeded!"));
    return false;
  }
  FillSlot(index, taskPath);
  m_autoTaskNr = index;
  return true;
}

bool TScheduleSlots::CheckSchedule(const QString& taskPath) const {
  // All slots are looked at, because one task may sit in several and a single alternating one is
  // enough.
  for (const TAutoTask& slot : m_slots)
    if (slot.IsActive() && slot.TaskPath == taskPath && slot.SchedProps.StepMode > 0) return true;
  return false;
}

void TScheduleSlots::SetAutoTaskPath(int index, const QString& taskPath) {
  if (index >= 0 && index < static_cast<int>(m_slots.size())) FillSlot(index, taskPath);
}

void TScheduleSlots::SetAutoTask(const TWizardSchedule& schedule) {
  if (schedule.AutoNr < 0 || schedule.AutoNr >= static_cast<int>(m_slots.size())) return;
  TAutoTask& slot = m_slots[static_cast<std::size_t>(schedule.AutoNr)];
  FillSlot(schedule.AutoNr, schedule.NewTaskName);
  // Clears what an earlier task left, such as ErrStatus. The chosen schedule is written afterwards
  // so that it stands.
  slot.Reset();
  slot.BuProcess = schedule.AutoMode;
  slot.NextTime = schedule.AutoTime;
  slot.WeekDay = schedule.AutoDays;
  slot.RunIfMissed = schedule.Resume;
  m_autoTaskNr = schedule.AutoNr;
}

TAutoFlags TScheduleSlots::UpdateAutoFlags() const {
  TAutoFlags flags;
  for (int i = 0; i < static_cast<int>(m_slots.size()); ++i) {
    // A slot without a name may still hold a start kind, which must not keep the program running.
    if (!IsUsed(i)) continue;
    const TAutoStart kind = m_slots[static_cast<std::size_t>(i)].BuProcess;
    // Flags add up over the slots: one slot with asLogon and one with asLogoff set all three.
    flags.AutoActive |= kind != TAutoStart::asNone;
    flags.WaitActive |= kind == TAutoStart::asDailyAt || kind == TAutoStart::asLogoff ||
                        kind == TAutoStart::asWeekDay;
    flags.LogOffActive |= kind == TAutoStart::asLogoff || kind == TAutoStart::asWeekDay;
  }
  return flags;
}
