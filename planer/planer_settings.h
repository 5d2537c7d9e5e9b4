#pragma once
// KvPlaner's settings file: section Config (window position, task folder, count) and
// one section "Sched" + two-digit index per schedule. Main thread.
#include <QString>

#include "foundation/mem_ini_file.h"
#include "planer/sched_task.h"

// At most this many schedules are written.
inline constexpr int kMaxWrittenSchedules = 99;

struct TPlanerSettings {
  qint32 Top = -1;  // -1: the window's own position
  qint32 Left = -1;
  QString JobDir;  // folder proposed for task files
  TSchedules Schedules;
};

// "Sched00" .. "Sched98".
QString ScheduleSection(int index);

// Reads the settings (Count sections, however large Count is); missing keys take
// their defaults, defaultJobDir among them.
TPlanerSettings ReadPlanerSettings(const TMemIniFile& ini, const QString& defaultJobDir);

// Writes the whole settings into ini (whose entries the caller has cleared): Config
// and the first 99 schedules. The section "Unicode" is the caller's.
void WritePlanerSettings(TMemIniFile& ini, const TPlanerSettings& settings);

// Writes the three counters of a run (NextCycle, LastFull, LastDay) of the schedule
// at index into the settings file, leaving everything else as it is. Throws
// EStreamError (EFOpenError, EWriteError) when the file cannot be read or written.
void WriteScheduleCounters(const QString& iniName, int index, const TSchedTask& task);
