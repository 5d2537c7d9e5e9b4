#pragma once
// KvPlaner's messages on a desktop: the suite's message windows, information that
// closes itself after its seconds, and questions a user answers. Main thread.
#include "planer/planer_seams.h"

class TWindowPlanerMessages final : public IPlanerMessages {
 public:
  void ShowError(const QString& text) override;
  // Nobody sees it on screen (a silent schedule): standard error.
  void ErrorLine(const QString& text) override;
  void ShowInfo(const QString& text, int closeAfterSeconds) override;
  bool AskYesNo(const QString& question) override;
};
