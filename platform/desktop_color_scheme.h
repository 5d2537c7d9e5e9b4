#pragma once
// The colour scheme that the desktop asks applications to use, as the desktop portal
// publishes it (org.freedesktop.appearance color-scheme: 0 no preference, 1 dark,
// 2 light). Any thread; the portal is asked on the session bus each time.
#include <functional>

// The portal's value, or -1 when there is no session bus, no portal or no value.
int ReadDesktopColorScheme();

// True when read() says the desktop prefers dark windows; false for a light or no
// preference and when nothing can be read.
bool DesktopPrefersDark(const std::function<int()>& read = ReadDesktopColorScheme);
