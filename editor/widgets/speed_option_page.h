#pragma once
// The option page "Transfer speed": the highest transfer rate, 0 for no limit.
// UI thread only.
#include "editor/widgets/option_page_widget.h"

class TSpeedOptionPage final : public TOptionPageWidget {
  Q_OBJECT
 public:
  explicit TSpeedOptionPage(QWidget* parent = nullptr);
  void Read(TOptionPage& page) const override;

 protected:
  void Fill(const TOptionPage& page, const TControlStates& states) override;

 private:
  class QSpinBox* m_speed;
};
