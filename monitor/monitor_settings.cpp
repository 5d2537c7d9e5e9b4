/*
 * Maps KvMon's settings and monitored folders to an ini file and back through two tables, one for
 * the general keys and one for the keys of a folder. Reading and writing share the tables, so a
 * key added to one of them is both read and stored. The row count and the folder sections are
 * handled outside the tables: reading follows the stored count within fixed limits, and writing
 * replaces the whole set of sections.
 */
#include "monitor/monitor_settings.h"

#include <algorithm>

#include "foundation/ini_table.h"

namespace {
const QString kConfig = QStringLiteral("Config");

// The keys of [Config] beside the row count; the job folder's default is given by the
// caller, so it is kept from the record the reader starts with.
const TIniTable<TMonitorSettings>& ConfigRows() {
  using S = TMonitorSettings;
  static const TIniTable<S> rows = {
      IniRow<S>("", "Top", &S::Top, -1),
      IniRow<S>("", "Left", &S::Left, -1),
      IniRow<S>("", "Height", &S::Height, -1),
      IniRow<S>("", "Width", &S::Width, -1),
      IniRow<S>("", "JobDir", &S::JobDir, kIniKeep),
      // A negative interval reads as none.
      IniAccessorRow<S, qint32>(
          "", "Interval", [](const S& s) { return qint32(s.Interval); },
          [](S& s, qint32 v) { s.Interval = std::uint32_t(std::max(0, v)); }, 30),
      IniRow<S>("", "SysTray", &S::SysTray, false),
  };
  return rows;
}

// A stored number other than 1 and 2, such as 7 or -1, turns the filter off.
TFilterMode FilterModeOf(qint32 stored) {
  return stored == 1   ? TFilterMode::fmInclude
         : stored == 2 ? TFilterMode::fmExclude
                       : TFilterMode::fmOff;
}

// The keys of a [MonitorNN] section, in the order they are written; the filter mode
// comes before the filter, whose reading depends on it.
const TIniTable<TMonTask>& TaskRows() {
  using T = TMonTask;
  // Watches is cut to its low eight bits, so 257 reads as 1; without the key it is 17.
  static const TIniTable<T> rows = {
      IniRow<T>("", "Directory", &T::Dir, QString()),
      IniRow<T>("", "BackupTask", &T::BuTask, QString()),
      IniRow<T>("", "SubDirs", &T::ScanSubDirs, false),
      IniRow<T>("", "Enabled", &T::Enabled, true),
      IniRow<T>("", "Quiet", &T::Quiet, false),
      IniRow<T>("", "ErrorPrompt", &T::ErrorPrompt, false),
      IniAccessorRow<T, qint32>(
          "", "Watches", [](const T& t) { return qint32(t.Watches.ToByte()); },
          [](T& t, qint32 v) { t.Watches = TWatchOptions::FromByte(std::uint8_t(v)); }, 17),
      IniAccessorRow<T, qint32>(
          "", "FilterMode", [](const T& t) { return qint32(t.FileFilter.Mode()); },
          [](T& t, qint32 v) { t.FileFilter.SetMode(FilterModeOf(v)); }, 0),
      IniAccessorRow<T, QString>(
          "", "Filter", [](const T& t) { return t.FileFilter.Filter(); },
          [](T& t, const QString& v) {
            // Without the catch, one refused filter text would end ReadMonitorSettings, and the
            // rows after it would not be read.
            try {
              t.FileFilter.SetFilter(v);
            } catch (const EFilterError&) {
              // The filter has put its fallback in force.
            }
          },
          QStringLiteral("*.*")),
  };
  return rows;
}

std::unique_ptr<TMonTask> ReadRow(const TMemIniFile& ini, const QString& section) {
  auto task = std::make_unique<TMonTask>();
  ReadIniRows(ini, section, TaskRows(), *task);
  return task;
}
}  // namespace

QString MonitorSection(int index) {
  return QStringLiteral("Monitor%1").arg(index, 2, 10, QLatin1Char('0'));
}

TMonitorSettings ReadMonitorSettings(const TMemIniFile& ini, const QString& defaultJobDir,
                                     TMonTasks& rows) {
  TMonitorSettings settings;
  settings.JobDir = defaultJobDir;
  ReadIniRows(ini, kConfig, ConfigRows(), settings);
  // A missing Count gives 0 and so no rows; a negative one does not enter the loop either.
  const int count =
      std::min(ini.ReadInteger(kConfig, QStringLiteral("Count"), 0), kMaxMonitorSections);
  for (int i = 0; i < count && int(rows.size()) < kMaxMonitoredFolders; ++i) {
    auto task = ReadRow(ini, MonitorSection(i));
    // The skipped section uses up its index but takes none of the 32 places. The next write closes
    // the gap, so Monitor02 can become Monitor01.
    if (task->Dir.isEmpty()) continue;
    settings.LastDir = task->Dir;
    rows.push_back(std::move(task));
  }
  return settings;
}

void WriteMonitorSettings(TMemIniFile& ini, const TMonitorSettings& settings,
                          const TMonTasks& rows) {
  ini.EraseSection(QStringLiteral("Global"));
  WriteIniRows(ini, kConfig, ConfigRows(), settings);
  ini.WriteInteger(kConfig, QStringLiteral("Count"), qint32(rows.size()));
  // All 100 names are erased, whatever the old count was: going from 40 sections to 32 rows would
  // otherwise leave Monitor32 to Monitor39 behind.
  for (int i = 0; i < kMaxMonitorSections; ++i) ini.EraseSection(MonitorSection(i));
  for (int i = 0; i < int(rows.size()) && i < kMaxMonitorSections; ++i)
    WriteIniRows(ini, MonitorSection(i), TaskRows(), *rows[size_t(i)]);
}
