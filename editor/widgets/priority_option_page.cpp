/*
 * Shows five priorities as radio buttons and one check box, and carries them between the controls
 * and the PriorityItem and ReduceLoad of a TOptionPage.
 */
#include "editor/widgets/priority_option_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/translate.h"

TPriorityOptionPage::TPriorityOptionPage(QWidget* parent)
    : TOptionPageWidget("tsPriority", Tr("Copy priority"), parent) {
  auto* box = Named(new QGroupBox(Tr("Priority"), this), "rgPriority");
  auto* v = new QVBoxLayout(box);
  m_priority = new QButtonGroup(this);
  // The position is the button's id and the PriorityItem value: 0 is Normal, 3 is High. Reordering
  // the texts would change what existing values mean.
  const char* const items[] = {"Normal", "Very low", "Low", "High", "Very high"};
  for (int i = 0; i < 5; ++i) {
    auto* button = new QRadioButton(Tr(items[i]), box);
    button->setObjectName(QStringLiteral("rbPriority%1").arg(i));
    m_priority->addButton(button, i);
    v->addWidget(button);
    Watch(button);
  }
  Body()->addWidget(box);
  auto* load = Named(new QCheckBox(Tr("Reduce CPU usage"), this), "cbReduceLoad");
  Body()->addWidget(load);
  Watch(load);
}

void TPriorityOptionPage::Read(TOptionPage& page) const {
  // checkedId is -1 while no button is checked; that reads as 0, Normal.
  page.PriorityItem = std::max(0, m_priority->checkedId());
  page.ReduceLoad = findChild<QCheckBox*>(QStringLiteral("cbReduceLoad"))->isChecked();
}

void TPriorityOptionPage::Fill(const TOptionPage& page, const TControlStates&) {
  // button() returns null for an unknown id, so 7 is taken as 4 and -1 as 0.
  m_priority->button(std::clamp(page.PriorityItem, 0, 4))->setChecked(true);
  findChild<QCheckBox*>(QStringLiteral("cbReduceLoad"))->setChecked(page.ReduceLoad);
}
