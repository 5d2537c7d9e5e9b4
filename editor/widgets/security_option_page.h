#pragma once
// The option page "Task security": the password that protects the task file, typed twice.
// UI thread only.
#include "editor/widgets/option_page_widget.h"

class TSecurityOptionPage final : public TOptionPageWidget {
  Q_OBJECT
 public:
  explicit TSecurityOptionPage(QWidget* parent = nullptr);
  void Read(TOptionPage& page) const override;

 protected:
  void Fill(const TOptionPage& page, const TControlStates& states) override;

 private:
  class QLineEdit* m_pwd;
  class QLineEdit* m_conf;
};
