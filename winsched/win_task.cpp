/*
 * Translates between the units callers use (seconds, minutes, hours, date values) and the ISO
 * texts kept in a task definition. The wrappers share the definition's data, so a value set
 * through one of them is in the next XmlText without a separate save. Construction and SetXmlText
 * both end in Refresh, which makes the action and trigger wrappers match the definition's lists.
 */
#include "winsched/win_task.h"

#include "winsched/iso_texts.h"
#include "winsched/task_backend.h"
#include "winsched/task_xml.h"

std::uint32_t TWinTaskIdleSettings::IdleDuration() const {
  return IsoDurationToSeconds(m_data->duration);
}
void TWinTaskIdleSettings::SetIdleDuration(std::uint32_t secs) {
  m_data->duration = SecondsToIsoDuration(secs);
}
std::uint32_t TWinTaskIdleSettings::WaitTimeout() const {
  return IsoDurationToSeconds(m_data->waitTimeout);
}
void TWinTaskIdleSettings::SetWaitTimeout(std::uint32_t secs) {
  m_data->waitTimeout = SecondsToIsoDuration(secs);
}

// The idle wrapper shares the idle data inside the settings, so m_data has to be declared, and
// thus set, before m_idle.
TWinTaskSettings::TWinTaskSettings(std::shared_ptr<TSettingsData> data)
    : m_data(std::move(data)), m_idle(m_data->idle) {}

// Rounds down to whole hours: 5400 seconds give 1. An empty text means not set, which is different
// from a stored zero.
int TWinTaskSettings::DeleteExpiredTaskAfter() const {
  if (m_data->deleteExpiredTaskAfter.isEmpty()) return -1;
  return static_cast<int>(IsoDurationToSeconds(m_data->deleteExpiredTaskAfter) / 3600);
}

// Zero gets an explicit text because an empty one reads back as -1. The product is taken in 64
// bits, since an int would overflow above 596523 hours.
void TWinTaskSettings::SetDeleteExpiredTaskAfter(int hours) {
  if (hours < 0)
    m_data->deleteExpiredTaskAfter.clear();
  else if (hours == 0)
    m_data->deleteExpiredTaskAfter = QStringLiteral("PT0S");
  else
    m_data->deleteExpiredTaskAfter = SecondsToIsoDuration(static_cast<std::uint64_t>(hours) * 3600);
}

std::uint32_t TWinTaskSettings::ExecutionTimeLimit() const {
  return IsoDurationToSeconds(m_data->executionTimeLimit) / 3600;
}
void TWinTaskSettings::SetExecutionTimeLimit(std::uint32_t hours) {
  m_data->executionTimeLimit = SecondsToIsoDuration(static_cast<std::uint64_t>(hours) * 3600);
}
// Rounds down to whole minutes: 90 seconds give 1.
std::uint32_t TWinTaskSettings::RestartInterval() const {
  return IsoDurationToSeconds(m_data->restartInterval) / 60;
}
void TWinTaskSettings::SetRestartInterval(std::uint32_t minutes) {
  m_data->restartInterval = SecondsToIsoDuration(static_cast<std::uint64_t>(minutes) * 60);
}

// The type is worked out once here and kept, so ActionType follows the data given and not a later
// change of its type code.
void TWinTaskAction::SetTaskAction(std::shared_ptr<TActionData> value) {
  m_data = std::move(value);
  m_type = ActionTypeFromCode(m_data->type);
}

QString TWinTaskAction::Path() const { return DequoteProgramPath(m_data->path); }

TWinTask::TWinTask(std::shared_ptr<TDefinitionData> definition)
    : m_def(std::move(definition)),
      m_actions(m_def),
      m_triggers(m_def),
      m_settings(m_def->settings) {
  Refresh();
}

TDateTime TWinTask::Date() const { return IsoTextToDateTime(m_def->date).value; }
void TWinTask::SetDate(TDateTime v) { m_def->date = DateTimeToIsoText(v, false); }
QString TWinTask::DateAsString() const { return DateTimeToDisplayText(Date()); }

QString TWinTask::XmlText() const { return DefinitionToXml(*m_def); }

// Reads into the definition object that the wrappers already share. A failure throws before
// Refresh, so the existing wrappers stay.
void TWinTask::SetXmlText(const QString& xml) {
  QString error;
  if (!XmlToDefinition(xml, *m_def, error))
    throw EOleSysError(SchedulerErrorText(kHrMalformedXml) + u' ' + error, kHrMalformedXml);
  Refresh();
}

// The new action goes to the end of the list and becomes the selected one.
TWinTaskAction& TWinTask::NewAction(TWinTaskActionType type) {
  TWinTaskAction& action = m_actions.New(type);
  m_selectedAction = m_actions.Count() - 1;
  return action;
}

bool TWinTask::DeleteAction(int index) { return m_actions.Delete(index); }

TWinTaskTrigger& TWinTask::NewTrigger(TWinTaskTriggerType type) {
  TWinTaskTrigger& trigger = m_triggers.New(type);
  trigger.SetToDefault(UserId());
  return trigger;
}

bool TWinTask::DeleteTrigger(int index) { return m_triggers.Delete(index); }

void TWinTask::Refresh() {
  m_triggers.Rebuild();
  m_actions.Rebuild();
}

namespace {
// Without a slash lastIndexOf gives -1 and the whole text is returned; a text ending in a slash
// gives an empty one.
QString LastComponent(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }
}  // namespace

// The selection is cleared first, so a search without a hit also deselects. The filter "korvane"
// finds "/usr/bin/Korvane".
int TWinTask::IndexOfApp(const QString& appFilter) {
  m_selectedAction = -1;
  const QString wanted = LastComponent(appFilter);
  // Without this an empty filter would match a program action that has no path.
  if (wanted.isEmpty()) return -1;
  for (int i = 0; i < ActionCount(); ++i) {
    TWinTaskAction& action = Actions(i);
    if (action.ActionType() == TWinTaskActionType::taExec &&
        LastComponent(action.Path()).compare(wanted, Qt::CaseInsensitive) == 0) {
      m_selectedAction = i;
      break;
    }
  }
  return m_selectedAction;
}

// The search includes fromIndex itself, so pass the last hit plus one to go on; a negative index
// starts at 0. A miss clears the selection.
int TWinTask::IndexOfNextExecAction(int fromIndex) {
  m_selectedAction = -1;
  for (int i = qMax(0, fromIndex); i < ActionCount(); ++i) {
    if (Actions(i).ActionType() == TWinTaskActionType::taExec) {
      m_selectedAction = i;
      break;
    }
  }
  return m_selectedAction;
}

TWinTaskCompatibility CurrentCompatibility() { return TWinTaskCompatibility::tcWin10; }
