#pragma once
// A wait that keeps the program's windows alive: the event loop runs while it waits,
// so windows paint, timers fire and input is handled. Main thread only.
#include <QString>

// The name of the timer that ends a wait; it is a child of the application object
// while the wait runs, so that a test can fire it instead of waiting.
inline const QString kWaitSecondsTimer = QStringLiteral("WaitSecondsTimer");

// Waits seconds (at least 1) with the event loop running, and returns when the time
// is up. Without an application object it returns at once.
void WaitSeconds(int seconds);
