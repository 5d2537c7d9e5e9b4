/*
 * Offers a fixed date or a count of units back from now, each on its own page of a stack. Changes
 * of the radio buttons, the count and the unit all lead to UpdateLimit, which takes the moment
 * from m_now and the date from OldLogsLimit. SetSelection fills the widgets and keeps the whole
 * struct in m_sel; Selection lays the widgets' values over that copy. ShowSelectDateDialog calls
 * the two around exec, so the caller's struct changes on OK only.
 */
#include "app/widgets/select_date_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/old_logs.h"
#include "foundation/date_format.h"
#include "foundation/file_time.h"
#include "foundation/translate.h"
#include "task/date_texts.h"
#include "ui/widgets/tab_leaves_field.h"

// An empty now falls back to the local clock. m_now must be set before the body runs, since
// ShowPage below already calls it through UpdateLimit.
TSelectDateDialog::TSelectDateDialog(const QString& title, QWidget* parent, TClock now)
    : TKvDialog(parent), m_now(now ? std::move(now) : TClock(CurrentLocalDateTime)) {
  setObjectName(QStringLiteral("SelectDateDialog"));
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  auto* choice = new QHBoxLayout;
  m_fixed = new QRadioButton(Tr("&Fixed date"), this);
  m_fixed->setObjectName(QStringLiteral("rbFixed"));
  m_relative = new QRadioButton(Tr("&Relative date"), this);
  m_relative->setObjectName(QStringLiteral("rbRelative"));
  auto* group = new QButtonGroup(this);
  group->addButton(m_fixed);
  group->addButton(m_relative);
  choice->addWidget(m_fixed);
  choice->addWidget(m_relative);
  choice->addStretch();
  layout->addLayout(choice);

  m_pages = new QStackedWidget(this);
  m_pages->setObjectName(QStringLiteral("pcPages"));
  auto* fixedPage = new QWidget(m_pages);
  auto* fixedRow = new QHBoxLayout(fixedPage);
  fixedRow->setContentsMargins(0, 0, 0, 0);
  m_date = new QDateEdit(fixedPage);
  m_date->setObjectName(QStringLiteral("dtpDate"));
  m_date->setCalendarPopup(true);
  TabLeavesField(m_date);
  auto* dateLabel = new QLabel(Tr("&Select date:"), fixedPage);
  dateLabel->setBuddy(m_date);
  fixedRow->addWidget(dateLabel);
  fixedRow->addWidget(m_date);
  fixedRow->addStretch();

  auto* relativePage = new QWidget(m_pages);
  auto* relativeColumn = new QVBoxLayout(relativePage);
  relativeColumn->setContentsMargins(0, 0, 0, 0);
  auto* relativeRow = new QHBoxLayout;
  m_count = new QSpinBox(relativePage);
  m_count->setObjectName(QStringLiteral("edCount"));
  m_count->setRange(1, 999);
  m_unit = new QComboBox(relativePage);
  m_unit->setObjectName(QStringLiteral("cbUnit"));
  // Index i is Mode i + 1.
  m_unit->addItems({Tr("day(s)"), Tr("week(s)"), Tr("month(s)"), Tr("year(s)")});
  relativeRow->addWidget(m_count);
  relativeRow->addWidget(m_unit);
  relativeRow->addStretch();
  m_limit = new QLabel(relativePage);
  m_limit->setObjectName(QStringLiteral("lbLimit"));
  relativeColumn->addLayout(relativeRow);
  relativeColumn->addWidget(m_limit);
  // The order of adding gives the indexes ShowPage uses: 0 fixed, 1 relative.
  m_pages->addWidget(fixedPage);
  m_pages->addWidget(relativePage);
  layout->addWidget(m_pages);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(DialogButton(this, Tr("OK"), "btOk", true), QDialogButtonBox::AcceptRole);
  buttons->addButton(DialogButton(this, Tr("Cancel"), "btCancel", false),
                     QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The two buttons exclude each other, so m_relative toggles on a change in either direction and
  // one connection is enough.
  connect(m_relative, &QRadioButton::toggled, this, &TSelectDateDialog::ShowPage);
  // Connected after the fields are filled: setRange and addItems change the value and the index,
  // and UpdateLimit would then run before m_limit exists.
  connect(m_count, &QSpinBox::valueChanged, this, &TSelectDateDialog::UpdateLimit);
  connect(m_unit, &QComboBox::currentIndexChanged, this, &TSelectDateDialog::UpdateLimit);
  m_fixed->setChecked(true);
  // Checking m_fixed does not toggle m_relative, which was never checked, so the first page and
  // limit are set here.
  ShowPage();
  finishSetup();
}

// Mode 3 selects unit index 2, "month(s)"; a Mode outside 1 to 4 shows the fixed page and leaves
// the unit as it was.
void TSelectDateDialog::SetSelection(const TDateSelection& sel) {
  m_sel = sel;
  const bool relative = sel.Mode >= 1 && sel.Mode <= 4;
  if (relative) m_unit->setCurrentIndex(sel.Mode - 1);
  (relative ? m_relative : m_fixed)->setChecked(true);
  // The spin box clamps to 1..999, so a Count of 0 comes back from Selection as 1.
  m_count->setValue(sel.Count);
  m_date->setDate(DateOf(sel.Date));
  UpdateLimit();
}

// Starting from m_sel carries through what no widget shows, such as Auto.
TDateSelection TSelectDateDialog::Selection() const {
  TDateSelection sel = m_sel;
  sel.Mode = m_relative->isChecked() ? m_unit->currentIndex() + 1 : 0;
  sel.Count = m_count->value();
  sel.Date = ToDateTime(m_date->date());
  return sel;
}

void TSelectDateDialog::ShowPage() {
  m_pages->setCurrentIndex(m_relative->isChecked() ? 1 : 0);
  UpdateLimit();
}

// Works out the relative choice even while the fixed page is shown, so Mode is 1 to 4 here. With a
// clock at 31 March 2026, 2 weeks give 17 March and 1 month gives 28 February.
void TSelectDateDialog::UpdateLimit() {
  m_count->setToolTip(Tr("Number of ") + m_unit->currentText());
  TDateSelection sel;
  sel.Mode = m_unit->currentIndex() + 1;
  sel.Count = m_count->value();
  // The language's own date, as the date picker beside it shows.
  m_limit->setText(QStringLiteral("< ") + DateToText(OldLogsLimit(sel, m_now()), QLocale()));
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
