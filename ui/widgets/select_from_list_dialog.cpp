/*
 * Builds one modal list dialog and the free functions that run it for different kinds of call. The
 * constructor creates every control once; prepare() then shows or hides them by the option bits
 * and fills the list. Edits act on the list widget alone, and Execute() copies the outcome to the
 * caller's variables through collect() only after OK or Prompt, which is why cancelling needs no
 * undo. The editing steps share currentEntry() as their idea of the chosen row, confirm() for
 * questions and askEntry() for typed texts.
 */
#include "ui/widgets/select_from_list_dialog.h"

#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/safe_format.h"
#include "foundation/text_fields.h"
#include "ui/dialog_texts.h"
#include "ui/list_moves.h"
#include "ui/widgets/move_buttons.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/text_dialogs.h"

namespace {

// The button joins the group's own layout, so the group must have been given one before the first
// call. Text and hint come in untranslated and are translated here.
QPushButton* GroupButton(QGroupBox* group, const char* text, const char* name, const char* hint) {
  QPushButton* button = DialogButton(group, DlgTr(text), name, false);
  button->setToolTip(DlgTr(hint));
  group->layout()->addWidget(button);
  return button;
}

// An entry of a delimited list, in quote characters (inner ones doubled) when it holds
// the delimiter, a blank or the quote character, so that it reads back as one entry.
QString DelimitedEntry(const QString& entry, QChar del, QChar quote) {
  // With ; as delimiter and \" as quote character, b stays b, a;x becomes \"a;x\", and a\"b
  // becomes \"a\"\"b\".
  if (!entry.contains(del) && !entry.contains(u' ') && !entry.contains(quote)) return entry;
  return quote + QString(entry).replace(quote, QString(2, quote)) + quote;
}

}  // namespace

TSelectFromListDialog::TSelectFromListDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("SelectFromListDialog"));
  setWindowTitle(DlgTr("Select item from list"));
  auto* grid = new QGridLayout(this);
  m_desc = new QLabel(this);
  m_desc->setObjectName(QStringLiteral("lbDesc"));
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("lbxStringList"));
  m_list->setResizeMode(QListView::Adjust);
  m_desc->setBuddy(m_list);
  grid->addWidget(m_desc, 0, 0);
  grid->addWidget(m_list, 1, 0, 2, 1);

  auto* right = new QVBoxLayout;
  m_editGroup = new QGroupBox(DlgTr("Edit items"), this);
  m_editGroup->setObjectName(QStringLiteral("gbxEdit"));
  // Constructing the layout on the group installs it there; GroupButton reaches it through
  // group->layout() and would find null without this line.
  new QVBoxLayout(m_editGroup);
  m_insert = GroupButton(m_editGroup, DlgText("&Add"), "btnInsert", DlgText("Add item"));
  QPushButton* remove =
      GroupButton(m_editGroup, DlgText("&Remove"), "btnDelete", DlgText("Remove selected items"));
  QPushButton* change =
      GroupButton(m_editGroup, DlgText("C&hange"), "btnEdit", DlgText("Edit item"));
  m_default = GroupButton(m_editGroup, DlgText("&Default"), "btnDefault",
                          DlgText("Reset to default values"));
  m_delAll =
      GroupButton(m_editGroup, DlgText("Remove a&ll"), "btnDelAll", DlgText("Remove all items"));
  const TMoveButtons moves = MakeMoveButtons(this, DlgText("Move item"));
  m_moveGroup = moves.group;
  m_moveGroup->setObjectName(QStringLiteral("gbxMove"));
  m_hint = new QLabel(this);
  m_hint->setObjectName(QStringLiteral("lbHint"));
  m_hint->setWordWrap(true);
  m_prompt = ResultButton(this, DlgTr("&Prompt"), "btnPrompt", false, mrYes);
  QPushButton* ok = ResultButton(this, DlgTr("OK"), "OKBtn", true, mrOk);
  m_cancel = ResultButton(this, DlgTr("Cancel"), "CancelBtn", false, mrCancel);
  right->addWidget(m_editGroup);
  right->addWidget(m_moveGroup);
  right->addWidget(m_hint);
  right->addStretch(1);
  right->addWidget(m_prompt);
  right->addWidget(ok);
  right->addWidget(m_cancel);
  grid->addLayout(right, 1, 1);
  grid->setColumnStretch(0, 1);

  connect(m_insert, &QPushButton::clicked, this, &TSelectFromListDialog::insertEntry);
  // Capturing the button lets the edit box open just below the one that was clicked, while a
  // double click on an entry opens it near the mouse.
  connect(change, &QPushButton::clicked, this, [this, change] { editEntry(editPos(change)); });
  connect(remove, &QPushButton::clicked, this, &TSelectFromListDialog::deleteEntries);
  connect(m_delAll, &QPushButton::clicked, this, &TSelectFromListDialog::deleteAll);
  connect(m_default, &QPushButton::clicked, this, &TSelectFromListDialog::resetToDefault);
  connect(moves.up, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
  connect(moves.down, &QPushButton::clicked, this, [this] { moveCurrent(1); });
  // A double click means \"edit this\" in an editable list and \"take this\" in a plain one.
  // m_edit is read at click time, because prepare() sets it long after this connection is made.
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
    if (m_edit)
      editEntry(QCursor::pos() + QPoint(-20, 20));
    else
      done(mrOk);
  });
  resize(356, 426);
  finishSetup();
}

