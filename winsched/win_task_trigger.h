#pragma once
// One trigger of a task definition and the list of them. A trigger offers one flat
// set of properties over every trigger kind; a property that the kind lacks reads
// as 0, false or an empty text and ignores writes. Times are seconds, dates are
// local date-times (iso_texts.h). One thread at a time.
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

#include "foundation/date_time.h"
#include "winsched/definition_list.h"
#include "winsched/task_codes.h"
#include "winsched/task_data.h"

class TWinTaskTrigger final {
 public:
  // Wraps a trigger of a definition; UseTimeZone is set when its start text carries
  // a zone.
  explicit TWinTaskTrigger(std::shared_ptr<TTriggerData> trigger);

  TDateTime StartTime() const;
  // Written with the zone offset valid at that date when UseTimeZone is set.
  void SetStartTime(TDateTime value);
  TDateTime EndTime() const;
  void SetEndTime(TDateTime value);  // 0 clears the end
  bool Enabled() const { return m_data->enabled; }
  void SetEnabled(bool value) { m_data->enabled = value; }
  QString Id() const { return m_data->id; }
  void SetId(const QString& value) { m_data->id = value; }
  std::uint32_t ExecutionTimeLimit() const;
  void SetExecutionTimeLimit(std::uint32_t secs);
  std::uint32_t Interval() const;
  void SetInterval(std::uint32_t secs);
  std::uint32_t Duration() const;
  void SetDuration(std::uint32_t secs);
  bool StopAtDurationEnd() const { return m_data->stopAtDurationEnd; }
  void SetStopAtDurationEnd(bool value) { m_data->stopAtDurationEnd = value; }
  // Event, boot and logon triggers.
  std::uint32_t Delay() const;
  void SetDelay(std::uint32_t secs);
  // One-time and calendar triggers.
  std::uint32_t RandomDelay() const;
  void SetRandomDelay(std::uint32_t secs);
  // Daily; a value of 0 or less is ignored.
  std::int16_t DaysInterval() const;
  void SetDaysInterval(std::int16_t value);
  // Weekly and monthly by weekday; bit 0 Sunday; values outside 1..127 are ignored.
  int DaysOfWeek() const;
  void SetDaysOfWeek(int value);
  // Weekly; a value of 0 or less is ignored.
  int WeeksInterval() const;
  void SetWeeksInterval(int value);
  // Monthly; bit n-1 day n, bit 31 the last day; 0 is ignored.
  int DaysOfMonth() const;
  void SetDaysOfMonth(int value);
  // Monthly kinds; bit 0 January; values outside 1..4095 are ignored.
  int MonthsOfYear() const;
  void SetMonthsOfYear(int value);
  bool RunOnLastDayOfMonth() const;
  void SetRunOnLastDayOfMonth(bool value);
  // Monthly by weekday; bit 4 (read only) is the last week. Writes of 1..31 only.
  int WeeksOfMonth() const;
  void SetWeeksOfMonth(int value);
  bool RunOnLastWeekOfMonth() const;
  void SetRunOnLastWeekOfMonth(bool value);
  QString LogonUserId() const;
  void SetLogonUserId(const QString& value);
  QString Subscription() const;
  void SetSubscription(const QString& value);
  bool UseTimeZone() const { return m_timeZone; }
  void SetUseTimeZone(bool value) { m_timeZone = value; }

  const std::shared_ptr<TTriggerData>& TaskTrigger() const { return m_data; }
  TWinTaskTriggerType TriggerType() const { return TriggerTypeFromCode(m_data->type); }
  QString TriggerTypeAsString() const { return TriggerTypeText(TriggerType()); }
  // The one-line description, such as "At 08:30 every day".
  QString TriggerString() const;

  void SetTaskTrigger(std::shared_ptr<TTriggerData> value);
  // Start now (to the second); the logon user of a logon trigger.
  void SetToDefault(const QString& userId);

 private:
  bool Is(std::initializer_list<TWinTaskTriggerType> types) const;

  std::shared_ptr<TTriggerData> m_data;
  bool m_timeZone = false;
};

// The triggers of one definition, in its order. Owns its wrappers.
class TWinTaskTriggers final : public TDefinitionList<TWinTaskTrigger, TTriggerData> {
 public:
  explicit TWinTaskTriggers(std::shared_ptr<TDefinitionData> definition)
      : TDefinitionList(std::move(definition), &TDefinitionData::triggers) {}
  TWinTaskTrigger& New(TWinTaskTriggerType type) { return AddNew(TriggerTypeToCode(type)); }
};

// The texts of the trigger descriptions: names of the set bits, joined by ", ".
QString WeekDaysText(int days);
QString MonthsText(int months);
QString DaysOfMonthText(int days);
QString WeeksOfMonthText(int weeks);
// "every hour", "every 5 minutes", "every 2 days" ...
QString IntervalText(std::uint32_t secs);
// A length: "1 hour", "8 hours", "2 days" (smaller units dropped).
QString DurationText(std::uint32_t secs);
// oneText when count is 1, else manyText filled with count.
QString SelectCountText(const QString& oneText, const QString& manyText, std::uint32_t count);
