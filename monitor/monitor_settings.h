#pragma once
// KvMon's settings file: section Config and one section "Monitor" + two-digit row
// index per monitored folder. Main thread.
#include <QString>
#include <memory>
#include <vector>

#include "foundation/mem_ini_file.h"
#include "monitor/mon_task.h"

// At most this many folders are monitored.
inline constexpr int kMaxMonitoredFolders = 32;
// At most this many sections are read and written.
inline constexpr int kMaxMonitorSections = 100;

using TMonTasks = std::vector<std::unique_ptr<TMonTask>>;

struct TMonitorSettings {
  qint32 Top = -1;  // -1: the window's own place and size
  qint32 Left = -1;
  qint32 Height = -1;
  qint32 Width = -1;
  QString JobDir;
  std::uint32_t Interval = 30;  // seconds
  bool SysTray = false;         // keep running in the background
  QString LastDir;              // the folder of the last row read
};

// "Monitor00" .. "Monitor99".
QString MonitorSection(int index);

// Reads the settings and appends a row for each of the first 100 sections that
// names a folder, up to 32 rows. A filter text that the filter refuses is ignored.
TMonitorSettings ReadMonitorSettings(const TMemIniFile& ini, const QString& defaultJobDir,
                                     TMonTasks& rows);

// Writes the settings and the rows into ini: section Global is erased, the old
// Monitor sections are erased and the rows written anew.
void WriteMonitorSettings(TMemIniFile& ini, const TMonitorSettings& settings,
                          const TMonTasks& rows);
