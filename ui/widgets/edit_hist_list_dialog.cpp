/*
 * Lets the user remove, rename and reorder the entries of a list, and hands the result back only
 * on OK. prepare copies the entries into the list widget, each with its object under Qt::UserRole
 * so that it travels with its text; the buttons work on the widget alone, and entries() reads it
 * back for Execute. EditHistoryList wraps this for plain strings.
 */
#include "ui/widgets/edit_hist_list_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/safe_format.h"
#include "ui/dialog_texts.h"
#include "ui/list_moves.h"
#include "ui/widgets/input_text_dialog.h"
#include "ui/widgets/move_buttons.h"
#include "ui/widgets/msg_dialog.h"

TEditHistListDialog::TEditHistListDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("EditHistListDialog"));
  setWindowTitle(DlgTr("Edit list entries"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  auto* grid = new QGridLayout(this);
  m_desc = new QLabel(this);
  m_desc->setObjectName(QStringLiteral("lbDesc"));
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("lbxStringList"));
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_desc->setBuddy(m_list);
  auto* side = new QVBoxLayout;
  m_edit = DialogButton(this, DlgTr("&Edit"), "btnEdit", false);
  m_edit->setToolTip(DlgTr("Edit item"));
  m_delete = DialogButton(this, DlgTr("&Remove"), "btnDelete", false);
  m_delete->setToolTip(DlgTr("Remove item"));
  const TMoveButtons moves = MakeMoveButtons(this, DlgText("Move entry"));
  side->addWidget(m_edit);
  side->addWidget(m_delete);
  side->addWidget(moves.group);
  side->addStretch(1);
  side->addWidget(ResultButton(this, DlgTr("OK"), "OKBtn", true, QDialog::Accepted));
  side->addWidget(ResultButton(this, DlgTr("Cancel"), "CancelBtn", false, QDialog::Rejected));
  grid->addWidget(m_desc, 0, 0, 1, 2);
  grid->addWidget(m_list, 1, 0);
  grid->addLayout(side, 1, 1);
  grid->setColumnStretch(0, 1);
  connect(m_delete, &QPushButton::clicked, this, &TEditHistListDialog::removeSelected);
  connect(m_edit, &QPushButton::clicked, this, &TEditHistListDialog::editCurrent);
  connect(moves.up, &QPushButton::clicked, this, [this] { move(true); });
  connect(moves.down, &QPushButton::clicked, this, [this] { move(false); });
  resize(336, 276);
  finishSetup();
}

void TEditHistListDialog::prepare(const QPoint& pos, const QString& titel, const QString& desc,
                                  const THistEntries& hList, bool aDelete, bool aEdit, int aIndex) {
  // An empty title keeps the one the window already has.
  if (!titel.isEmpty()) setWindowTitle(titel);
  m_desc->setText(desc);
  m_list->clear();
  for (const THistEntry& e : hList) {
    // Giving the list as parent appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(e.text, m_list);
    item->setData(Qt::UserRole, e.object);
  }
  m_delList.clear();
  m_delete->setVisible(aDelete);
  m_edit->setVisible(aEdit);
  m_remembered.clear();
  if (aIndex >= 0 && aIndex < m_list->count()) {
    m_list->setCurrentRow(aIndex);
    // Remembered by text, because the row number no longer holds once entries are moved or
    // removed.
    m_remembered = m_list->item(aIndex)->text();
  }
  placeAt(pos);
  m_list->setFocus();
}

THistEntries TEditHistListDialog::entries() const {
  THistEntries list;
  for (int i = 0; i < m_list->count(); ++i)
    list.append({m_list->item(i)->text(), m_list->item(i)->data(Qt::UserRole)});
  return list;
}

bool TEditHistListDialog::Execute(const QPoint& pos, const QString& titel, const QString& desc,
                                  THistEntries& hList, bool aDelete, bool aEdit, int& aIndex) {
  prepare(pos, titel, desc, hList, aDelete, aEdit, aIndex);
  if (exec() != QDialog::Accepted) return false;
  hList = entries();
  // With editing allowed, the caller gets the row that is current at the end. Otherwise texts
  // cannot change, and the entry that was current at the start is looked up again: moved from row
  // 2 to row 1 it gives 1, removed it gives -1. If no entry was remembered, aIndex stays as it
  // was.
  if (aEdit) {
    aIndex = m_list->currentRow();
  } else if (!m_remembered.isEmpty()) {
    const QList<QListWidgetItem*> found = m_list->findItems(m_remembered, Qt::MatchExactly);
    aIndex = found.isEmpty() ? -1 : m_list->row(found.front());
  }
  return true;
}

