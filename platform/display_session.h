#pragma once
// Whether a program may try to show windows, answered alike for every program of the
// suite: a desktop session names its display in DISPLAY or WAYLAND_DISPLAY. A program
// that finds one still creates its windowed application with Qt's offscreen platform
// as the last choice, so that a display it cannot open never aborts it; it then runs
// without windows. Pure functions over the environment's values; any thread.
#include <QByteArray>
#include <QProcessEnvironment>

// True when DISPLAY or WAYLAND_DISPLAY is set and not empty.
bool DisplayNamed(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// The value for QT_QPA_PLATFORM: the platforms of the named displays (or the value the
// user set), followed by "offscreen" unless it is in the list already.
QByteArray PlatformsWithFallback(
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// True when a start may show windows: a display is named and the first platform Qt
// would try is not offscreen. When false a program needs no window library at all.
bool WindowsMayOpen(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
