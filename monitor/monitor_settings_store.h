#pragma once
// KvMon's settings file as its window keeps it: read once at the start and written
// (a temporary file renamed over the old one) when the window closes. When another
// program (another KvMon) changed the file meanwhile, it is overwritten only when the
// user agrees. Main thread.
#include <QString>
#include <functional>

#include "foundation/file_snapshot.h"
#include "foundation/mem_ini_file.h"
#include "monitor/monitor_settings.h"

class TMonitorSettingsStore final {
 public:
  TMonitorSettingsStore(QString iniName, QString defaultJobDir);

  // Reads the settings and appends the rows; a file that cannot be read gives the
  // defaults and its message in error.
  TMonitorSettings Load(TMonTasks& rows, QString& error);
  // Takes the file as it is now as the one read: after this program itself wrote a
  // part of it (a dialog's history).
  void Resnapshot() { m_snapshot = TFileSnapshot::Take(m_iniName); }

  // Asked before overwriting another program's changes; true: write.
  using TAsk = std::function<bool(const QString& question)>;
  // Writes settings and rows, then extra (the window's own sections, such as the
  // history of its task box) into the same file. False when the user declined or
  // writing failed (error set).
  bool Save(const TMonitorSettings& settings, const TMonTasks& rows,
            const std::function<void(TMemIniFile&)>& extra, const TAsk& ask, QString& error);

 private:
  QString m_iniName;
  QString m_defaultJobDir;
  TFileSnapshot m_snapshot;
};
