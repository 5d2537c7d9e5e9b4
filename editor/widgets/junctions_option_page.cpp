/*
 * Shows the junction settings of an option page as check boxes, which the constructor creates from
 * a table and Read and Fill find again by object name. Clicks are reported through Watch, and the
 * ignore box also passes a rule function to it.
 */
#include "editor/widgets/junctions_option_page.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "foundation/translate.h"

TJunctionsOptionPage::TJunctionsOptionPage(QWidget* parent)
    : TOptionPageWidget("tsJunction", Tr("Junction points"), parent) {
  // Read dereferences the result of findChild at once, so a name changed here must change there
  // too.
  const std::pair<const char*, const char*> boxes[] = {
      {"cbIgnoreJunctions", "Ignore junctions"},
      {"cbJunctions", "Include files from junctions"},
      {"cbFollowJunction", "Use junction paths"}};
  for (const auto& [name, text] : boxes) {
    auto* box = Named(new QCheckBox(Tr(text), this), name);
    Body()->addWidget(box);
    // QLatin1String compares the characters; == on the bare pointers would compare addresses.
    if (QLatin1String(name) == QLatin1String("cbIgnoreJunctions"))
      Watch(box, IgnoreJunctionsClicked);
    else
      Watch(box);
  }
}

void TJunctionsOptionPage::Read(TOptionPage& page) const {
  page.IgnoreJunctions = findChild<QCheckBox*>(QStringLiteral("cbIgnoreJunctions"))->isChecked();
  page.UseJunctions = findChild<QCheckBox*>(QStringLiteral("cbJunctions"))->isChecked();
  page.FollowJunctions = findChild<QCheckBox*>(QStringLiteral("cbFollowJunction"))->isChecked();
}

void TJunctionsOptionPage::Fill(const TOptionPage& page, const TControlStates&) {
  findChild<QCheckBox*>(QStringLiteral("cbIgnoreJunctions"))->setChecked(page.IgnoreJunctions);
  findChild<QCheckBox*>(QStringLiteral("cbJunctions"))->setChecked(page.UseJunctions);
}
