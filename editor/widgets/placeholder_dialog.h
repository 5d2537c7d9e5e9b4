#pragma once
// "Insert placeholder": one list of choices for the kind of text being edited (pages and
// results in editor/placeholder_pages.h). Entries that lead to another page switch at
// once; the "Alternating" entries take a cycle number. The caller inserts the result.
// Main thread.
#include "editor/placeholder_pages.h"
#include "ui/widgets/kv_dialog.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QSpinBox;

class TPlaceHolderDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TPlaceHolderDialog(QWidget* parent = nullptr);
  void Prepare(TPhType type, const QString& action);
  // The placeholder chosen on the shown page.
  QString Result() const;
  // Shows the dialog at pos: the placeholder on OK, empty on Cancel.
  QString Execute(const QPoint& pos, TPhType type, const QString& action);

 private:
  void ShowPage(TPhPage page, int entry);
  void EntryChosen(int row);

  TPhPage m_page = TPhPage::ppDate;
  QString m_action;
  QGroupBox* m_box;
  QListWidget* m_list;
  QLabel* m_cycleLabel;
  QSpinBox* m_cycle;
};

// The placeholder chosen, or an empty text when the user cancelled.
QString ShowPlaceHolderDialog(const QPoint& pos, TPhType type, const QString& action = {});
// The point below a button where pickers open (its bottom-left corner on the screen).
QPoint BelowWidget(const QWidget* widget);
