#pragma once
// The option page "Copy settings": the copy buffer (with its default) and the write cache.
// UI thread only.
#include "editor/widgets/option_page_widget.h"

class TBufferOptionPage final : public TOptionPageWidget {
  Q_OBJECT
 public:
  explicit TBufferOptionPage(QWidget* parent = nullptr);
  void Read(TOptionPage& page) const override;

 protected:
  void Fill(const TOptionPage& page, const TControlStates& states) override;

 private:
  class QSpinBox* m_buffer;
};
