#pragma once
// The list editor: removes, edits and reorders the entries of a list (the recent-entry
// lists of the suite's dialogs), each entry keeping the value attached to it. The list
// changes only on OK. Main thread only.
#include <QPoint>
#include <QStringList>

#include "ui/hist_entry.h"
#include "ui/widgets/kv_dialog.h"

class QLabel;
class QListWidget;
class QPushButton;

class TEditHistListDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TEditHistListDialog(QWidget* parent = nullptr);

  // Sets the dialog up without showing it; aDelete shows "Remove", aEdit "Edit";
  // aIndex (when a valid entry) is selected.
  void prepare(const QPoint& pos, const QString& titel, const QString& desc,
               const THistEntries& hList, bool aDelete, bool aEdit, int aIndex);
  // True on OK: hList is the entries in their new order, and aIndex the current entry
  // (aEdit), or the new place of the entry it named (-1 when removed).
  bool Execute(const QPoint& pos, const QString& titel, const QString& desc, THistEntries& hList,
               bool aDelete, bool aEdit, int& aIndex);
  // The entries removed while the dialog was open.
  const THistEntries& DelList() const { return m_delList; }

 private:
  void removeSelected();
  void editCurrent();
  void move(bool up);
  THistEntries entries() const;

  QLabel* m_desc;
  QListWidget* m_list;
  QPushButton* m_edit;
  QPushButton* m_delete;
  THistEntries m_delList;
  QString m_remembered;
};

bool ShowEditHistListDialog(const QPoint& pos, const QString& titel, const QString& desc,
                            THistEntries& hList, bool aDelete, bool aEdit, int& aIndex);
// Removing allowed, editing not, no current entry; plain texts.
bool EditHistoryList(const QPoint& pos, const QString& titel, const QString& desc,
                     QStringList& hList);
