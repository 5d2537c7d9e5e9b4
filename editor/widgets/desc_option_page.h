#pragma once
// The option page "Task description": the task note, one line per part.
// UI thread only.
#include "editor/widgets/option_page_widget.h"

class TDescOptionPage final : public TOptionPageWidget {
  Q_OBJECT
 public:
  explicit TDescOptionPage(QWidget* parent = nullptr);
  void Read(TOptionPage& page) const override;

 protected:
  void Fill(const TOptionPage& page, const TControlStates& states) override;

 private:
  class QPlainTextEdit* m_desc;
};
