#pragma once
// The plain content of a task definition, as the definition's XML text holds it:
// texts stay texts (dates and durations in their ISO form), codes stay the stored
// numbers. The wrapper classes (win_task.h) read and write these members at the
// moment of access; shared pointers let a wrapper keep its part alive the way a
// reference to a part of a definition would. Not thread-safe: one thread at a time.
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

struct TTriggerData {
  int type = 1;  // the stored trigger type (task_codes.h)
  QString id;
  QString startBoundary;
  QString endBoundary;
  QString executionTimeLimit;
  bool enabled = true;
  QString repetitionInterval;
  QString repetitionDuration;
  bool stopAtDurationEnd = false;
  QString delay;        // event, boot, logon and registration triggers
  QString randomDelay;  // time and calendar triggers
  std::int16_t daysInterval = 1;
  std::int16_t weeksInterval = 1;
  std::int16_t daysOfWeek = 0;    // bit 0 Sunday .. bit 6 Saturday
  std::int16_t monthsOfYear = 0;  // bit 0 January .. bit 11 December
  std::int16_t weeksOfMonth = 0;  // bit 0 first .. bit 3 fourth
  std::int32_t daysOfMonth = 0;   // bit n-1 day n, bit 31 the last day
  bool runOnLastDayOfMonth = false;
  bool runOnLastWeekOfMonth = false;
  QString userId;        // logon trigger
  QString subscription;  // event trigger
  QString stateChange;   // session state change trigger, as written
};

struct TActionData {
  int type = 0;  // the stored action type
  QString id;
  QString path;
  QString arguments;
  QString workingDirectory;
};

struct TIdleData {
  QString duration = QStringLiteral("PT10M");
  QString waitTimeout = QStringLiteral("PT1H");
  bool restartOnIdle = false;
  bool stopOnIdleEnd = true;
};

struct TSettingsData {
  bool allowDemandStart = true;
  bool allowHardTerminate = true;
  int compatibility = 2;
  QString deleteExpiredTaskAfter;
  bool disallowStartIfOnBatteries = true;
  bool enabled = true;
  QString executionTimeLimit = QStringLiteral("PT72H");
  bool hidden = false;
  int multipleInstances = 2;
  int priority = 7;
  std::uint32_t restartCount = 0;
  QString restartInterval;
  bool startWhenAvailable = false;
  bool runOnlyIfIdle = false;
  bool runOnlyIfNetworkAvailable = false;
  bool stopIfGoingOnBatteries = true;
  bool wakeToRun = false;
  std::shared_ptr<TIdleData> idle = std::make_shared<TIdleData>();
};

struct TPrincipalData {
  QString id = QStringLiteral("Author");
  QString displayName;
  QString groupId;
  QString userId;
  int logonType = 0;
  int runLevel = 0;
};

struct TDefinitionData {
  QString author;
  QString description;
  QString documentation;
  QString date;
  QString data;  // the definition's user data
  TPrincipalData principal;
  std::shared_ptr<TSettingsData> settings = std::make_shared<TSettingsData>();
  QList<std::shared_ptr<TTriggerData>> triggers;
  QList<std::shared_ptr<TActionData>> actions;
};
