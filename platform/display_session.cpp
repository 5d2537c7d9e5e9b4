/*
 * Derives the Qt platform list and the answer whether windows may open from three environment
 * variables, with no state kept. The window check builds on the other two functions, so it judges
 * the same list that Qt is to be given.
 */
#include "platform/display_session.h"

bool DisplayNamed(const QProcessEnvironment& env) {
  return !env.value(QStringLiteral("DISPLAY")).isEmpty() ||
         !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

QByteArray PlatformsWithFallback(const QProcessEnvironment& env) {
  QByteArrayList platforms;
  const QString chosen = env.value(QStringLiteral("QT_QPA_PLATFORM"));
  if (!chosen.isEmpty()) {
    platforms = chosen.toUtf8().split(';');
  } else {
    if (!env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()) platforms << "wayland";
    if (!env.value(QStringLiteral("DISPLAY")).isEmpty()) platforms << "xcb";
  }
  // Whole entries are compared: "offscreen:enable_fontconfig" does not count, and a plain
  // "offscreen" is still added after it.
  if (!platforms.contains("offscreen")) platforms << "offscreen";
  return platforms.join(';');
}

bool WindowsMayOpen(const QProcessEnvironment& env) {
  // Needed beside the list: with QT_QPA_PLATFORM=xcb and no display the first platform is xcb, yet
  // no window could open.
  if (!DisplayNamed(env)) return false;
  // A platform may carry options after a colon ("offscreen:enable_fontconfig").
  const QByteArray first = PlatformsWithFallback(env).split(';').first();
  return first.split(':').first() != "offscreen";
}
