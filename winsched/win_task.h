#pragma once
// An editable task definition with its actions and settings. The wrappers read and
// write the definition's content (task_data.h) at the moment of access. A
// definition owns its action list, trigger list and settings; the settings own the
// idle settings. Refresh rebuilds the action and trigger wrappers, so a caller keeps
// none of them across it. One thread at a time.
#include <QString>
#include <cstdint>
#include <memory>

#include "foundation/date_time.h"
#include "foundation/thread_priority.h"
#include "winsched/task_codes.h"
#include "winsched/task_data.h"
#include "winsched/win_task_trigger.h"

class TWinTaskIdleSettings final {
 public:
  explicit TWinTaskIdleSettings(std::shared_ptr<TIdleData> data) : m_data(std::move(data)) {}
  std::uint32_t IdleDuration() const;  // seconds
  void SetIdleDuration(std::uint32_t secs);
  std::uint32_t WaitTimeout() const;  // seconds
  void SetWaitTimeout(std::uint32_t secs);
  bool RestartOnIdle() const { return m_data->restartOnIdle; }
  void SetRestartOnIdle(bool v) { m_data->restartOnIdle = v; }
  bool StopOnIdleEnd() const { return m_data->stopOnIdleEnd; }
  void SetStopOnIdleEnd(bool v) { m_data->stopOnIdleEnd = v; }

 private:
  std::shared_ptr<TIdleData> m_data;
};

class TWinTaskSettings final {
 public:
  explicit TWinTaskSettings(std::shared_ptr<TSettingsData> data);
  TWinTaskSettings(const TWinTaskSettings&) = delete;
  TWinTaskSettings& operator=(const TWinTaskSettings&) = delete;

  bool AllowDemandStart() const { return m_data->allowDemandStart; }
  void SetAllowDemandStart(bool v) { m_data->allowDemandStart = v; }
  bool AllowHardTerminate() const { return m_data->allowHardTerminate; }
  void SetAllowHardTerminate(bool v) { m_data->allowHardTerminate = v; }
  TWinTaskCompatibility Compatibility() const {
    return CompatibilityFromCode(m_data->compatibility);
  }
  void SetCompatibility(TWinTaskCompatibility v) { m_data->compatibility = CompatibilityToCode(v); }
  // Hours; -1 when not set.
  int DeleteExpiredTaskAfter() const;
  void SetDeleteExpiredTaskAfter(int hours);
  bool DisallowOnBatteries() const { return m_data->disallowStartIfOnBatteries; }
  void SetDisallowOnBatteries(bool v) { m_data->disallowStartIfOnBatteries = v; }
  // Hours; 0 is no limit. Written whole, so 48 hours stay 48 hours.
  std::uint32_t ExecutionTimeLimit() const;
  void SetExecutionTimeLimit(std::uint32_t hours);
  bool Hidden() const { return m_data->hidden; }
  void SetHidden(bool v) { m_data->hidden = v; }
  TWinTaskIdleSettings& IdleSettings() { return m_idle; }
  TMultipleInstances MultipleInstances() const {
    return MultipleInstancesFromCode(m_data->multipleInstances);
  }
  void SetMultipleInstances(TMultipleInstances v) {
    m_data->multipleInstances = MultipleInstancesToCode(v);
  }
  TThreadPriority Priority() const { return PriorityFromCode(m_data->priority); }
  void SetPriority(TThreadPriority v) { m_data->priority = PriorityToCode(v); }
  std::uint32_t RestartCount() const { return m_data->restartCount; }
  void SetRestartCount(std::uint32_t v) { m_data->restartCount = v; }
  // Minutes.
  std::uint32_t RestartInterval() const;
  void SetRestartInterval(std::uint32_t minutes);
  bool RunIfMissed() const { return m_data->startWhenAvailable; }
  void SetRunIfMissed(bool v) { m_data->startWhenAvailable = v; }
  bool RunOnlyIfIdle() const { return m_data->runOnlyIfIdle; }
  void SetRunOnlyIfIdle(bool v) { m_data->runOnlyIfIdle = v; }
  bool RunOnlyIfNetwork() const { return m_data->runOnlyIfNetworkAvailable; }
  void SetRunOnlyIfNetwork(bool v) { m_data->runOnlyIfNetworkAvailable = v; }
  bool StopOnBatteries() const { return m_data->stopIfGoingOnBatteries; }
  void SetStopOnBatteries(bool v) { m_data->stopIfGoingOnBatteries = v; }
  bool WakeToRun() const { return m_data->wakeToRun; }
  void SetWakeToRun(bool v) { m_data->wakeToRun = v; }

 private:
  std::shared_ptr<TSettingsData> m_data;
  TWinTaskIdleSettings m_idle;
};

