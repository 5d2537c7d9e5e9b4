#include "tests/support/test_home.h"

#include <QDir>
#include <QFile>

namespace {

struct TUserFolder {
  const char* variable;
  const char* folder;
};

// The runtime folder must be private to the user, or Qt refuses it.
const TUserFolder kUserFolders[] = {
    {"HOME", "home"},
    {"XDG_CONFIG_HOME", "config"},
    {"XDG_DATA_HOME", "data"},
    {"XDG_CACHE_HOME", "cache"},
    {"XDG_STATE_HOME", "state"},
    {"XDG_RUNTIME_DIR", "runtime"},
};

}  // namespace

TTestHome::TTestHome() {
  if (!m_root.isValid()) return;
  for (const TUserFolder& f : kUserFolders)
    if (!QDir().mkpath(path() + QLatin1Char('/') + QLatin1String(f.folder))) return;
  if (!QFile::setPermissions(path() + QStringLiteral("/runtime"),
                             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
    return;
  for (const TUserFolder& f : kUserFolders) qputenv(f.variable, m_root.bytes() + '/' + f.folder);
  m_valid = true;
}
