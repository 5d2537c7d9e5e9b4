#pragma once
// The option page "Status display" (shown as "Power options"): whether the display may
// go dark during a run, and the list of errors shown during it.
// UI thread only.
#include "editor/widgets/option_page_widget.h"

class TDisplayOptionPage final : public TOptionPageWidget {
  Q_OBJECT
 public:
  explicit TDisplayOptionPage(QWidget* parent = nullptr);
  void Read(TOptionPage& page) const override;

 protected:
  void Fill(const TOptionPage& page, const TControlStates& states) override;
};
