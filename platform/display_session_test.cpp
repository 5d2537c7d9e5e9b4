#include "platform/display_session.h"

#include <gtest/gtest.h>

TEST(DisplaySessionTest, DisplaysAndPlatformListEndWithOffscreen) {
  const struct {
    const char* display;
    const char* wayland;
    const char* chosen;
    bool named;
    QByteArray platforms;
  } cases[] = {
      {nullptr, nullptr, nullptr, false, "offscreen"},
      {"", "", nullptr, false, "offscreen"},
      {":0", nullptr, nullptr, true, "xcb;offscreen"},
      {nullptr, "wayland-0", nullptr, true, "wayland;offscreen"},
      {":1", "wayland-0", nullptr, true, "wayland;xcb;offscreen"},
      {":1", nullptr, "xcb", true, "xcb;offscreen"},
      {":1", nullptr, "offscreen;xcb", true, "offscreen;xcb"},
  };
  for (const auto& c : cases) {
    QProcessEnvironment env;
    if (c.display) env.insert(QStringLiteral("DISPLAY"), QLatin1String(c.display));
    if (c.wayland) env.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(c.wayland));
    if (c.chosen) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(c.chosen));
    EXPECT_EQ(DisplayNamed(env), c.named) << c.display << ' ' << c.wayland;
    EXPECT_EQ(PlatformsWithFallback(env), c.platforms) << c.display << ' ' << c.wayland;
  }
}
