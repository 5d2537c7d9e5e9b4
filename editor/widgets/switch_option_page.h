#pragma once
// The option pages of one check box each ("Timestamp file", "Skip directories", "Scan
// directories", "Removable media"): one class, since they differ only in their topic,
// texts and the value their box shows. UI thread only.
#include "editor/widgets/option_page_widget.h"

class QCheckBox;

class TSwitchOptionPage final : public TOptionPageWidget {
  Q_OBJECT
 public:
  // The page of topic, its box named box with text, showing the value field.
  TSwitchOptionPage(TOptionTopic topic, const char* box, const QString& text,
                    bool TOptionPage::*field, QWidget* parent = nullptr);
  void Read(TOptionPage& page) const override;

 protected:
  void Fill(const TOptionPage& page, const TControlStates& states) override;

 private:
  QCheckBox* m_box;
  bool TOptionPage::*m_field;
};
