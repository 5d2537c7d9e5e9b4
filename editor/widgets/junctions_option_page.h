#pragma once
// The option page "Junction points": whether linked folders are ignored, their files
// included, and their link paths used.
// UI thread only.
#include "editor/widgets/option_page_widget.h"

class TJunctionsOptionPage final : public TOptionPageWidget {
  Q_OBJECT
 public:
  explicit TJunctionsOptionPage(QWidget* parent = nullptr);
  void Read(TOptionPage& page) const override;

 protected:
  void Fill(const TOptionPage& page, const TControlStates& states) override;
};
