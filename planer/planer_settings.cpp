#include "planer/planer_settings.h"

#include <algorithm>

#include "foundation/ini_table.h"
#include "foundation/unicode_ini_file.h"

namespace {

const QString kConfig = QStringLiteral("Config");

// The keys of [Config] beside the schedule count; the job folder's default is given
// by the caller, so it is kept from the record the reader starts with.
const TIniTable<TPlanerSettings>& ConfigRows() {
  using S = TPlanerSettings;
  static const TIniTable<S> rows = {
      IniRow<S>("", "Top", &S::Top, -1),
      IniRow<S>("", "Left", &S::Left, -1),
      IniRow<S>("", "JobDir", &S::JobDir, kIniKeep),
  };
  return rows;
}

// The keys of a [SchedNN] section. The name's default is the section's own name,
// which the reader puts into the record first.
const TIniTable<TSchedTask>& ScheduleRows() {
  using T = TSchedTask;
  static const TIniTable<T> rows = {
      IniRow<T>("", "Name", &T::SName, kIniKeep), IniRow<T>("", "Task", &T::Task, QString()),
      IniRow<T>("", "Cycles", &T::Cycles, 2),     IniRow<T>("", "Steps", &T::Steps, 7),
      IniRow<T>("", "FirstDay", &T::FirstDay, 1), IniRow<T>("", "Differential", &T::Diff, true),
      IniRow<T>("", "NextCycle", &T::NextCyc, 0), IniRow<T>("", "LastFull", &T::LastFull, 0),
      IniRow<T>("", "LastDay", &T::LastDay, 0),   IniRow<T>("", "Silent", &T::Silent, false),
  };
  return rows;
}

// What a run changes: the only keys it writes.
const QStringList kCounterKeys = {QStringLiteral("NextCycle"), QStringLiteral("LastFull"),
                                  QStringLiteral("LastDay")};

}  // namespace

QString ScheduleSection(int index) {
  return QStringLiteral("Sched%1").arg(index, 2, 10, QLatin1Char('0'));
}

TPlanerSettings ReadPlanerSettings(const TMemIniFile& ini, const QString& defaultJobDir) {
  TPlanerSettings settings;
  settings.JobDir = defaultJobDir;
  ReadIniRows(ini, kConfig, ConfigRows(), settings);
  const qint32 count = ini.ReadInteger(kConfig, QStringLiteral("Count"), 0);
  for (qint32 i = 0; i < count; ++i) {
    const QString section = ScheduleSection(i);
    TSchedTask task;
    task.SName = section;
    ReadIniRows(ini, section, ScheduleRows(), task);
    // A cycle of no steps would leave no step to run: at least one of each.
    task.Cycles = std::max(1, task.Cycles);
    task.Steps = std::max(1, task.Steps);
    settings.Schedules.append(task);
  }
  return settings;
}

void WritePlanerSettings(TMemIniFile& ini, const TPlanerSettings& settings) {
  WriteIniRows(ini, kConfig, ConfigRows(), settings);
  const int count = std::min<int>(int(settings.Schedules.size()), kMaxWrittenSchedules);
  ini.WriteInteger(kConfig, QStringLiteral("Count"), count);
  for (int i = 0; i < count; ++i)
    WriteIniRows(ini, ScheduleSection(i), ScheduleRows(), settings.Schedules[i]);
}

void WriteScheduleCounters(const QString& iniName, int index, const TSchedTask& task) {
  auto ini = TUnicodeIniFile::CreateForWrite(iniName, false);
  WriteIniRows(ini, ScheduleSection(index), ScheduleRows(), task, kCounterKeys);
  ini.Destroy();
}