void TEditHistListDialog::removeSelected() {
  if (m_list->selectedItems().isEmpty()) return;
  // Read before the loop, since taking items out moves the current row.
  const int current = m_list->currentRow();
  // Runs from the end so that a removal does not shift the rows still to be visited. Prepending
  // then restores their order: of rows 1 and 3, row 3 is put in first and row 1 before it.
  for (int i = m_list->count() - 1; i >= 0; --i) {
    if (!m_list->item(i)->isSelected()) continue;
    QListWidgetItem* item = m_list->takeItem(i);
    m_delList.prepend({item->text(), item->data(Qt::UserRole)});
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete item;
  }
  const int next = CurrentAfterRemoval(current, m_list->count());
  m_list->setCurrentRow(next);
  if (next >= 0) m_list->item(next)->setSelected(true);
}

void TEditHistListDialog::editCurrent() {
  QListWidgetItem* item = m_list->currentItem();
  if (item == nullptr) return;
  QString text = item->text();
  // The lower right corner of the Edit button, where the input dialog is placed.
  const QPoint below = m_edit->mapToGlobal(QPoint(m_edit->width(), m_edit->height()));
  if (!ShowInputTextDialogEx(below, DlgTr("Edit item"), m_desc->text(), false, QString(), nullptr,
                             false, text))
    return;
  for (int i = 0; i < m_list->count(); ++i) {
    // The item itself is skipped, so that changing only its case, "docs" to "Docs", is allowed.
    // Against the other entries case is ignored, and a duplicate leaves the item unchanged.
    if (m_list->item(i) == item || m_list->item(i)->text().compare(text, Qt::CaseInsensitive) != 0)
      continue;
    ErrorMsgAt(m_edit->mapToGlobal(QPoint(0, 0)),
               SafeFormat(DlgTr("Item \"%s\" already exists!"), text),
               TDefaultMonitor::dmActiveForm);
    return;
  }
  item->setText(text);
  item->setSelected(true);
}

void TEditHistListDialog::move(bool up) {
  // Noted before the items are taken out, because the widget forgets the selection with them.
  QList<bool> selected;
  for (int i = 0; i < m_list->count(); ++i) selected << m_list->item(i)->isSelected();
  const TListMove result = up ? MoveSelectedUp(selected) : MoveSelectedDown(selected);
  if (result.current < 0) return;
  // The list is emptied and refilled, with items as the only holder in between. order names the
  // old row for each new place, so 1, 0, 2 swaps the first two; it has to name each row once, or
  // an entry would be lost.
  QList<QListWidgetItem*> items;
  while (m_list->count() > 0) items << m_list->takeItem(0);
  for (const int old : result.order) m_list->addItem(items[old]);
  // NoUpdate sets the current row without selecting it; the loop below then restores the whole
  // selection.
  m_list->setCurrentRow(result.current, QItemSelectionModel::NoUpdate);
  for (int i = 0; i < m_list->count(); ++i) m_list->item(i)->setSelected(result.selected[i]);
}

bool ShowEditHistListDialog(const QPoint& pos, const QString& titel, const QString& desc,
                            THistEntries& hList, bool aDelete, bool aEdit, int& aIndex) {
  TEditHistListDialog dialog;
  return dialog.Execute(pos, titel, desc, hList, aDelete, aEdit, aIndex);
}

bool EditHistoryList(const QPoint& pos, const QString& titel, const QString& desc,
                     QStringList& hList) {
  THistEntries entries;
  for (const QString& s : hList) entries.append({s, QVariant()});
  // With -1 no entry is remembered, and the index is of no interest to this caller.
  int index = -1;
  if (!ShowEditHistListDialog(pos, titel, desc, entries, true, false, index)) return false;
  hList.clear();
  for (const THistEntry& e : entries) hList << e.text;
  return true;
}
