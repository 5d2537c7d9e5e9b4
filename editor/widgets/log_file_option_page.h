#pragma once
// The option page "Log file": the default log or a log file of the task with its name,
// placeholders and "Delete previous log entries"; the folder a relative name lies in.
// UI thread only.
#include "editor/widgets/option_page_widget.h"

class TLogFileOptionPage final : public TOptionPageWidget {
  Q_OBJECT
 public:
  explicit TLogFileOptionPage(QWidget* parent = nullptr);
  void Read(TOptionPage& page) const override;

 protected:
  void Fill(const TOptionPage& page, const TControlStates& states) override;

 private:
  class QLineEdit* m_name;
  class TElidedLabel* m_dir;
};
