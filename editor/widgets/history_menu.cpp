/*
 * Gives a combo box a context menu whose one action edits the combo's list. The general overload
 * works through two callbacks, get and set; the short one supplies callbacks that tell a
 * THistoryCombo from a plain combo.
 */
#include "editor/widgets/history_menu.h"

#include <QComboBox>
#include <QMenu>

#include "foundation/translate.h"
#include "ui/widgets/edit_hist_list_dialog.h"
#include "ui/widgets/history_combo.h"

void AddEditListMenu(QComboBox* combo, std::function<QStringList()> get,
                     std::function<void(const QStringList&)> set) {
  combo->setContextMenuPolicy(Qt::CustomContextMenu);
  // The lambdas hold copies of get and set, so the caller's may go. The combo is the context
  // object, so the connection ends with it.
  QObject::connect(combo, &QWidget::customContextMenuRequested, combo, [=](const QPoint& at) {
    QMenu menu(combo);
    menu.addAction(Tr("Edit list ..."), combo, [=] {
      QStringList entries = get();
      const QPoint below = combo->mapToGlobal(QPoint(0, combo->height()));
      if (EditHistoryList(below, combo->toolTip(), QString(), entries)) set(entries);
    });
    menu.exec(combo->mapToGlobal(at));
  });
}

void AddEditListMenu(QComboBox* combo) {
  AddEditListMenu(
      combo,
      [combo] {
        QStringList items;
        if (auto* history = qobject_cast<THistoryCombo*>(combo))
          return history->HistoryList().Entries();
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return items;
      },
      [combo](const QStringList& items) {
        if (auto* history = qobject_cast<THistoryCombo*>(combo)) {
          history->AssignList(items);
          return;
        }
        // clear also empties the edit text, so it is saved first and put back after the new items
        // are in.
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(items);
        combo->setCurrentText(text);
      });
}
