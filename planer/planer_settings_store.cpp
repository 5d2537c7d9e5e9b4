/*
 * Guards a settings file between one load and the saves that follow it. Load keeps a snapshot of
 * the file and the schedules it read as the base; Save compares the file with that snapshot,
 * merges or asks if it differs, rewrites the file and renews both. Load therefore has to come
 * before Save.
 */
#include "planer/planer_settings_store.h"

#include "foundation/program_info.h"
#include "foundation/safe_format.h"
#include "foundation/stream_errors.h"
#include "foundation/translate.h"
#include "foundation/unicode_ini_file.h"
#include "planer/settings_merge.h"

TPlanerSettingsStore::TPlanerSettingsStore(QString iniName, QString defaultJobDir)
    : m_iniName(std::move(iniName)), m_defaultJobDir(std::move(defaultJobDir)) {}

TPlanerSettings TPlanerSettingsStore::Read() const {
  const auto ini = TUnicodeIniFile::CreateForRead(m_iniName);
  return ReadPlanerSettings(ini, m_defaultJobDir);
}

TPlanerSettings TPlanerSettingsStore::Load(QString& error) {
  // Taken before the read, so that a write falling between the two counts as a change at the next
  // Save rather than going unnoticed.
  m_snapshot = TFileSnapshot::Take(m_iniName);
  TPlanerSettings settings;
  settings.JobDir = m_defaultJobDir;
  try {
    settings = Read();
  } catch (const EStreamError& e) {
    error = e.Message();
  }
  m_loaded = settings.Schedules;
  return settings;
}

bool TPlanerSettingsStore::Save(TPlanerSettings& settings, const TAsk& ask, QString& error) {
  try {
    if (m_snapshot.Changed()) {
      const TPlanerSettings onDisk = Read();
      if (!TakeOverRunCounters(settings.Schedules, m_loaded, onDisk.Schedules) &&
          !ask(
              SafeFormat(Tr("The schedules in \"%s\" were changed by another program meanwhile.\r\n"
                            "Replace them with the schedules of this window?"),
                         m_iniName)))
        return false;
    }
    auto ini = TUnicodeIniFile::CreateForWrite(m_iniName, true);
    ini.WriteProgramInfo(QStringLiteral("Program"), QStringLiteral("KvPlaner"));
    ini.WriteProgramInfo(QStringLiteral("Version"), QString::fromLatin1(kv::kVersionText));
    WritePlanerSettings(ini, settings);
    ini.Destroy();
  } catch (const EStreamError& e) {
    error = e.Message();
    return false;
  }
  // Renewed after the store's own write; with the old snapshot the next Save would take this file
  // for another program's change.
  m_snapshot = TFileSnapshot::Take(m_iniName);
  m_loaded = settings.Schedules;
  return true;
}
