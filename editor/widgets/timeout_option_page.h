#pragma once
// The option page "Copy time out": the seconds without progress after which a copy
// fails (0: no detection) and how many such failures end the run.
// UI thread only.
#include "editor/widgets/option_page_widget.h"

class TTimeoutOptionPage final : public TOptionPageWidget {
  Q_OBJECT
 public:
  explicit TTimeoutOptionPage(QWidget* parent = nullptr);
  void Read(TOptionPage& page) const override;

 protected:
  void Fill(const TOptionPage& page, const TControlStates& states) override;

 private:
  class QSpinBox* m_timeout;
  class QSpinBox* m_count;
};
