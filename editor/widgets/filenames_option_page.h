#pragma once
// The option page "Filename processing": the case of the names written and the
// replacement of characters a destination does not allow.
// UI thread only.
#include "editor/widgets/option_page_widget.h"

class TFilenamesOptionPage final : public TOptionPageWidget {
  Q_OBJECT
 public:
  explicit TFilenamesOptionPage(QWidget* parent = nullptr);
  void Read(TOptionPage& page) const override;

 protected:
  void Fill(const TOptionPage& page, const TControlStates& states) override;

 private:
  class QButtonGroup* m_case;
  class QLineEdit* m_char;
};
