#include "monitor/monitor_settings.h"

namespace {
const QString kConfig = QStringLiteral("Config");

std::unique_ptr<TMonTask> ReadRow(const TMemIniFile& ini, const QString& section) {
  auto task = std::make_unique<TMonTask>();
  task->Dir = ini.ReadString(section, QStringLiteral("Directory"), QString());
  task->BuTask = ini.ReadString(section, QStringLiteral("BackupTask"), QString());
  task->ScanSubDirs = ini.ReadBool(section, QStringLiteral("SubDirs"), false);
  task->Enabled = ini.ReadBool(section, QStringLiteral("Enabled"), true);
  task->Quiet = ini.ReadBool(section, QStringLiteral("Quiet"), false);
  task->ErrorPrompt = ini.ReadBool(section, QStringLiteral("ErrorPrompt"), false);
  task->Watches = TWatchOptions::FromByte(std::uint8_t(ini.ReadInteger(section, QStringLiteral("Watches"), 17)));
  const int mode = ini.ReadInteger(section, QStringLiteral("FilterMode"), 0);
  task->FileFilter.SetMode(mode == 1 ? TFilterMode::fmInclude : mode == 2 ? TFilterMode::fmExclude : TFilterMode::fmOff);
  try {
    task->FileFilter.SetFilter(ini.ReadString(section, QStringLiteral("Filter"), QStringLiteral("*.*")));
  } catch (const EFilterError&) {
    // The filter has put its fallback in force.
  }
  return task;
}
}  // namespace

QString MonitorSection(int index) { return QStringLiteral("Monitor%1").arg(index, 2, 10, QLatin1Char('0')); }

TMonitorSettings ReadMonitorSettings(const TMemIniFile& ini, const QString& defaultJobDir, TMonTasks& rows) {
  TMonitorSettings settings;
  settings.Top = ini.ReadInteger(kConfig, QStringLiteral("Top"), -1);
  settings.Left = ini.ReadInteger(kConfig, QStringLiteral("Left"), -1);
  settings.Height = ini.ReadInteger(kConfig, QStringLiteral("Height"), -1);
  settings.Width = ini.ReadInteger(kConfig, QStringLiteral("Width"), -1);
  settings.JobDir = ini.ReadString(kConfig, QStringLiteral("JobDir"), defaultJobDir);
  settings.Interval = std::uint32_t(std::max(0, ini.ReadInteger(kConfig, QStringLiteral("Interval"), 30)));
  settings.SysTray = ini.ReadBool(kConfig, QStringLiteral("SysTray"), false);
  const int count = std::min(ini.ReadInteger(kConfig, QStringLiteral("Count"), 0), kMaxMonitorSections);
  for (int i = 0; i < count && int(rows.size()) < kMaxMonitoredFolders; ++i) {
    auto task = ReadRow(ini, MonitorSection(i));
    if (task->Dir.isEmpty()) continue;
    settings.LastDir = task->Dir;
    rows.push_back(std::move(task));
  }
  return settings;
}

void WriteMonitorSettings(TMemIniFile& ini, const TMonitorSettings& settings, const TMonTasks& rows) {
  ini.EraseSection(QStringLiteral("Global"));
  ini.WriteInteger(kConfig, QStringLiteral("Top"), settings.Top);
  ini.WriteInteger(kConfig, QStringLiteral("Left"), settings.Left);
  ini.WriteInteger(kConfig, QStringLiteral("Height"), settings.Height);
  ini.WriteInteger(kConfig, QStringLiteral("Width"), settings.Width);
  ini.WriteString(kConfig, QStringLiteral("JobDir"), settings.JobDir);
  ini.WriteInteger(kConfig, QStringLiteral("Interval"), qint32(settings.Interval));
  ini.WriteBool(kConfig, QStringLiteral("SysTray"), settings.SysTray);
  ini.WriteInteger(kConfig, QStringLiteral("Count"), qint32(rows.size()));
  for (int i = 0; i < kMaxMonitorSections; ++i) ini.EraseSection(MonitorSection(i));
  for (int i = 0; i < int(rows.size()) && i < kMaxMonitorSections; ++i) {
    const TMonTask& task = *rows[size_t(i)];
    const QString section = MonitorSection(i);
    ini.WriteString(section, QStringLiteral("Directory"), task.Dir);
    ini.WriteString(section, QStringLiteral("BackupTask"), task.BuTask);
    ini.WriteBool(section, QStringLiteral("SubDirs"), task.ScanSubDirs);
    ini.WriteBool(section, QStringLiteral("Enabled"), task.Enabled);
    ini.WriteBool(section, QStringLiteral("Quiet"), task.Quiet);
    ini.WriteBool(section, QStringLiteral("ErrorPrompt"), task.ErrorPrompt);
    ini.WriteInteger(section, QStringLiteral("Watches"), task.Watches.ToByte());
    ini.WriteInteger(section, QStringLiteral("FilterMode"), int(task.FileFilter.Mode()));
    ini.WriteString(section, QStringLiteral("Filter"), task.FileFilter.Filter());
  }
}
