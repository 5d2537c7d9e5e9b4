#pragma once
// KvPlaner's settings file as its window keeps it: read once when the window opens and
// written whole when it closes (a temporary file renamed over the old one), without
// losing what other programs wrote meanwhile: the counters that runs by a schedule's
// name stored are taken over, and a file whose schedules another window changed is
// overwritten only when the user agrees. Main thread.
#include <QString>
#include <functional>

#include "foundation/file_snapshot.h"
#include "planer/planer_settings.h"

class TPlanerSettingsStore final {
 public:
  TPlanerSettingsStore(QString iniName, QString defaultJobDir);

  // Reads the settings (defaults for a missing file). A file that cannot be read gives
  // the defaults and its message in error.
  TPlanerSettings Load(QString& error);

  // Asked before overwriting another program's changes of the schedules; true: write.
  using TAsk = std::function<bool(const QString& question)>;
  // Writes settings whole, first taking over the counters of runs stored meanwhile
  // (into settings.Schedules). False when the user declined (the file stays as the
  // other program left it) or writing failed (error set).
  bool Save(TPlanerSettings& settings, const TAsk& ask, QString& error);

 private:
  TPlanerSettings Read() const;

  QString m_iniName;
  QString m_defaultJobDir;
  TFileSnapshot m_snapshot;
  TSchedules m_loaded;
};
