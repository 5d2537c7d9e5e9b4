#pragma once
// An automatic task of the main program: when and how a backup task file runs on its
// own (at log-on, at log-off, daily at a set time, on chosen weekdays, on request),
// its optional alternating schedule of full and partial backups, its section in the
// global settings file and the texts that describe it.
//
// Section keys: Name, Caption, Mode, AutoEnd, Priority, ErrorStatus, StepMode,
// Cycles (FullZyk x 1000 + NumZyk), ActCycle (WeekZyk x 1000 + AktZyk), SchedMode,
// LastCycle, WeekDay (the weekday bits + 512, + 256 when RunIfMissed), LastDate and
// BackupDate (day numbers counted from 0001-01-01 = 1), LastTime and BackupTime
// (milliseconds of the day). Dates and times carry a readable " ; 2026-12-14" or
// " ; 08:00:00" after the number, which reading ignores.
//
// Objects belong to the UI thread. "Today" comes from the clock given at creation.
#include <QString>
#include <functional>

#include "foundation/date_time.h"
#include "foundation/file_time.h"
#include "foundation/settings_types.h"
#include "foundation/thread_priority.h"

class TMemIniFile;
class TUnicodeIniFile;

class TAutoTask final {
 public:
  using TClock = std::function<TDateTime()>;  // the current local date-time

  // TaskPath = aName, TaskName = its file name without folder and extension, then
  // the defaults of Reset.
  explicit TAutoTask(const QString& aName, TClock clock = CurrentLocalDateTime);

  // The defaults of an unused slot; TaskName and TaskPath stay.
  void Reset();

  // Reads the task's section. Missing or unreadable values take their defaults; a
  // LastTime after tomorrow 00:00 reads as 0 (never); a missing or old BackupDate
  // gives today at the stored time of day. TaskPath is the caller's (key Name).
  void LoadFromIni(const TMemIniFile& iniFile, const QString& sekt);
  // Rewrites the section in place with every key; an object without TaskPath writes
  // an empty slot with the defaults.
  void SaveToIni(TUnicodeIniFile& iniFile, const QString& sekt);
  // After a run: stores exitCode as ErrStatus and writes ErrorStatus; when the run
  // succeeded also the cycle position and the last and next times.
  void SaveScheduleToIni(TUnicodeIniFile& iniFile, const QString& sekt, qint32 exitCode,
                         bool buSucceeded);

  // Whether the weekday of dt (Monday = bit 0 .. Sunday = bit 6) is in WeekDay.
  bool WeekdayInSchedule(TDateTime dt) const;
  bool IsActive() const { return BuProcess != TAutoStart::asNone; }

  // "On next logon", "Today at 08:00", ... ; empty without TaskPath.
  QString GetScheduleDesc() const;
  // The alternating schedule over several lines ("Mode: ...", the cycle, the step).
  QString GetScheduleInfo() const;
  // Short mark of the alternating schedule, such as "D7-I" or "W4"; empty without one.
  QString GetAltSchedDesc() const;

  TAutoStart BuProcess = TAutoStart::asNone;
  TThreadPriority ThPr = TThreadPriority::tpNormal;
  TInteraction AutoEnd = TInteraction::iaDelay;
  qint32 ErrStatus = 0;  // result code of the last run
  TSchedule SchedProps;
  quint32 WeekDay = 127;  // bit 0 Monday .. bit 6 Sunday
  bool RunIfMissed = true;
  TDateTime LastTime = 0;  // start of the last run; 0 never
  TDateTime NextTime = 0;  // next start (for some kinds only its time of day matters)
  QString TaskName;
  QString TaskPath;

 private:
  void WriteRunKeys(TUnicodeIniFile& iniFile, const QString& sekt) const;

  TClock m_clock;
};
