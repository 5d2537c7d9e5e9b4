/*
 * Turns an int mask into check boxes and back. The constructor builds one box per bit, prepare
 * ticks them from the mask, and Mask reads them again after OK. The array index of a box is its
 * bit number in both directions.
 */
#include "ui/widgets/error_action_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "ui/msg_dialog_layout.h"

TErrorActionDialog::TErrorActionDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("ErrorActionDialog"));
  setWindowTitle(Tr("Subsequent action"));
  auto* layout = new QVBoxLayout(this);
  m_group = new QGroupBox(this);
  m_group->setObjectName(QStringLiteral("gbErrors"));
  auto* boxes = new QVBoxLayout(m_group);
  // The order is the bit order of the mask, so moving a text would change what an existing mask
  // means.
  static const char* const kTexts[kErrorActionCount] = {
      "Task file not found", "Destination not accessible", "Source directory not found",
      "Invalid task configuration", "Other errors during backup"};
  for (int bit = 0; bit < kErrorActionCount; ++bit) {
    m_boxes[bit] = new QCheckBox(Tr(kTexts[bit]), m_group);
    m_boxes[bit]->setObjectName(QStringLiteral("cbError%1").arg(bit));
    boxes->addWidget(m_boxes[bit]);
  }
  layout->addWidget(m_group);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ResultButton(this, Tr("&OK"), "OKBtn", true, mrOk));
  buttons->addWidget(ResultButton(this, Tr("&Cancel"), "CancelBtn", false, mrCancel));
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  finishSetup();
}

void TErrorActionDialog::prepare(const QPoint& pos, const QString& subAction, int mask) {
  m_group->setTitle(SafeFormat(Tr("No %s on these errors"), subAction));
  // Bits from kErrorActionCount up have no box: mask 37 (100101) ticks boxes 0 and 2, and Mask
  // then returns 5.
  for (int bit = 0; bit < kErrorActionCount; ++bit) m_boxes[bit]->setChecked((mask >> bit) & 1);
  // The title's length depends on subAction, so the size is taken anew before the dialog is
  // placed.
  adjustSize();
  placeAt(pos);
}

int TErrorActionDialog::Mask() const {
  int mask = 0;
  for (int bit = 0; bit < kErrorActionCount; ++bit)
    if (m_boxes[bit]->isChecked()) mask |= 1 << bit;
  return mask;
}

bool TErrorActionDialog::Execute(const QPoint& pos, const QString& subAction, int& mask) {
  prepare(pos, subAction, mask);
  if (exec() != mrOk) return false;
  mask = Mask();
  return true;
}

bool ShowErrorActionDialog(const QPoint& pos, const QString& subAction, int& mask) {
  TErrorActionDialog dialog;
  return dialog.Execute(pos, subAction, mask);
}