void TSelectFromListDialog::prepare(const QPoint& pos, const QString& titel, const QString& desc,
                                    const QString& hint, TSelectOptions options, int cols,
                                    const QString& defaultText, const QStringList& sList,
                                    const QString& aText, bool showCancel, TCheckEntry checkEntry) {
  setWindowTitle(titel);
  m_cancel->setVisible(showCancel);
  m_checkEntry = std::move(checkEntry);
  m_desc->setText(desc);
  m_hint->setText(hint);
  m_hint->setVisible(!hint.isEmpty());
  // A label takes no focus by default. A hint that has text becomes a tab stop, and an empty,
  // hidden one is taken out of the tab order again.
  m_hint->setFocusPolicy(hint.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
  m_edit = (options & soEdit) != 0;
  m_multi = (options & soMulti) != 0;
  m_noConfirm = (options & soNoConfirm) != 0;
  m_prompt->setVisible((options & soPrompt) != 0);
  m_editGroup->setVisible(m_edit);
  m_moveGroup->setVisible((options & soOrder) != 0);
  m_default->setVisible(!defaultText.isEmpty());
  m_delAll->setVisible((options & soDelAll) != 0);
  m_defDelimitedText = defaultText;
  m_list->setToolTip(desc);
  m_list->clear();
  m_list->addItems(sList);
  // Several columns: the entries run down and wrap into the next column.
  m_list->setFlow(QListView::TopToBottom);
  m_list->setWrapping(cols > 1);
  m_list->setSelectionMode(m_multi ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
  // Qt::MatchFixedString compares whole texts without regard to case, so \"C\" finds \"c\" but not
  // \"cd\". Of several matches the first in list order is taken.
  const QList<QListWidgetItem*> found = m_list->findItems(aText, Qt::MatchFixedString);
  m_list->setCurrentItem(aText.isEmpty() || found.isEmpty() ? nullptr : found.front());
  // Nothing may look chosen when aText is empty or not in the list, since collect() treats a
  // selected current item as the user's choice.
  if (m_list->currentItem() == nullptr) m_list->clearSelection();
  adjustSize();
  // adjustSize() may shrink the window to its visible controls; 356 by 426 is the lower limit, and
  // larger contents keep their size.
  resize(std::max(width(), 356), std::max(height(), 426));
  placeAt(pos);
  m_list->setFocus();
}

int TSelectFromListDialog::Execute(const QPoint& pos, const QString& titel, const QString& desc,
                                   const QString& hint, TSelectOptions options, int cols,
                                   TTextChange convert, const QString& defaultText,
                                   QStringList& sList, QString& aText, bool showCancel,
                                   TCheckEntry checkEntry) {
  prepare(pos, titel, desc, hint, options, cols, defaultText, sList, aText, showCancel,
          std::move(checkEntry));
  const int result = exec();
  // Escape, the window's close button and Cancel all come out as mrCancel here, before collect()
  // runs, so sList and aText still hold what the caller passed in.
  if (result != mrOk && result != mrYes) return mrCancel;
  collect(convert, sList, aText);
  return result;
}

int TSelectFromListDialog::currentEntry() const {
  const QListWidgetItem* item = m_list->currentItem();
  return item != nullptr && item->isSelected() ? m_list->row(item) : -1;
}

// Converts all entries first and then picks from the converted texts, so aText agrees with the
// list handed back. Row numbers of the widget and indexes of entries stay equal because every row
// is added in order.
void TSelectFromListDialog::collect(TTextChange convert, QStringList& sList, QString& aText) const {
  QStringList entries;
  for (int i = 0; i < m_list->count(); ++i)
    entries << ChangeTextCase(m_list->item(i)->text(), convert);
  // Without soEdit the caller's list is left as it was, so a case conversion then shows only in
  // aText.
  if (m_edit) sList = entries;
  const int current = currentEntry();
  if (current < 0) {
    aText.clear();
  } else if (m_multi) {
    QStringList chosen;
    // Walking the rows gives list order whatever order the user clicked in: selecting d and then b
    // still yields b|d.
    for (int i = 0; i < m_list->count(); ++i)
      if (m_list->item(i)->isSelected()) chosen << entries[i];
    aText = chosen.join(QLatin1Char('|'));
  } else {
    aText = entries[current];
  }
}

bool TSelectFromListDialog::confirm(const QString& question) const {
  // With soNoConfirm the question is skipped and counts as answered with yes. Otherwise it appears
  // under the Add button, whichever button raised it.
  return m_noConfirm || ConfirmMsgAt(editPos(m_insert), question, TMsgDlgBtn::mbYes,
                                     TDefaultMonitor::dmActiveForm);
}

QPoint TSelectFromListDialog::editPos(const QWidget* button) const {
  return button->mapToGlobal(QPoint(0, button->height())) + QPoint(-100, 10);
}

// The check runs only after the input box was confirmed, and an empty m_checkEntry accepts every
// text. A rejected text is not offered again for correction; callers must ignore text when the
// result is false.
bool TSelectFromListDialog::askEntry(const QPoint& pos, const QString& title, QString& text) const {
  if (!ShowInputStringDialog(pos, title, m_desc->text(), text)) return false;
  if (!m_checkEntry || m_checkEntry(text)) return true;
  ErrorMsgAt(QCursor::pos(), SafeFormat(DlgTr("Invalid entry: \"%s\""), text),
             TDefaultMonitor::dmActiveForm);
  return false;
}

void TSelectFromListDialog::insertEntry() {
  QString text;
  if (!askEntry(editPos(m_insert), DlgTr("Add item"), text)) return;
  m_list->addItem(text);
  // Making the new entry current means that OK pressed straight afterwards returns it in aText.
  m_list->setCurrentRow(m_list->count() - 1);
}

void TSelectFromListDialog::editEntry(const QPoint& pos) {
  const int current = currentEntry();
  if (current < 0) return;
  QString text = m_list->item(current)->text();
  if (askEntry(pos, DlgTr("Edit item"), text)) m_list->item(current)->setText(text);
}

void TSelectFromListDialog::deleteEntries() {
  if (m_multi) {
    if (m_list->selectedItems().isEmpty() || !confirm(DlgTr("Remove all selected items?"))) return;
    // Counting down keeps the rows still to be visited at their numbers. Going up, removing row 1
    // would move row 2 into its place and the loop would step over it.
    for (int i = m_list->count() - 1; i >= 0; --i)
      if (m_list->item(i)->isSelected()) delete m_list->takeItem(i);
    return;
  }
  const int current = currentEntry();
  if (current < 0) return;
  if (!confirm(SafeFormat(DlgTr("Remove item: \"%s\"?"), m_list->item(current)->text()))) return;
  // takeItem() gives the item up to the caller, so it has to be deleted here or it would leak.
  delete m_list->takeItem(current);
  // The selection moves to a neighbour so that repeated removals work without clicking again.
  // Removing the last of four entries makes the third one current.
  m_list->setCurrentRow(CurrentAfterRemoval(current, m_list->count()));
}

void TSelectFromListDialog::deleteAll() {
  if (confirm(DlgTr("Clear whole list") + QLatin1Char('?'))) m_list->clear();
}

void TSelectFromListDialog::resetToDefault() {
  if (!confirm(DlgTr("Reset to default values") + QLatin1Char('?'))) return;
  // The defaults replace the list instead of joining it, and afterwards no entry is chosen until
  // the user picks one.
  m_list->clear();
  m_list->addItems(SplitCommaText(m_defDelimitedText));
}

void TSelectFromListDialog::moveCurrent(int step) {
  const int current = currentEntry();
  const int other = current + step;
  // The test of current is needed beside that of other: with nothing chosen, current is -1 and a
  // step of 1 would give other = 0, which looks like a valid row.
  if (current < 0 || other < 0 || other >= m_list->count()) return;
  // The item is taken out before the insertion, so other already counts in the shortened list.
  // Moving b down in a,b,c,d leaves a,c,d, and inserting at 2 gives a,c,b,d.
  m_list->insertItem(other, m_list->takeItem(current));
  m_list->setCurrentRow(other);
}

bool ShowSelectFromListDialog(const QPoint& pos, const QString& titel, const QString& desc,
                              const QString& hint, TSelectOptions options, int cols,
                              TTextChange convert, const QString& defaultText, QStringList& sList,
                              QString& aText) {
  return Select(pos, titel, desc, hint, options, cols, convert, defaultText, sList, aText,
                TCheckEntry());
}

bool Select(const QPoint& pos, const QString& titel, const QString& desc, const QString& hint,
            TSelectOptions options, int cols, TTextChange convert, const QString& defaultText,
            QStringList& sList, QString& aText, TCheckEntry checkEntry) {
  TSelectFromListDialog dialog;
  return dialog.Execute(pos, titel, desc, hint, options, cols, convert, defaultText, sList, aText,
                        true, std::move(checkEntry)) != mrCancel;
}

bool Select(const QPoint& pos, const QString& titel, const QString& desc, const QString& hint,
            int cols, TTextChange convert, const QString& defaultText, QString& listText, QChar del,
            QChar quote) {
  QStringList entries;
  // Each ReadNextQuotedStr call has to take its entry off the front of rest, since the loop ends
  // only when nothing but blanks is left.
  for (QString rest = listText; !rest.trimmed().isEmpty();)
    entries << ReadNextQuotedStr(rest, del, quote);
  entries.sort(Qt::CaseInsensitive);
  QString chosen;
  // The options are 0, so no editing buttons appear and entries comes back untouched; chosen is
  // only there to satisfy the signature. On Cancel listText keeps its exact old form, while OK
  // rewrites it sorted and with quotes only where needed.
  if (!Select(pos, titel, desc, hint, 0, cols, convert, defaultText, entries, chosen,
              TCheckEntry()))
    return false;
  entries.sort(Qt::CaseInsensitive);
  QStringList quoted;
  for (const QString& e : entries) quoted << DelimitedEntry(e, del, quote);
  listText = quoted.join(del);
  return true;
}

int Select(const QPoint& pos, const QString& titel, const QString& desc, const QString& hint,
           bool prompt, QStringList& sList, QString& aText) {
  // Unlike the overloads returning bool, this one passes the modal result on, so the caller can
  // tell OK (mrOk) from Prompt (mrYes).
  TSelectFromListDialog dialog;
  return dialog.Execute(pos, titel, desc, hint,
                        prompt ? TSelectOptions{soPrompt} : TSelectOptions{0}, 0,
                        TTextChange::tcNone, QString(), sList, aText, true, TCheckEntry());
}

void ShowList(const QPoint& pos, const QString& titel, const QString& desc, const QString& hint,
              int cols, const QStringList& sList) {
  // Execute() wants variables it may write to, so it gets a copy of the list and a dummy text. The
  // result is dropped because closing is the only thing the user can do here.
  TSelectFromListDialog dialog;
  QStringList list = sList;
  QString unused;
  dialog.Execute(pos, titel, desc, hint, 0, cols, TTextChange::tcNone, QString(), list, unused,
                 false, TCheckEntry());
}
