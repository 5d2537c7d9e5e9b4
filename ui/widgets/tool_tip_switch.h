#pragma once
// The program-wide switch of tool tips (the view setting "Show tooltips"): while it
// is off, no control of any window shows its tool tip when the mouse rests on it.
// F11 in the kit's dialogs still shows the focused control's hint, which is asked for.
// Main thread.
#include <functional>

// Installs the switch on the running application; shown is asked at every tool-tip
// request, so a changed setting counts at once. Installing again replaces the
// question; an empty one shows every tool tip.
void InstallToolTipSwitch(std::function<bool()> shown);
