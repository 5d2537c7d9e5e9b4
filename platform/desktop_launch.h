#pragma once
// Hands a file or address to the desktop's preferred application ("xdg-open").
#include <QString>

// Starts xdg-open (found on PATH) with target as its only argument, without a
// shell, and does not wait for it; the child is reaped in the background.
// True when the program could be started.
bool OpenWithDesktop(const QString& target);
