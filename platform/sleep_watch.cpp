/*
 * Turns the flag carried by logind's sleep signal into one of two Qt signals, once Start has
 * subscribed on the given bus.
 */
#include "platform/sleep_watch.h"

TSleepWatch::TSleepWatch(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {}

bool TSleepWatch::Start() {
  if (!m_bus.isConnected()) return false;
  // SLOT finds the slot by its text at run time, so renaming it or changing its parameter still
  // compiles but breaks the subscription.
  return m_bus.connect(QStringLiteral("org.freedesktop.login1"),
                       QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"),
                       QStringLiteral("PrepareForSleep"), this, SLOT(PrepareForSleep(bool)));
}

void TSleepWatch::PrepareForSleep(bool start) {
  if (start)
    Q_EMIT Suspending();
  else
    Q_EMIT Resumed();
}
