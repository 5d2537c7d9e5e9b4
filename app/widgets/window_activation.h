#pragma once
// korvane's main window come to the front takes the open progress window of a run
// along, with a hint at the mouse when that window stands on another monitor (the
// rule: app/main_window_activation.h). Main thread.
class QWidget;

void BringProgressAlong(QWidget& mainWindow);
