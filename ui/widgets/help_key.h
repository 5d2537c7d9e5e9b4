#pragma once
// F1 in a window opens the help page of its topic ("kv-options.html#save") with the
// desktop's viewer; where there is no help, a message says so. Main thread.
#include <QString>

class QWidget;

// Lets F1 anywhere in window open topic, for the window's lifetime.
void InstallHelpKey(QWidget& window, const QString& topic);
