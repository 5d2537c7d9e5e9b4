/*
 * Runs one table of environments through all three functions, so that their answers are checked
 * against each other for the same input. Each row builds its own environment from nothing, and the
 * variables of the real session have no influence.
 */
#include "platform/display_session.h"

#include <gtest/gtest.h>

TEST(DisplaySessionTest, DisplaysPlatformListAndWhetherWindowsMayOpen) {
  // A null pointer leaves the variable unset, while "" sets it to an empty value; both must count
  // as no display.
  const struct {
    const char* display;
    const char* wayland;
    const char* chosen;
    bool named;
    // The order matters, as Qt tries the platforms from left to right: Wayland comes before xcb
    // when both displays are named.
    QByteArray platforms;
    // Depends on the first platform only: "offscreen;xcb" gives false although xcb follows,
    // "xcb;offscreen" gives true.
    bool windows;
  } cases[] = {
      {nullptr, nullptr, nullptr, false, "offscreen", false},
      {"", "", nullptr, false, "offscreen", false},
      {nullptr, nullptr, "xcb", false, "xcb;offscreen", false},
      {":0", nullptr, nullptr, true, "xcb;offscreen", true},
      {nullptr, "wayland-0", nullptr, true, "wayland;offscreen", true},
      {":1", "wayland-0", nullptr, true, "wayland;xcb;offscreen", true},
      {":1", nullptr, "xcb", true, "xcb;offscreen", true},
      {":1", nullptr, "offscreen;xcb", true, "offscreen;xcb", false},
      {":1", nullptr, "offscreen", true, "offscreen", false},
      {":1", nullptr, "offscreen:enable_fontconfig", true, "offscreen:enable_fontconfig;offscreen",
       false},
      {":1", nullptr, "xcb;offscreen", true, "xcb;offscreen", true},
  };
  for (const auto& c : cases) {
    QProcessEnvironment env;
    if (c.display) env.insert(QStringLiteral("DISPLAY"), QLatin1String(c.display));
    if (c.wayland) env.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(c.wayland));
    if (c.chosen) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(c.chosen));
    EXPECT_EQ(DisplayNamed(env), c.named) << c.display << ' ' << c.wayland;
    EXPECT_EQ(PlatformsWithFallback(env), c.platforms) << c.display << ' ' << c.wayland;
    EXPECT_EQ(WindowsMayOpen(env), c.windows) << c.display << ' ' << c.wayland << ' ' << c.chosen;
  }
}
