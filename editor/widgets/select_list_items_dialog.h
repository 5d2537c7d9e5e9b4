#pragma once
// The list of items to tick (add several folders, replace unavailable ones, export
// some): a title, a line that says what happens, a caption over the list, the items
// sorted alphabetically with check boxes, "Select all" and "Select none". Each item
// carries a word of the caller whose bit 0 is its tick: OK rewrites that bit of every
// item and keeps the others, Cancel changes nothing. UI thread.
#include <QList>
#include <QPoint>
#include <QStringList>

#include "ui/widgets/kv_dialog.h"

class QListWidget;
class QLabel;

// One entry of the list: its text and the caller's word; bit 0 is the tick, bits 1-15
// are the caller's (an entry number shifted left by one, for example).
struct TListItem {
  QString Text;
  quint16 Object = 0;
  friend bool operator==(const TListItem&, const TListItem&) = default;
};

class TSelectListItemsDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TSelectListItemsDialog(QWidget* parent = nullptr);
  // Shows the items, each ticked when bit 0 of its word is set.
  void Prepare(const QString& title, const QString& description, const QString& caption,
               const QList<TListItem>& items);
  // The items as given, in their order, with bit 0 of each word set when the entry is
  // ticked and cleared when not.
  QList<TListItem> Marked() const;

 private:
  void TickAll(bool on);
  QList<TListItem> m_items;
  QLabel* m_description;
  QLabel* m_caption;
  QListWidget* m_list;
};

// The dialog at pos (moved into the work area): true on OK with the ticks written into
// items, false on Cancel with items as they were.
bool ShowSelectListItemsDialog(QWidget* parent, QPoint pos, const QString& title,
                               const QString& description, const QString& caption,
                               QList<TListItem>& items);
