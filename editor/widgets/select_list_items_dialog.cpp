/*
 * Shows a list of items with check boxes and hands back the same items with their ticks updated.
 * Prepare sorts only what is displayed and stores each item's original index in its row; Marked
 * uses that index to write the ticks into a copy of the items in their original order. The lowest
 * bit of Object is the tick, and the other bits pass through unchanged. Prepare has to run before
 * Marked, which works on the items kept from it.
 */
#include "editor/widgets/select_list_items_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

#include "foundation/translate.h"

TSelectListItemsDialog::TSelectListItemsDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("SelectListItemsDialog"));
  auto* layout = new QVBoxLayout(this);
  m_description = new QLabel(this);
  m_description->setWordWrap(true);
  m_caption = new QLabel(this);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("lbItems"));
  m_list->setMinimumSize(420, 180);
  m_caption->setBuddy(m_list);
  layout->addWidget(m_description);
  layout->addWidget(m_caption);
  layout->addWidget(m_list, 1);
  auto* row = new QHBoxLayout;
  auto* all = new QPushButton(Tr("Select &all"), this);
  all->setObjectName(QStringLiteral("btnAll"));
  auto* none = new QPushButton(Tr("Select &none"), this);
  none->setObjectName(QStringLiteral("btnNone"));
  connect(all, &QPushButton::clicked, this, [this] { TickAll(true); });
  connect(none, &QPushButton::clicked, this, [this] { TickAll(false); });
  row->addWidget(all);
  row->addWidget(none);
  row->addStretch(1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(ResultButton(this, Tr("&OK"), "btnOk", true, QDialog::Accepted),
                     QDialogButtonBox::AcceptRole);
  buttons->addButton(ResultButton(this, Tr("&Cancel"), "btnCancel", false, QDialog::Rejected),
                     QDialogButtonBox::RejectRole);
  row->addWidget(buttons);
  layout->addLayout(row);
  finishSetup();
}

void TSelectListItemsDialog::Prepare(const QString& title, const QString& description,
                                     const QString& caption, const QList<TListItem>& items) {
  setWindowTitle(title);
  m_description->setText(description);
  m_caption->setText(caption);
  m_list->setToolTip(caption);
  m_items = items;
  m_list->clear();
  // Sorts indexes instead of the items, so m_items keeps the caller's order. The texts "b", "a",
  // "c" give the order 1, 0, 2, and the first row then carries index 1. The stable sort leaves
  // items with equal texts in the order they came.
  QList<int> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return QString::localeAwareCompare(items[a].Text, items[b].Text) < 0;
  });
  for (int index : order) {
    auto* item = new QListWidgetItem(items[index].Text, m_list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState((items[index].Object & 1) != 0 ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, index);
  }
  if (m_list->count() > 0) m_list->setCurrentRow(0);
}

// Walks the rows as displayed and finds each item by its stored index; the row number would hit
// the wrong item once the sort has moved anything.
QList<TListItem> TSelectListItemsDialog::Marked() const {
  QList<TListItem> marked = m_items;
  for (int row = 0; row < m_list->count(); ++row) {
    const QListWidgetItem* item = m_list->item(row);
    quint16& object = marked[item->data(Qt::UserRole).toInt()].Object;
    // Clears the lowest bit, then sets it from the check box: an Object of 6 becomes 7 when
    // ticked, and 7 becomes 6 when unticked.
    object = static_cast<quint16>((object & ~1U) | (item->checkState() == Qt::Checked ? 1U : 0U));
  }
  return marked;
}

// Touches the check boxes only; the kept items stay as they were, so Cancel after "Select all"
// loses nothing.
void TSelectListItemsDialog::TickAll(bool on) {
  for (int row = 0; row < m_list->count(); ++row)
    m_list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool ShowSelectListItemsDialog(QWidget* parent, QPoint pos, const QString& title,
                               const QString& description, const QString& caption,
                               QList<TListItem>& items) {
  TSelectListItemsDialog dialog(parent);
  dialog.Prepare(title, description, caption, items);
  dialog.adjustSize();
  dialog.placeAt(pos);
  // On Cancel the caller's list is not assigned, and the ticks made in the dialog go with it.
  if (dialog.exec() != QDialog::Accepted) return false;
  items = dialog.Marked();
  return true;
}