class TWinTaskAction final {
 public:
  explicit TWinTaskAction(std::shared_ptr<TActionData> action) { SetTaskAction(std::move(action)); }
  const std::shared_ptr<TActionData>& TaskAction() const { return m_data; }
  void SetTaskAction(std::shared_ptr<TActionData> value);
  TWinTaskActionType ActionType() const { return m_type; }
  QString ActionTypeAsString() const { return ActionTypeText(m_type); }
  QString Id() const { return m_data->id; }
  void SetId(const QString& v) { m_data->id = v; }
  // The program path without surrounding double quotes; written unchanged.
  QString Path() const;
  void SetPath(const QString& v) { m_data->path = v; }
  QString Arguments() const { return m_data->arguments; }
  void SetArguments(const QString& v) { m_data->arguments = v; }
  QString WorkingDirectory() const { return m_data->workingDirectory; }
  void SetWorkingDirectory(const QString& v) { m_data->workingDirectory = v; }

 private:
  std::shared_ptr<TActionData> m_data;
  TWinTaskActionType m_type = TWinTaskActionType::taExec;
};

class TWinTaskActions final : public TDefinitionList<TWinTaskAction, TActionData> {
 public:
  explicit TWinTaskActions(std::shared_ptr<TDefinitionData> definition)
      : TDefinitionList(std::move(definition), &TDefinitionData::actions) {}
  TWinTaskAction& New(TWinTaskActionType type) { return AddNew(ActionTypeToCode(type)); }
};

class TWinTask final {
 public:
  explicit TWinTask(std::shared_ptr<TDefinitionData> definition);
  TWinTask(const TWinTask&) = delete;
  TWinTask& operator=(const TWinTask&) = delete;

  QString Author() const { return m_def->author; }
  void SetAuthor(const QString& v) { m_def->author = v; }
  QString Description() const { return m_def->description; }
  void SetDescription(const QString& v) { m_def->description = v; }
  QString Documentation() const { return m_def->documentation; }
  void SetDocumentation(const QString& v) { m_def->documentation = v; }
  TDateTime Date() const;
  void SetDate(TDateTime v);  // written without a zone
  QString DateAsString() const;
  QString UserData() const { return m_def->data; }
  void SetUserData(const QString& v) { m_def->data = v; }
  QString Id() const { return m_def->principal.id; }
  void SetId(const QString& v) { m_def->principal.id = v; }
  QString DisplayName() const { return m_def->principal.displayName; }
  void SetDisplayName(const QString& v) { m_def->principal.displayName = v; }
  QString GroupId() const { return m_def->principal.groupId; }
  void SetGroupId(const QString& v) { m_def->principal.groupId = v; }
  QString UserId() const { return m_def->principal.userId; }
  void SetUserId(const QString& v) { m_def->principal.userId = v; }
  TLogonType LogonType() const { return LogonTypeFromCode(m_def->principal.logonType); }
  void SetLogonType(TLogonType v) { m_def->principal.logonType = LogonTypeToCode(v); }
  bool HighestRunLevel() const { return HighestRunLevelFromCode(m_def->principal.runLevel); }
  void SetHighestRunLevel(bool v) { m_def->principal.runLevel = HighestRunLevelToCode(v); }
  QString XmlText() const;
  // Replaces the whole definition, then Refresh. Throws EOleSysError
  // (kHrMalformedXml) for a text that is no task definition; nothing changes then.
  void SetXmlText(const QString& xml);
  TWinTaskSettings& Settings() { return m_settings; }
  QString CompatibilityAsString() const { return CompatibilityText(m_settings.Compatibility()); }
  int ActionCount() const { return m_actions.Count(); }
  int TriggerCount() const { return m_triggers.Count(); }
  int SelectedAction() const { return m_selectedAction; }
  TWinTaskAction& Actions(int index) { return m_actions.Items(index); }
  TWinTaskTrigger& Triggers(int index) { return m_triggers.Items(index); }

  TWinTaskAction& NewAction(TWinTaskActionType type);
  // An index out of range changes nothing and gives true; false when removing failed.
  bool DeleteAction(int index);
  // A trigger with its start set to now and the logon user to UserId.
  TWinTaskTrigger& NewTrigger(TWinTaskTriggerType type);
  bool DeleteTrigger(int index);
  void Refresh();
  // The first program action whose program file name (the last path component)
  // equals that of appFilter, ignoring case; -1 when none or the filter is empty.
  // The result is also SelectedAction.
  int IndexOfApp(const QString& appFilter);
  int IndexOfNextExecAction(int fromIndex);

 private:
  std::shared_ptr<TDefinitionData> m_def;
  TWinTaskActions m_actions;
  int m_selectedAction = -1;
  TWinTaskTriggers m_triggers;
  TWinTaskSettings m_settings;
};

// The compatibility that new definitions get.
TWinTaskCompatibility CurrentCompatibility();
