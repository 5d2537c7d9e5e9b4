/*
 * Serves each call on its own: fileOf picks the file for the root, a fresh TMemIniFile loads it,
 * and a change is saved with UpdateFile before the call returns. Only the two paths are kept
 * between calls. Failures thrown as std::exception end in a logged warning and false, so callers
 * need to look at the result only.
 */
#include "foundation/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <exception>

#include "foundation/foundation_logging.h"
#include "foundation/mem_ini_file.h"

TRegistryStandIn::TRegistryStandIn()
    : m_userFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QStringLiteral("/korvane/registry.ini")),
      m_machineFile(QStringLiteral("/etc/korvane/registry.ini")) {}

TRegistryStandIn::TRegistryStandIn(const QString& userFile, const QString& machineFile)
    : m_userFile(userFile), m_machineFile(machineFile) {}

const QString& TRegistryStandIn::fileOf(TRegistryRoot root) const {
  return root == TRegistryRoot::CurrentUser ? m_userFile : m_machineFile;
}

bool TRegistryStandIn::readString(TRegistryRoot root, const QString& key, const QString& name,
                                  QString& value) const {
  const QString& file = fileOf(root);
  // A missing file is an ordinary case and gives false without a warning.
  if (!QFileInfo::exists(file)) return false;
  try {
    const TMemIniFile ini(file);
    // Separates a missing value from an empty one, which ReadString with its empty default would
    // return alike. value stays untouched when the key or name is missing.
    if (!ini.ValueExists(key, name)) return false;
    value = ini.ReadString(key, name, QString());
    return true;
  } catch (const std::exception& e) {
    qCWarning(lcFoundation) << "registry file not readable:" << file << e.what();
    return false;
  }
}

bool TRegistryStandIn::writeString(TRegistryRoot root, const QString& key, const QString& name,
                                   const QString& value) const {
  const QString& file = fileOf(root);
  if (!QDir().mkpath(QFileInfo(file).absolutePath())) return false;
  try {
    TMemIniFile ini(file);
    ini.WriteString(key, name, value);
    ini.UpdateFile();
    return true;
  } catch (const std::exception& e) {
    qCWarning(lcFoundation) << "registry file not written:" << file << e.what();
    return false;
  }
}

bool TRegistryStandIn::deleteKey(TRegistryRoot root, const QString& key) const {
  const QString& file = fileOf(root);
  if (!QFileInfo::exists(file)) return true;
  try {
    TMemIniFile ini(file);
    // Leaves before UpdateFile, so removing an absent key does not rewrite the file and succeeds
    // even where writing is not permitted.
    if (!ini.SectionExists(key)) return true;
    ini.EraseSection(key);
    ini.UpdateFile();
    return true;
  } catch (const std::exception& e) {
    qCWarning(lcFoundation) << "registry file not written:" << file << e.what();
    return false;
  }
}
