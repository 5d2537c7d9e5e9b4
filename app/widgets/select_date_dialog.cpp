#include "app/widgets/select_date_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "foundation/date_format.h"
#include "foundation/translate.h"

TSelectDateDialog::TSelectDateDialog(const QString& title, QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("SelectDateDialog"));
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_mode = new QComboBox(this);
  m_mode->setObjectName(QStringLiteral("cbMode"));
  // Index i is Mode i + 1; the last entry is the fixed date (Mode 0).
  m_mode->addItems({Tr("days"), Tr("weeks"), Tr("months"), Tr("years"), Tr("a date")});
  m_count = new QSpinBox(this);
  m_count->setObjectName(QStringLiteral("edCount"));
  m_count->setRange(1, 9999);
  m_date = new QDateEdit(this);
  m_date->setObjectName(QStringLiteral("dtpDate"));
  m_date->setCalendarPopup(true);
  form->addRow(Tr("&Unit:"), m_mode);
  form->addRow(Tr("&Number:"), m_count);
  form->addRow(Tr("&Date:"), m_date);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(DialogButton(this, Tr("OK"), "btOk", true), QDialogButtonBox::AcceptRole);
  buttons->addButton(DialogButton(this, Tr("Cancel"), "btCancel", false),
                     QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  connect(m_mode, &QComboBox::currentIndexChanged, this, &TSelectDateDialog::Update);
  finishSetup();
}

void TSelectDateDialog::SetSelection(const TDateSelection& sel) {
  m_sel = sel;
  m_mode->setCurrentIndex(sel.Mode >= 1 && sel.Mode <= 4 ? sel.Mode - 1 : 4);
  m_count->setValue(std::max(sel.Count, 1));
  m_date->setDate(DateOf(sel.Date));
  Update();
}

TDateSelection TSelectDateDialog::Selection() const {
  TDateSelection sel = m_sel;
  const int index = m_mode->currentIndex();
  sel.Mode = index < 4 ? index + 1 : 0;
  sel.Count = m_count->value();
  sel.Date = ToDateTime(m_date->date());
  return sel;
}

void TSelectDateDialog::Update() {
  const bool date = m_mode->currentIndex() == 4;
  m_count->setEnabled(!date);
  m_date->setEnabled(date);
}

bool ShowSelectDateDialog(const QPoint& pos, const QString& title, TDateSelection& sel) {
  TSelectDateDialog dialog(title, MainWindow());
  dialog.SetSelection(sel);
  dialog.adjustSize();
  dialog.placeAt(pos);
  if (dialog.exec() != QDialog::Accepted) return false;
  sel = dialog.Selection();
  return true;
}
