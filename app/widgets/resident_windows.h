#pragma once
// The windows of a korvane that stays on the desktop: the main window (shown at once by
// an interactive start, only when asked by the automatic one) and, where the desktop
// has a notification area, the icon with its menu beside it. They are joined to the
// program's resident duties: the schedule timer's runs wait for the window's own runs,
// the end of the session closes the windows, a change of the slots reaches the timer
// and the log-off handling, and closing the window either leaves the program in the
// background or ends its wait. Main thread.
#include <memory>

#include "app/main_window_routes.h"
#include "app/main_window_start.h"

class TBuMainForm;
class TResidentDuties;
class TTrayHost;
class TTrayIndicator;
class TWindowRoutes;

class TResidentWindows final {
 public:
  // All outlive the windows. tray: the icon in the notification area; none: no icon,
  // and closing the window ends the program. routes: the windows the main window
  // opens; none: those of a desktop (the editor, the tool dialogs, the preferences).
  TResidentWindows(TMainWindowContext& context, TResidentDuties& duties, TTrayIndicator* tray,
                   IMainWindowRoutes* routes = nullptr);
  ~TResidentWindows();
  TResidentWindows(const TResidentWindows&) = delete;
  TResidentWindows& operator=(const TResidentWindows&) = delete;

  TBuMainForm& Form() { return *m_form; }
  // The icon's host; null where the desktop has no notification area.
  TTrayHost* Tray() { return m_trayHost.get(); }

 private:
  // The window closed for good or into the background.
  void WindowClosed();

  TResidentDuties& m_duties;
  TMessageRoutes m_messages;
  std::unique_ptr<TWindowRoutes> m_windowRoutes;
  std::unique_ptr<TBuMainForm> m_form;
  std::unique_ptr<TTrayHost> m_trayHost;
};
