#include "planer/planer_settings.h"

#include <algorithm>

#include "foundation/unicode_ini_file.h"

namespace {
const QString kConfig = QStringLiteral("Config");
}  // namespace

QString ScheduleSection(int index) {
  return QStringLiteral("Sched%1").arg(index, 2, 10, QLatin1Char('0'));
}

TPlanerSettings ReadPlanerSettings(const TMemIniFile& ini, const QString& defaultJobDir) {
  TPlanerSettings settings;
  settings.Top = ini.ReadInteger(kConfig, QStringLiteral("Top"), -1);
  settings.Left = ini.ReadInteger(kConfig, QStringLiteral("Left"), -1);
  settings.JobDir = ini.ReadString(kConfig, QStringLiteral("JobDir"), defaultJobDir);
  const qint32 count = ini.ReadInteger(kConfig, QStringLiteral("Count"), 0);
  for (qint32 i = 0; i < count; ++i) {
    const QString section = ScheduleSection(i);
    TSchedTask task;
    task.SName = ini.ReadString(section, QStringLiteral("Name"), section);
    task.Task = ini.ReadString(section, QStringLiteral("Task"), QString());
    // A cycle of no steps would leave no step to run: at least one of each.
    task.Cycles = std::max(1, ini.ReadInteger(section, QStringLiteral("Cycles"), 2));
    task.Steps = std::max(1, ini.ReadInteger(section, QStringLiteral("Steps"), 7));
    task.FirstDay = ini.ReadInteger(section, QStringLiteral("FirstDay"), 1);
    task.Diff = ini.ReadBool(section, QStringLiteral("Differential"), true);
    task.NextCyc = ini.ReadInteger(section, QStringLiteral("NextCycle"), 0);
    task.LastFull = ini.ReadInteger(section, QStringLiteral("LastFull"), 0);
    task.LastDay = ini.ReadInteger(section, QStringLiteral("LastDay"), 0);
    task.Silent = ini.ReadBool(section, QStringLiteral("Silent"), false);
    settings.Schedules.append(task);
  }
  return settings;
}

void WritePlanerSettings(TMemIniFile& ini, const TPlanerSettings& settings) {
  ini.WriteInteger(kConfig, QStringLiteral("Top"), settings.Top);
  ini.WriteInteger(kConfig, QStringLiteral("Left"), settings.Left);
  ini.WriteString(kConfig, QStringLiteral("JobDir"), settings.JobDir);
  const int count = std::min<int>(int(settings.Schedules.size()), kMaxWrittenSchedules);
  ini.WriteInteger(kConfig, QStringLiteral("Count"), count);
  for (int i = 0; i < count; ++i) {
    const TSchedTask& task = settings.Schedules[i];
    const QString section = ScheduleSection(i);
    ini.WriteString(section, QStringLiteral("Name"), task.SName);
    ini.WriteString(section, QStringLiteral("Task"), task.Task);
    ini.WriteInteger(section, QStringLiteral("Cycles"), task.Cycles);
    ini.WriteInteger(section, QStringLiteral("Steps"), task.Steps);
    ini.WriteInteger(section, QStringLiteral("FirstDay"), task.FirstDay);
    ini.WriteBool(section, QStringLiteral("Differential"), task.Diff);
    ini.WriteInteger(section, QStringLiteral("NextCycle"), task.NextCyc);
    ini.WriteInteger(section, QStringLiteral("LastFull"), task.LastFull);
    ini.WriteInteger(section, QStringLiteral("LastDay"), task.LastDay);
    ini.WriteBool(section, QStringLiteral("Silent"), task.Silent);
  }
}

void WriteScheduleCounters(const QString& iniName, int index, const TSchedTask& task) {
  auto ini = TUnicodeIniFile::CreateForWrite(iniName, false);
  const QString section = ScheduleSection(index);
  ini.WriteInteger(section, QStringLiteral("NextCycle"), task.NextCyc);
  ini.WriteInteger(section, QStringLiteral("LastFull"), task.LastFull);
  ini.WriteInteger(section, QStringLiteral("LastDay"), task.LastDay);
  ini.Destroy();
}
