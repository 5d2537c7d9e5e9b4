#pragma once
// The option page "Copy priority": the priority of the copy workers and the reduced
// processor load.
// UI thread only.
#include "editor/widgets/option_page_widget.h"

class TPriorityOptionPage final : public TOptionPageWidget {
  Q_OBJECT
 public:
  explicit TPriorityOptionPage(QWidget* parent = nullptr);
  void Read(TOptionPage& page) const override;

 protected:
  void Fill(const TOptionPage& page, const TControlStates& states) override;

 private:
  class QButtonGroup* m_priority;
};
