/*
 * Edits the two time-out values of an option page with spin boxes; Fill puts them into the boxes
 * and Read takes them back.
 */
#include "editor/widgets/timeout_option_page.h"

#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include "foundation/translate.h"

TTimeoutOptionPage::TTimeoutOptionPage(QWidget* parent)
    : TOptionPageWidget("tsTimeout", Tr("Copy time out"), parent) {
  auto* form = new QFormLayout;
  m_timeout = Named(new QSpinBox(this), "reTimeout");
  // The special text replaces the lowest value: 0 shows as "off", 30 as "30 s".
  m_timeout->setRange(0, 3600);
  m_timeout->setSingleStep(10);
  m_timeout->setSuffix(QStringLiteral(" s"));
  m_timeout->setSpecialValueText(Tr("off"));
  m_count = Named(new QSpinBox(this), "reTimeoutMax");
  m_count->setRange(1, 1000);
  form->addRow(Tr("Time out:"), m_timeout);
  form->addRow(Tr("Number of time outs:"), m_count);
  Body()->addLayout(form);
  Watch(m_timeout);
  Watch(m_count);
}

void TTimeoutOptionPage::Read(TOptionPage& page) const {
  page.Timeout = m_timeout->value();
  page.TimeoutMax = m_count->value();
}

// A spin box limits what it is given: a Timeout of 5000 becomes 3600, and a TimeoutMax of 0
// becomes 1, which Read then returns.
void TTimeoutOptionPage::Fill(const TOptionPage& page, const TControlStates&) {
  m_timeout->setValue(page.Timeout);
  m_count->setValue(page.TimeoutMax);
}
