#pragma once
// A private message bus for tests: dbus-daemon on a socket in a temporary folder,
// stopped by its process id when the object goes, so that programs and stand-ins of
// the desktop's and the system's services meet on it and nowhere else.
#include <QString>
#include <memory>

#include "platform/child_process.h"
#include "platform/testing/scratch_dir.h"

class TPrivateBus final {
 public:
  TPrivateBus();
  ~TPrivateBus();
  TPrivateBus(const TPrivateBus&) = delete;
  TPrivateBus& operator=(const TPrivateBus&) = delete;

  // The daemon runs and listens.
  bool isReady() const { return m_ready; }
  // The bus address (for DBUS_SYSTEM_BUS_ADDRESS, DBUS_SESSION_BUS_ADDRESS or a
  // connection of the test's own).
  QString address() const {
    return QStringLiteral("unix:path=") + m_dir.path() + QStringLiteral("/bus");
  }
  // A folder beside the bus for the stand-ins' files.
  QString folder() const { return m_dir.path(); }

 private:
  TScratchDir m_dir;
  std::unique_ptr<TChildProcess> m_bus;
  bool m_ready = false;
};

// Waits until the child's output holds text or the child ends (at most a minute).
bool WaitForOutput(TChildProcess& child, const char* text);
