#pragma once
// The right-click menu "Edit list ..." of a history combo in the option dialogs: it opens
// the history editor below the combo, titled with the combo's hint, on the entries
// that get returns, and hands the edited entries to set. Main thread.
#include <QStringList>
#include <functional>

class QComboBox;

void AddEditListMenu(QComboBox* combo, std::function<QStringList()> get,
                     std::function<void(const QStringList&)> set);
// The same on the combo's own items (the current text stays).
void AddEditListMenu(QComboBox* combo);
