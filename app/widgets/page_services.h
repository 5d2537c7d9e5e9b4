#pragma once
// What the main window's pages share: the start's context (settings, state, the
// runner of tasks), the routes to the windows the main window does not own, and the
// window's own services (a run marked as active, the log viewer). Main thread.
#include <QString>
#include <functional>

#include "app/main_window_routes.h"
#include "app/main_window_start.h"

struct TPageServices {
  TMainWindowContext& context;
  IMainWindowRoutes& routes;
  // Runs job while the window counts a run as active (closing then asks first).
  std::function<void(const std::function<void()>&)> runGuarded;
  // Shows a task log in the viewer; a missing one asks for another (empty: the
  // program's log).
  std::function<void(const QString&)> showLog;
  // Writes the settings file (the lists and the current tasks).
  std::function<void()> save;
};
