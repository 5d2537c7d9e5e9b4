#pragma once
// KvMon's messages on a desktop: errors in the suite's message window, log lines on
// standard error (what happened without the user's doing). Main thread.
#include "monitor/monitor_seams.h"

class TWindowMonitorMessages final : public IMonitorMessages {
 public:
  void ShowError(const QString& text) override;
  void Log(const QString& text) override;
};
