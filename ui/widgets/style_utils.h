#pragma once
// The light and the dark look of the windows. The light look is the style that was
// active when the program started; the dark one is the Fusion style with a dark
// palette, under the name that the main window gives it. Owner-drawn controls take
// their colours from the active palette, so both looks need nothing more of them.
// Main thread only, after the QApplication exists.
#include <QString>

// The name under which the programs know their dark look.
inline constexpr const char* kDarkStyleName = "Windows10 Dark";

// Names the dark look; until then SetDarkMode(true) keeps the start look.
void SetDarkStyleName(const QString& name);
// Makes the dark look active when dark (and a dark look is named), else the light
// one; does nothing when that look is active already.
void SetDarkMode(bool dark);
// True while the dark look is active.
bool IsStyleActive();
// True when the desktop prefers dark windows (platform/desktop_color_scheme.h).
bool IsSystemDarkMode();
// SetDarkMode(IsSystemDarkMode()).
void ApplySystemDarkMode();
// The look a program takes at its start and after its preferences changed: the dark
// look is named; forced ("-dark") makes it active, else allowed (the setting
// "DarkMode") follows the desktop's preference, else the light look comes back.
void ApplyDarkChoice(bool forced, bool allowed);
