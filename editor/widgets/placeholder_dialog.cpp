/*
 * Offers the placeholders of one page as a list and turns the chosen row into its text. Prepare
 * picks the first page for the kind of text, ShowPage fills the list, and EntryChosen either moves
 * on to another page or fits the cycle field to the row. The choice is not stored: Result works it
 * out from m_page, the current row and the cycle value at each call.
 */
#include "editor/widgets/placeholder_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "foundation/translate.h"

TPlaceHolderDialog::TPlaceHolderDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("PlaceHolderDialog"));
  setWindowTitle(Tr("Insert placeholder"));
  m_box = new QGroupBox(this);
  m_box->setObjectName(QStringLiteral("gbPlaceholders"));
  auto* column = new QVBoxLayout(m_box);
  m_list = new QListWidget(m_box);
  m_list->setObjectName(QStringLiteral("lbPlaceholders"));
  column->addWidget(m_list);
  auto* cycleRow = new QHBoxLayout;
  m_cycleLabel = new QLabel(Tr("C&ycle:"), m_box);
  m_cycle = new QSpinBox(m_box);
  m_cycle->setObjectName(QStringLiteral("edCycle"));
  m_cycle->setMinimum(2);
  m_cycle->setValue(2);
  m_cycleLabel->setBuddy(m_cycle);
  cycleRow->addWidget(m_cycleLabel);
  cycleRow->addWidget(m_cycle);
  cycleRow->addStretch();
  column->addLayout(cycleRow);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ResultButton(this, Tr("OK"), "btnOk", true, QDialog::Accepted));
  buttons->addWidget(ResultButton(this, Tr("Cancel"), "btnCancel", false, QDialog::Rejected));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_box, 1);
  layout->addLayout(buttons);
  connect(m_list, &QListWidget::currentRowChanged, this, &TPlaceHolderDialog::EntryChosen);
  // A double click counts as OK only when the row yields a text; otherwise the dialog stays open.
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
    if (!Result().isEmpty()) accept();
  });
  finishSetup();
}

void TPlaceHolderDialog::Prepare(TPhType type, const QString& action) {
  m_action = action;
  const TPhPage page = FirstPage(type);
  ShowPage(page, PhPage(page).Preselected);
}

void TPlaceHolderDialog::ShowPage(TPhPage page, int entry) {
  m_page = page;
  m_box->setTitle(PhListCaption(page, m_action));
  // Blocked until the method returns: clearing and refilling move the current row, and EntryChosen
  // would then run on a half-filled list. Hence the direct call to it below.
  const QSignalBlocker block(m_list);
  m_list->clear();
  for (const TPhChoice& c : PhPage(page).Choices) m_list->addItem(Tr(c.Caption));
  m_list->setCurrentRow(entry);
  EntryChosen(entry);
  // The window follows the length of the list.
  const int rows = m_list->count();
  // With 8 rows of 18 pixels and a frame of 1 this gives 144 + 2 + 4 = 150.
  m_list->setMinimumHeight(m_list->sizeHintForRow(0) * rows + 2 * m_list->frameWidth() + 4);
  adjustSize();
}

void TPlaceHolderDialog::EntryChosen(int row) {
  const auto& choices = PhPage(m_page).Choices;
  const TPhPosition next = PhClick(m_page, row);
  if (next.Page != m_page) {
    ShowPage(next.Page, next.Entry);
    return;
  }
  // A row outside the page (-1 when none is current) counts as an entry without a cycle and hides
  // the field.
  const int max = row >= 0 && row < static_cast<int>(choices.size()) ? choices[row].CycleMax : 0;
  m_cycle->setVisible(max > 0);
  m_cycleLabel->setVisible(max > 0);
  // Lowering the maximum also pulls the value down: 60 becomes 53 when the entry allows 53.
  if (max > 0) m_cycle->setMaximum(max);
}

QString TPlaceHolderDialog::Result() const {
  const auto& choices = PhPage(m_page).Choices;
  const int row = m_list->currentRow();
  if (row < 0 || row >= static_cast<int>(choices.size())) return {};
  return PhResult(choices[row], m_cycle->value());
}

QString TPlaceHolderDialog::Execute(const QPoint& pos, TPhType type, const QString& action) {
  Prepare(type, action);
  placeAt(pos);
  m_list->setFocus();
  return exec() == QDialog::Accepted ? Result() : QString();
}

QString ShowPlaceHolderDialog(const QPoint& pos, TPhType type, const QString& action) {
  TPlaceHolderDialog dialog;
  return dialog.Execute(pos, type, action);
}

QPoint BelowWidget(const QWidget* widget) {
  // Local y runs from 0 to height - 1, so for a button 24 high y = 24 is the first row beneath it.
  return widget->mapToGlobal(QPoint(0, widget->height()));
}
