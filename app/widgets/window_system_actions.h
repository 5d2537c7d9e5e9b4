#pragma once
// korvane's system actions on a desktop: errors and questions in the kit's message
// dialogs, logs in the log viewer. Events, waits and power requests stay as without
// windows. UI thread only.
#include "app/system_actions.h"

class TTrayIndicator;

class TWindowSystemActions final : public TQuietSystemActions {
 public:
  using TQuietSystemActions::TQuietSystemActions;
  // The message goes to standard error too, so that a start from a terminal shows it.
  void ShowError(const QString& text) override;
  bool Confirm(const QString& text) override;
  // The file choice "Select default backup task".
  bool GetDefaultTask(const QString& taskFolder, QString& task) override;
  // Shows the log in the viewer and returns once the viewer is closed. A missing or
  // unnamed log shows no window: its line goes to standard error, false.
  bool ShowLog(const QString& fileName) override;
  // The icon in the notification area (not owned; none: nothing is shown) with a
  // balloon that names the kind of run and its tasks.
  void SetTrayIndicator(TTrayIndicator* tray) { m_tray = tray; }
  void ShowRunStart(const QString& kind, const QString& tasks) override;

 private:
  TTrayIndicator* m_tray = nullptr;
};
