#pragma once
// The rows of one of the "Types" page's lists: the types of a TTypeList with their file
// counts and sizes, in the order of the list's sort state (type, count or size, up or
// down). Text in the display role; the type's position in its list in Qt::UserRole and
// the raw size in Qt::UserRole + 1. UI thread only.
#include <QAbstractTableModel>
#include <vector>

#include "task/extension_list.h"

class TTypeListModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Shows the list (nullptr: no rows); the list must outlive its showing.
  void SetList(const TTypeList* list);
  // Sorts the rows by the sort state (see NextSortState).
  void SetSortState(int state);
  int SortState() const { return m_state; }
  // The list position of a row, -1 when none.
  int Position(int row) const;
  // The list changed: the rows are read and sorted again.
  void Refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const TTypeList* m_list = nullptr;
  int m_state = 0;
  std::vector<int> m_rows;
};
