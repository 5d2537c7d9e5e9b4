#pragma once
// The automatic start's side on a desktop: its balloons on korvane's icon in the
// notification area and the weekly update check with the update offer and the
// download window. Main thread.
#include <memory>

#include "app/background_start.h"

struct TMainWindowContext;
class TTrayIndicator;
class TUpdateChecks;

class TWindowBackgroundUi final : public IBackgroundUi {
 public:
  // Both outlive the object.
  TWindowBackgroundUi(TMainWindowContext& context, TTrayIndicator& tray);
  ~TWindowBackgroundUi() override;

  // The balloon titled "Korvane" with the program title as the icon's tip.
  void ShowBalloon(const QString& text) override;
  void AutoCheckForUpdate() override;
  bool IsUpdating() const override;
  void StopUpdateCheck() override;
  bool UpdateWindowsVisible() const override;

 private:
  TTrayIndicator& m_tray;
  std::unique_ptr<TUpdateChecks> m_updates;
};
