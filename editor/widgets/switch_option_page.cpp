/*
 * Puts a single check box on an option page and ties it to one bool of TOptionPage, chosen by a
 * member pointer, which Fill reads and Read writes.
 */
#include "editor/widgets/switch_option_page.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "editor/editor_keys.h"
#include "foundation/translate.h"

namespace {

// The page names by topic.
const char* PageName(TOptionTopic topic) {
  // Any topic without a case of its own gets the last name.
  switch (topic) {
    case TOptionTopic::otTimestamp:
      return "tsTimestamp";
    case TOptionTopic::otSkip:
      return "tsSkip";
    case TOptionTopic::otScanDirs:
      return "tsScanDirs";
    default:
      return "tsMedia";
  }
}

}  // namespace

// The topic's number is the index of the page's title in OptionListItems; value() yields an empty
// title if it is out of range.
TSwitchOptionPage::TSwitchOptionPage(TOptionTopic topic, const char* box, const QString& text,
                                     bool TOptionPage::*field, QWidget* parent)
    : TOptionPageWidget(PageName(topic), OptionListItems().value(static_cast<int>(topic)), parent),
      m_field(field) {
  m_box = Named(new QCheckBox(text, this), box);
  Body()->addWidget(m_box);
  Watch(m_box);
}

void TSwitchOptionPage::Read(TOptionPage& page) const { page.*m_field = m_box->isChecked(); }

void TSwitchOptionPage::Fill(const TOptionPage& page, const TControlStates&) {
  m_box->setChecked(page.*m_field);
}
