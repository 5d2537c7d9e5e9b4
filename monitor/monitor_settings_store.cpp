/*
 * Loads the monitor's settings and writes them back, with a snapshot of the file telling whether
 * it changed in between. Load takes the snapshot; Save asks when it no longer fits and takes a new
 * one after a successful write, so Load belongs before the first Save.
 */
#include "monitor/monitor_settings_store.h"

#include "foundation/program_info.h"
#include "foundation/safe_format.h"
#include "foundation/stream_errors.h"
#include "foundation/translate.h"
#include "foundation/unicode_ini_file.h"

TMonitorSettingsStore::TMonitorSettingsStore(QString iniName, QString defaultJobDir)
    : m_iniName(std::move(iniName)), m_defaultJobDir(std::move(defaultJobDir)) {}

TMonitorSettings TMonitorSettingsStore::Load(TMonTasks& rows, QString& error) {
  // Taken before the file is read: a change that lands between the two steps then shows as changed
  // in Save instead of being overwritten unasked.
  m_snapshot = TFileSnapshot::Take(m_iniName);
  TMonitorSettings settings;
  settings.JobDir = m_defaultJobDir;
  try {
    const auto ini = TUnicodeIniFile::CreateForRead(m_iniName);
    settings = ReadMonitorSettings(ini, m_defaultJobDir, rows);
  } catch (const EStreamError& e) {
    error = e.Message();
  }
  return settings;
}

bool TMonitorSettingsStore::Save(const TMonitorSettings& settings, const TMonTasks& rows,
                                 const std::function<void(TMemIniFile&)>& extra, const TAsk& ask,
                                 QString& error) {
  if (m_snapshot.Changed() &&
      !ask(SafeFormat(Tr("The settings in \"%s\" were changed by another program meanwhile.\r\n"
                         "Replace them with the settings of this window?"),
                      m_iniName)))
    return false;
  try {
    auto ini = TUnicodeIniFile::CreateForWrite(m_iniName, false);
    ini.WriteProgramInfo(QStringLiteral("Program"), QStringLiteral("KvMon"));
    ini.WriteProgramInfo(QStringLiteral("Version"), QString::fromLatin1(kv::kVersionText));
    WriteMonitorSettings(ini, settings, rows);
    if (extra) extra(ini);
    ini.Destroy();
  } catch (const EStreamError& e) {
    error = e.Message();
    return false;
  }
  // Without this, the next Save would take this write for another program's.
  Resnapshot();
  return true;
}
