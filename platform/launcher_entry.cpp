/*
 * Broadcasts progress as a D-Bus signal made of the entry's application URI and a property map.
 */
#include "platform/launcher_entry.h"

#include <QDBusMessage>
#include <QVariantMap>

TLauncherEntry::TLauncherEntry(QString desktopEntry)
    : m_uri(QStringLiteral("application://") + desktopEntry) {}

TLauncherEntry::TLauncherEntry(QString desktopEntry, QDBusConnection bus)
    : m_uri(QStringLiteral("application://") + desktopEntry), m_bus(std::move(bus)) {}

bool TLauncherEntry::Update(double progress, bool visible) {
  // Only the one-argument constructor leaves m_bus empty; a bus passed in is never replaced by the
  // session bus.
  if (!m_bus) m_bus = QDBusConnection::sessionBus();
  if (!m_bus->isConnected()) return false;
  QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kLauncherEntryPath),
                                                   QString::fromLatin1(kLauncherEntryInterface),
                                                   QString::fromLatin1(kLauncherEntryMember));
  QVariantMap properties;
  properties.insert(QStringLiteral("progress"), progress);
  properties.insert(QStringLiteral("progress-visible"), visible);
  // Listeners expect this order: the URI string, then the map.
  signal << m_uri << properties;
  return m_bus->send(signal);
}
