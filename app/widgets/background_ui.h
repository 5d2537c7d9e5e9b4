#pragma once
// The automatic start's side on a desktop: its balloons on korvane's icon in the
// notification area, the icon's clicks and menu, the main window that they and a
// second start open, and the weekly update check with the update offer and the
// download window. Main thread.
#include <memory>

#include "app/background_start.h"

struct TMainWindowContext;
class TResidentWindows;
class TTrayIndicator;

class TWindowBackgroundUi final : public IBackgroundUi {
 public:
  // All outlive the object; the windows are joined to duties.
  TWindowBackgroundUi(TMainWindowContext& context, TTrayIndicator& tray, TResidentDuties& duties);
  ~TWindowBackgroundUi() override;

  // The balloon titled "Korvane" with the program title as the icon's tip.
  void ShowBalloon(const QString& text) override;
  void AutoCheckForUpdate() override;
  bool IsUpdating() const override;
  void StopUpdateCheck() override;
  bool UpdateWindowsVisible() const override;
  void ShowMainWindow() override;

  TResidentWindows& WindowsForTests() { return *m_windows; }

 private:
  TTrayIndicator& m_tray;
  std::unique_ptr<TResidentWindows> m_windows;
};
