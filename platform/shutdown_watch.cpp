/*
 * Passes logind's shutdown signal on as a Qt signal. Start must be called once the object exists,
 * since the constructor only stores the bus connection.
 */
#include "platform/shutdown_watch.h"

TShutdownWatch::TShutdownWatch(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {}

bool TShutdownWatch::Start() {
  if (!m_bus.isConnected()) return false;
  // The slot is named by text, so its name and bool parameter must match the declaration; a
  // mismatch shows only at run time.
  return m_bus.connect(QStringLiteral("org.freedesktop.login1"),
                       QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"),
                       QStringLiteral("PrepareForShutdown"), this, SLOT(PrepareForShutdown(bool)));
}

void TShutdownWatch::PrepareForShutdown(bool start) {
  // A shut-down that was called off sends false: nothing to do then.
  if (start) Q_EMIT Announced();
}
