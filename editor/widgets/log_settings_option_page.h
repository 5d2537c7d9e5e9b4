#pragma once
// The option page "Log settings": the log level and the options that go with it.
// UI thread only.
#include "editor/widgets/option_page_widget.h"

class TLogSettingsOptionPage final : public TOptionPageWidget {
  Q_OBJECT
 public:
  explicit TLogSettingsOptionPage(QWidget* parent = nullptr);
  void Read(TOptionPage& page) const override;

 protected:
  void Fill(const TOptionPage& page, const TControlStates& states) override;

 private:
  class QButtonGroup* m_level;
};
