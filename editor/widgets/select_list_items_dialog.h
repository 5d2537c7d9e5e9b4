#pragma once
// The list of items to tick (add several folders, replace unavailable ones, export
// some): a title, a line that says what happens, a caption over the list, the items
// sorted alphabetically with check boxes, "Select all" and "Select none". UI thread.
#include <QList>
#include <QStringList>

#include "ui/widgets/kv_dialog.h"

class QListWidget;
class QLabel;

class TSelectListItemsDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TSelectListItemsDialog(QWidget* parent = nullptr);
  // Shows the items, every one ticked when checked.
  void Prepare(const QString& title, const QString& description, const QString& caption,
               const QStringList& items, bool checked);
  // The indexes (into the items given) of the ticked entries, ascending.
  QList<int> Ticked() const;

 private:
  void TickAll(bool on);
  QLabel* m_description;
  QLabel* m_caption;
  QListWidget* m_list;
};
