/*
 * Shows two tick boxes for the display and the error list, built from one table and copied to and
 * from the page record by Fill and Read.
 */
#include "editor/widgets/display_option_page.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "foundation/translate.h"

TDisplayOptionPage::TDisplayOptionPage(QWidget* parent)
    : TOptionPageWidget("tsDisplay", Tr("Power options"), parent) {
  // The first entry of each pair becomes the object name. Read and Fill look the boxes up by it
  // and use the result without a null check, so a rename has to be made in all three places.
  const std::pair<const char*, const char*> boxes[] = {
      {"cbNoDisplay", "Allow the display to be switched off during backup"},
      {"cbErrorList", "Show list of errors during backup"}};
  for (const auto& [name, text] : boxes) {
    auto* box = Named(new QCheckBox(Tr(text), this), name);
    Body()->addWidget(box);
    Watch(box);
  }
}

void TDisplayOptionPage::Read(TOptionPage& page) const {
  page.NoDisplay = findChild<QCheckBox*>(QStringLiteral("cbNoDisplay"))->isChecked();
  page.ErrorList = findChild<QCheckBox*>(QStringLiteral("cbErrorList"))->isChecked();
}

void TDisplayOptionPage::Fill(const TOptionPage& page, const TControlStates&) {
  findChild<QCheckBox*>(QStringLiteral("cbNoDisplay"))->setChecked(page.NoDisplay);
  findChild<QCheckBox*>(QStringLiteral("cbErrorList"))->setChecked(page.ErrorList);
}
