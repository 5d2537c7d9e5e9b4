#pragma once
// The rows of the confirmation list: the entries of the chosen folder (or every folder
// in the folder mode) of the run's file transfer list, as a model over the list's
// indexes, so that a list of a million entries costs no object per row. Columns
// "Name" (with the check box and the entry's icon), "Date" and "Size"; raw values
// (name, seconds, bytes) in Qt::UserRole; over a file of a restore, the hint
// "Restore to: " and its destination in kRowHintRole. A check box toggles the entry through the
// tree's rules (tools/confirm_tree.h). While a scan still fills the list, every read
// holds the scan's lock. Main thread; list and tree outlive the model.
#include <QAbstractTableModel>
#include <QIcon>
#include <array>
#include <mutex>

#include "tools/confirm_tree.h"

class TConfirmListModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TConfirmListModel(QObject* parent = nullptr);

  // dirMode: the rows are folders (no size column); stored: sizes are the stored ones
  // (clean-up), else the unpacked ones (restore).
  void SetList(TFileTransferList* list, TConfirmTree* tree, bool dirMode, bool stored);
  // Shows rows (list indexes) of folder node (-1 in the folder mode), in list order.
  void SetRows(TIndexArray rows, int node);
  // Adds rows at the end (folders found by a scan in the folder mode).
  void AppendRows(const TIndexArray& rows);
  // The lock a scan holds while it changes the list (none: the list is the UI's).
  void SetLock(std::mutex* lock) { m_lock = lock; }
  void Clear();
  // The list index of a row, -1 outside.
  int EntryOf(int row) const;
  // The row of a list index, -1 when it is not shown.
  int RowOf(int entry) const;
  int Node() const { return m_node; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 Q_SIGNALS:
  // A check box changed the list's selection.
  void selectionChanged();

 private:
  QString DateText(qint64 seconds) const;
  QIcon IconOf(int icon) const;

  TFileTransferList* m_list = nullptr;
  TConfirmTree* m_tree = nullptr;
  std::mutex* m_lock = nullptr;
  bool m_dirMode = false;
  bool m_stored = false;
  int m_node = -1;
  TIndexArray m_rows;  // list indexes in display order
};
