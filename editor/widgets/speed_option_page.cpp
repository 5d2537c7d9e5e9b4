/*
 * Edits a single number, the speed limit: Fill puts page.Speed into the spin box and Read copies
 * the box's value back.
 */
#include "editor/widgets/speed_option_page.h"

#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include "foundation/translate.h"

TSpeedOptionPage::TSpeedOptionPage(QWidget* parent)
    : TOptionPageWidget("tsSpeed", Tr("Transfer speed"), parent) {
  auto* form = new QFormLayout;
  m_speed = Named(new QSpinBox(this), "reSpeed");
  m_speed->setRange(0, 500000);
  m_speed->setSingleStep(100);
  m_speed->setSuffix(QStringLiteral(" kByte/s"));
  // Qt shows this text in place of the number at the range's minimum, which is 0 here.
  m_speed->setSpecialValueText(Tr("no limit"));
  form->addRow(Tr("Maximum speed:"), m_speed);
  Body()->addLayout(form);
  Watch(m_speed);
}

void TSpeedOptionPage::Read(TOptionPage& page) const { page.Speed = m_speed->value(); }

void TSpeedOptionPage::Fill(const TOptionPage& page, const TControlStates&) {
  m_speed->setValue(page.Speed);
}
