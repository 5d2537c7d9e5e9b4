#pragma once
// The main window of an interactive start on a desktop (app/main_window_start.h): the
// question of a later start with a backup task file, and the window itself, run
// until it is closed, opening the editor and the tool dialogs (app/widgets/window_routes.h).
// While it runs, open or in the background, the start's resident duties run too (the
// schedule timer, the end of the session, the suspends), joined to its windows. Main
// thread.
#include <functional>

#include "app/main_window_start.h"

class IMainWindowRoutes;
class TBuMainForm;
class TTrayIndicator;
class TWindowRoutes;

// Joins the routes to the window they open from: the editor's runs go through the
// window's guard, and its schedule's "Edit" shows the window's schedule page.
void JoinMainWindow(TWindowRoutes& routes, TBuMainForm& form);

class TWindowMainStart final : public IMainWindowStart {
 public:
  // routes: the windows the main window opens; null: the editor, the tool dialogs and
  // messages saying what would open where no window exists yet.
  explicit TWindowMainStart(IMainWindowRoutes* routes = nullptr) : m_routes(routes) {}
  // The icon in the notification area that the window shows beside itself; none: no
  // icon, and closing the window ends the program. Not owned.
  void SetTrayIndicator(TTrayIndicator* tray) { m_tray = tray; }
  // Called before the window shows, to wait for the start screen: the window comes when
  // the screen goes. None: the window shows at once.
  void SetBeforeShow(std::function<void()> wait) { m_beforeShow = std::move(wait); }

  int AskHandOver(const QString& task, const QString& settingsFile) override;
  int Run(TMainWindowContext& context) override;

 private:
  IMainWindowRoutes* m_routes;
  TTrayIndicator* m_tray = nullptr;
  std::function<void()> m_beforeShow;
};
