/*
 * Asks the desktop portal for the colour scheme in one blocking call on the session bus and
 * unwraps the answer to a plain number. Each failure on the way becomes -1, which the dark check
 * treats like no preference.
 */
#include "platform/desktop_color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

int ReadDesktopColorScheme() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return -1;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"),
      QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
  call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
  // Waits at most 2000 ms, so a portal that does not answer holds the caller up for two seconds
  // and then counts as no value.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
  // The value comes wrapped in one or two variants, depending on the portal's version.
  QVariant value = reply.arguments().constFirst();
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
    value = value.value<QDBusVariant>().variant();
  bool ok = false;
  const int scheme = value.toInt(&ok);
  return ok ? scheme : -1;
}

bool DesktopPrefersDark(const std::function<int()>& read) { return read() == 1; }
