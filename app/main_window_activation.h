#pragma once
// What korvane's main window does when it becomes the active window while the progress
// window of a run is open: the progress window comes to the front, so that a run is
// not lost behind the main window. When the user comes to the main window with the
// mouse and the progress window stands on another monitor, where it may go unseen, a
// hint at the mouse says which task runs, or that it has finished and its window
// waits to be closed. Pure; any thread.
#include <QString>

struct TActivationView {
  bool progressVisible = false;
  bool progressRunning = false;  // the progress window still follows a run
  bool mouseInside = false;      // the mouse is inside the main window
  bool otherScreen = false;      // the progress window is on another monitor
  QString title;                 // the program title
  QString description;           // the task description the progress window shows
};

struct TActivationAnswer {
  bool raiseProgress = false;
  QString hint;  // lines separated by "\r\n"; empty: no hint
};

// Raise the visible progress window; the hint as the header says: the title on its
// first line, then the description with "is currently running!" or "has
// finished!\r\nPlease close the status window!".
TActivationAnswer MainWindowActivated(const TActivationView& view);
