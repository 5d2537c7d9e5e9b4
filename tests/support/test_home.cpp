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
  // A session without a message bus: its address is the usual socket in the runtime
  // folder, which does not exist, so a program that asks for the bus (Qt does on its
  // first window, for the accessibility bridge) learns at once that there is none. With no
  // address at all the bus library would start a bus of its own in a child process, which
  // now and then hung a test program that forked it beside its other threads.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_root.bytes() + "/runtime/bus");
  m_valid = true;
}
